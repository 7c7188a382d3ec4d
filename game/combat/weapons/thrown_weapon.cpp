/*
 * Runs a throw as two timed phases that share one timer and a set of flags. SpecialAttack launches
 * the lead, Update decides when a phase ends, and FixedUpdate only steers the lead according to
 * the current phase. The return ends by timeout or by a catch, and both go through StopFlyBack,
 * which puts the lead back.
 */
#include "game/combat/weapons/thrown_weapon.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/combat/weapons/weapon_feedback.h"

namespace game {

void ThrownMeleeWeapon::SpecialAttack() {
    if (!isActived()) return;
    if (!canUseSpecialAttack()) {
        engine::Log::Info(std::string(weaponName()) + " => Special Attack NOT LOADED YET..");
        return;
    }
    Throw(-transform().up());
    SetCanUseSpecialAttack(false);
    ShowIndicator(false);
}

void ThrownMeleeWeapon::Throw(const engine::Vec3& direction) {
    if (isThrown) return;
    engine::Transform* found = DetectTarget();
    // An empty target is allowed: FixedUpdate then sets no homing velocity and the launch impulse
    // alone carries the lead.
    target = found ? &found->gameObject() : nullptr;
    LaunchMotionLead(direction, shootForce);
    flyTimer = 0;
    isFlyingForward = true;
    isThrown = true;
    weapon_feedback::PlaySound("SwooshSlash", 0.6f, swooshMaxPitch());
}

void ThrownMeleeWeapon::Update() {
    MeleeWeapon::Update();
    const float dt = engine::Time::deltaTime();
    if (isFlyingForward) {
        flyTimer += dt;
        if (flyTimer > flyForwardTime) {
            flyTimer = 0;
            StartFlyBack();
        }
    }
    // Not an else: when the outward phase ends above, this block runs in the same frame, so with a
    // 0.02 s frame the return timer already stands at 0.02.
    if (isFlyingBack) {
        flyTimer += dt;
        if (flyTimer > flyBackTime) {
            flyTimer = 0;
            StopFlyBack();
        }
    }
}

void ThrownMeleeWeapon::FixedUpdate() {
    engine::Rigidbody* rb = motionLeadRigidbody.get();
    engine::GameObject* lead = motionLead.get();
    if (!rb || !lead) return;
    if (isFlyingForward) {
        BeginFlyForwardStep(*rb);
        if (engine::GameObject* t = target.get()) {
            const engine::Vec3 towards = SafeNormalized(t->transform().position() - lead->transform().position());
            // Aimed again on every physics step, so the lead follows a target that moves.
            rb->SetVelocity(towards * flyForwardSpeed);
            FlyForwardStep(*rb, towards);
        }
    } else if (isFlyingBack) {
        rb->SetVelocity(flyBackSpeed * SafeNormalized(transform().position() - lead->transform().position()));
    }
}

void ThrownMeleeWeapon::StartFlyBack() {
    // Stops the outward motion at once; the next physics step sets the return velocity.
    if (engine::Rigidbody* rb = motionLeadRigidbody.get()) rb->SetVelocity(engine::Vec3(0));
    isFlyingForward = false;
    isFlyingBack = true;
}

// Clearing isThrown is what lets Throw accept another launch.
void ThrownMeleeWeapon::StopFlyBack() {
    isFlyingForward = false;
    isThrown = false;
    isFlyingBack = false;
    flyTimer = 0;
    ReattachMotionLead();
}

// The isFlyingBack test keeps a touch of the weapon's own collider during the outward flight from
// ending the throw.
void ThrownMeleeWeapon::HandleChildsTriggerEnter(engine::GameObject* source, engine::Collider* collider) {
    MeleeWeapon::HandleChildsTriggerEnter(source, collider);
    // The catch: the flying lead touched the weapon's own collider on its way back.
    if (collider && &collider->gameObject() == &gameObject() && isFlyingBack) StopFlyBack();
}

} // namespace game
