/*
 * Carries a pooled pellet from launch to its return. SetUp binds it once to a shotgun and a
 * player, Shoot arms and launches it, and either a hit or the timer started in OnEnable stops the
 * body and calls BackToPool. Shoot does nothing before SetUp, and isActived limits each shot to
 * one hit.
 */
#include "game/combat/weapons/shotgun_bullet.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/base/utils.h"
#include "game/combat/stats.h"
#include "game/combat/weapons/weapon_feedback.h"
#include "game/fighter/body_part.h"
#include "game/fighter/player.h"

namespace game {

namespace {
std::string Format(const engine::Vec3& v) {
    char buf[96];
    // snprintf cuts the text to the buffer, so very large components shorten the log line instead
    // of overrunning it.
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}
} // namespace

void ButlletShotGun::Awake() { rb = GetComponent<engine::Rigidbody>(); }

void ButlletShotGun::SetUp(engine::GameObject* parentObject, Player* player) {
    if (isInitialized) return;
    parent = parentObject;
    owner_ = player;
    isInitialized = true;
}

void ButlletShotGun::Shoot(const engine::Vec3& direction) {
    if (!isInitialized) return;
    isActived = true;
    // For a pellet reused from the pool this runs OnEnable, which starts the return timer of the
    // new shot.
    gameObject().SetActive(true);
    engine::Rigidbody* body = rb.get();
    if (!body) return;
    body->SetUseGravity(true);
    // The previous flight left the body kinematic, and a kinematic body does not respond to
    // forces, so this must come before AddForce.
    body->SetIsKinematic(false);
    body->SetVelocity(engine::Vec3(0));
    engine::Log::Info("bullet =>  rb.AddForce(direction.normalized * " + std::to_string(shootForce) +
                      ", ForceMode.Impulse);");
    // Fan directions differ slightly in length; normalizing gives each pellet the same impulse,
    // 1.5 N·s by default.
    body->AddForce(SafeNormalized(direction) * shootForce, engine::ForceMode::Impulse);
    engine::Log::Info("bullet =>  rb.velocity = " + Format(body->velocity()) + " ");
}

void ButlletShotGun::OnEnable() {
    // Every activation, the pool's creation included; deactivating the pellet drops the call.
    Utils::DelayedCall(this, kLifeSeconds, [this] {
        if (!parent || !gameObject().activeInHierarchy()) return;
        if (engine::Rigidbody* body = rb.get()) {
            body->SetVelocity(engine::Vec3(0));
            body->SetIsKinematic(true);
        }
        BackToPool();
    });
}

void ButlletShotGun::BackToPool() {
    engine::GameObject* shotgunObject = parent.get();
    ShotGun* shotgun = shotgunObject ? shotgunObject->GetComponent<ShotGun>() : nullptr;
    // Switching the pellet off also drops its pending timer, so a hit is not followed by a second
    // return for the same flight.
    gameObject().SetActive(false);
    if (shotgun) shotgun->ReleaseBullet(&gameObject());
    else scene().Destroy(&gameObject());  // its shotgun is gone: nothing takes it back
}

void ButlletShotGun::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* shotgunObject = parent.get();
    ShotGun* shotgun = shotgunObject ? shotgunObject->GetComponent<ShotGun>() : nullptr;
    BodyPart* bodyPart = nullptr;
    // The shotgun decides what counts as an enemy and fills in bodyPart, so without a live shotgun
    // the contact is ignored.
    if (shotgun && shotgun->IsEnermyBodyPart(&other.gameObject(), bodyPart)) OnHitEnemyBodyPart(bodyPart);
}

void ButlletShotGun::OnHitEnemyBodyPart(BodyPart* bodyPart) {
    if (!isActived || !isInitialized || !bodyPart) return;
    // Disarmed before any effect, so touching a second body part in the same flight returns at the
    // check above.
    isActived = false;
    engine::Rigidbody* body = rb.get();
    // The direction must be read before the velocity is cleared below, or the push would have
    // none. Without a rigid body it is zero: damage still applies, but the push has no force.
    const engine::Vec3 direction = body ? SafeNormalized(body->velocity()) : engine::Vec3(0);
    if (body) {
        body->SetVelocity(engine::Vec3(0));
        body->SetIsKinematic(true);
    }
    Player* shooter = owner_.get();
    if (Player* enemy = bodyPart->player()) {
        const HealthModifier modifier(-damage, ModifierOperationType::Additive, engine::Handle<engine::Object>(this),
                                      false,
                                      shooter ? engine::Handle<engine::GameObject>(&shooter->gameObject()) : nullptr);
        enemy->TakeDamage(modifier);
    }
    // With the default 100 the impulse lies between 90 and 110. canPhysicalImpact is not
    // consulted, so several pellets of one shot can each hurt and push the same segment.
    bodyPart->Push(direction * (pushEnemyForce + static_cast<float>(engine::Random::Range(-10, 10))),
                   engine::ForceMode::Impulse);
    weapon_feedback::SpawnVfx("VfxBlood", bodyPart->transform().position());
    BackToPool();
}

} // namespace game
