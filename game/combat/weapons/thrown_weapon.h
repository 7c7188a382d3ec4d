#pragma once
// The throw-and-return cycle the sword and the axe share: the lead is launched along the
// weapon's down direction at a detected enemy body part (or straight on without one), flies
// forward for `flyForwardTime`, then back to the weapon's root for at most `flyBackTime`, and
// snaps into place when the timer ends or when it touches the weapon's own collider.
#include <string>

#include "game/combat/weapons/melee_weapon.h"

namespace game {

class ThrownMeleeWeapon : public MeleeWeapon {
public:
    float shootForce = 20;       // impulse of the throw (N·s)
    float flyForwardSpeed = 20;  // homing speed towards the target (units per second)
    float flyBackSpeed = 20;     // return speed (units per second)
    float flyForwardTime = 0.3f; // seconds of outward flight
    float flyBackTime = 0.4f;    // seconds of return before it is forced to end
    bool isFlyingForward = false;
    bool isThrown = false;
    bool isFlyingBack = false;
    float flyTimer = 0;          // seconds, shared by both phases

    void SpecialAttack() override;

protected:
    // "Sword" or "Axe", for the refusal message.
    virtual const char* weaponName() const = 0;
    virtual float swooshMaxPitch() const = 0;
    // The outward step of the lead towards `direction` (the unit vector to the target, or zero
    // without one), after the generic homing velocity was set.
    virtual void FlyForwardStep(engine::Rigidbody& lead, const engine::Vec3& towardsTarget) {}
    // Every outward step, with or without a target, before homing.
    virtual void BeginFlyForwardStep(engine::Rigidbody& lead) {}

    void Update() override;
    void FixedUpdate() override;
    void HandleChildsTriggerEnter(engine::GameObject* source, engine::Collider* collider) override;

    void Throw(const engine::Vec3& direction);
    void StartFlyBack();
    void StopFlyBack();
};

} // namespace game
