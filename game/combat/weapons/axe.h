#pragma once
// Thrown spinning about the world z axis at a detected enemy body part, flies back fast. The
// dagger is the same weapon with another template.
#include "game/combat/weapons/thrown_weapon.h"

namespace game {

class Axe : public ThrownMeleeWeapon {
public:
    float rotateSpeed = 50;  // radians per second about world z during the outward flight

    Axe() {
        flyForwardSpeed = 30;
        flyBackSpeed = 40;
        flyForwardTime = 1;
        flyBackTime = 5;
    }

protected:
    const char* weaponName() const override { return "Axe"; }
    float swooshMaxPitch() const override { return 1.2f; }
    void BeginFlyForwardStep(engine::Rigidbody& lead) override;
};

class Dagger : public Axe {};

} // namespace game
