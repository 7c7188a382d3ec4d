#pragma once
// Thrown at a detected enemy body part, turned to face it on the way, then flies back.
#include "game/combat/weapons/thrown_weapon.h"

namespace game {

class Sword : public ThrownMeleeWeapon {
public:
    float pushForce = 50;  // authored; nothing reads it

protected:
    const char* weaponName() const override { return "Sword"; }
    float swooshMaxPitch() const override { return 1.3f; }
    void FlyForwardStep(engine::Rigidbody& lead, const engine::Vec3& towardsTarget) override;
};

} // namespace game
