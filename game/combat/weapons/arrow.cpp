/*
 * Carries one pooled arrow from launch through flight and impact back to its arbalest. SetUp ties
 * it to a weapon and an owner, and Shoot wakes its physics. In flight FixedUpdate turns it along
 * its velocity, until OnTriggerEnter freezes it on an enemy body part or on ground. The body's
 * kinematic flag separates flying from resting, while isShooted spans the whole time from launch
 * to return, so the lifetime also runs while the arrow is stuck.
 */
#include "game/combat/weapons/arrow.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "game/combat/stats.h"
#include "game/combat/tag_controller.h"
#include "game/combat/weapons/arbalest.h"
#include "game/combat/weapons/weapon_feedback.h"
#include "game/fighter/body_part.h"
#include "game/fighter/player.h"

namespace game {

namespace {
constexpr float kPushBase = 50;  // knock-back impulse of an arrow hit, before the random part
}

void Arrow::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    col = GetComponent<engine::Collider>();
    trailRenderer = GetComponentInChildren<engine::TrailRenderer>(true);
    if (engine::TrailRenderer* trail = trailRenderer.get()) trail->SetEnabled(false);
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->AddSoundClips(soundClips);
        // Remembered so that OnDestroy removes the clips only if they were really added, even when
        // the audio manager appears later.
        soundsRegistered_ = true;
    }
}

void Arrow::OnDestroy() {
    if (AudioManager* audio = AudioManager::Instance(); audio && soundsRegistered_) audio->RemoveSoundClips(soundClips);
}

void Arrow::SetUp(engine::GameObject* parentObject, Player* player, const engine::Vec3& positon,
                  const engine::Quat& rotation) {
    // Without an arbalest on the given object the parent stays empty: the arrow then recognises no
    // enemies and is destroyed instead of pooled when its time is up.
    parent = parentObject ? parentObject->GetComponent<Arbalest>() : nullptr;
    owner = player;
    transform().SetParent(nullptr, true);
    transform().SetRotation(rotation);
    transform().SetPosition(positon);
}

// Undoes what the last use left behind: a hit disables the collider, and both a hit and the return
// make the body kinematic. The body must be dynamic again before the impulse is applied.
void Arrow::Shoot(const engine::Vec3& direction) {
    if (isShooted) return;
    gameObject().SetActive(true);
    if (engine::Collider* c = col.get()) c->SetEnabled(true);
    if (engine::Rigidbody* body = rb.get()) {
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->AddForce(SafeNormalized(direction) * launchForce, engine::ForceMode::Impulse);
    }
    isShooted = true;
}

// The kinematic test leaves a stuck arrow's rotation alone.
void Arrow::FixedUpdate() {
    engine::Rigidbody* body = rb.get();
    if (!body || body->isKinematic()) return;
    // An arrow at rest has no direction of flight: it keeps its rotation.
    const engine::Vec3 v = body->velocity();
    if (SafeNormalized(v) != engine::Vec3(0)) transform().SetRotation(engine::LookRotation(v));
}

void Arrow::OnTriggerEnter(engine::Collider& other) {
    engine::Rigidbody* body = rb.get();
    // The first accepted contact makes the body kinematic, so later contacts end here and one
    // flight hurts at most one body part.
    if (!body || body->isKinematic()) return;
    engine::GameObject& touched = other.gameObject();
    BodyPart* bodyPart = nullptr;
    Arbalest* arbalest = parent.get();
    const bool enemy = arbalest && arbalest->IsEnermyBodyPart(&touched, bodyPart);
    TagController* tags = touched.GetComponent<TagController>();
    if (!enemy && !(tags && tags->Contains("ground"))) return;

    // Read before the velocity is zeroed, because the knock-back in OnHitEnemyBodyPart uses this
    // direction.
    flightDirection_ = SafeNormalized(body->velocity());
    body->SetVelocity(engine::Vec3(0));
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    if (enemy) OnHitEnemyBodyPart(bodyPart);
    // Stick into the touched object, or into its parent when it is scaled (a scaled child would
    // stretch the arrow).
    engine::Transform& t = other.transform();
    transform().SetParent(glm::length(t.localScale()) == 1.0f ? &t : t.parent(), true);
    // A stuck arrow ignores every contact: its collider leaves the physics until the next launch,
    // so a field of stuck arrows costs no contact tests.
    if (engine::Collider* c = col.get()) c->SetEnabled(false);
}

// Damage needs a player behind the body part; the push, blood and sound follow without one. The
// default damage of 5 becomes a modifier of -5, with the arrow as source and the shooter's object,
// if it still exists, as instigator.
void Arrow::OnHitEnemyBodyPart(BodyPart* bodyPart) {
    if (!isShooted || !bodyPart) return;
    engine::Log::Info(name() + " => Bullet => OnHitEnemyBodyPart(" + bodyPart->name() + ") =>  hit?.Invoke()");
    Player* shooter = owner.get();
    if (Player* enemy = bodyPart->player()) {
        const HealthModifier modifier(-damage, ModifierOperationType::Additive, engine::Handle<engine::Object>(this),
                                      false,
                                      shooter ? engine::Handle<engine::GameObject>(&shooter->gameObject()) : nullptr);
        enemy->TakeDamage(modifier);
    }
    // The random part shifts the base of 50 by up to 10 either way, so the impulse lies between 40
    // and 60.
    bodyPart->Push(flightDirection_ * (kPushBase + static_cast<float>(engine::Random::Range(-10, 10))),
                   engine::ForceMode::Impulse);
    const engine::Vec3 partPosition = bodyPart->transform().position();
    engine::Collider* c = col.get();
    weapon_feedback::SpawnVfx("VfxBlood", c ? c->ClosestPoint(partPosition) : transform().position());
    weapon_feedback::PlaySound("ArrowHitted", 0.8f, 1.2f);
}

void Arrow::Update() {
    if (!isShooted) return;
    timer += engine::Time::deltaTime();
    if (timer > lifeTime) {
        // The same arrow is launched again from the pool, so the timer must restart at zero or its
        // next flight would be cut short.
        timer = 0;
        ReturnToPool();
    }
}

// Clearing isShooted allows the next Shoot. The arrow is stopped and deactivated before the
// handover, so the pool receives it at rest and under the arbalest's transform again.
void Arrow::ReturnToPool() {
    isShooted = false;
    if (engine::Rigidbody* body = rb.get()) {
        body->SetVelocity(engine::Vec3(0));
        body->SetIsKinematic(true);
    }
    gameObject().SetActive(false);
    Arbalest* arbalest = parent.get();
    if (!arbalest) {
        // The arbalest is gone: nothing takes the arrow back.
        scene().Destroy(&gameObject());
        return;
    }
    transform().SetParent(&arbalest->transform(), true);
    arbalest->ReleaseArrow(&gameObject());
}

} // namespace game
