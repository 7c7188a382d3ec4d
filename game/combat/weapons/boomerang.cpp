/*
 * The boomerang is flown by a small state machine kept in three flags and one shared timer. Shoot
 * detaches the anchor and the physical part and starts the outward leg; Update times that leg,
 * hands over to StartGoBack, and calls StopGoBack when the return runs out of time. FixedUpdate
 * drives the anchor's rigid body, and LateUpdate makes the physical part copy its pose. StopGoBack
 * puts both parts back at the local poses that Awake recorded, so these must be taken before the
 * first throw.
 */
#include "game/combat/weapons/boomerang.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/combat/weapons/melee_weapon.h"
#include "game/combat/weapons/physic_event.h"
#include "game/fighter/player.h"

namespace game {

void Boomerang::Awake() {
    if (engine::GameObject* a = anchor.get()) {
        anchorRb = a->GetComponent<engine::Rigidbody>();
        originalAnchorRotation = a->transform().localRotation();
        originalAnchorPosition = a->transform().localPosition();
        if (engine::Rigidbody* rb = anchorRb.get()) rb->SetIsKinematic(true);
    }
    if (engine::GameObject* p = physical.get()) {
        originalPhysicalRotation = p->transform().localRotation();
        originalPhysicalPosition = p->transform().localPosition();
    }
}

void Boomerang::Start() {
    for (PhysicEvent* relay : gameObject().GetComponentsInChildren<PhysicEvent>(true)) {
        relay->triggerEnter.Add(this, &Boomerang::RelayTrigger);
        relay->collisionEnter.Add(this, &Boomerang::RelayCollision);
        // The handles are kept because a thrown anchor is no longer a child, so OnDestroy could
        // not find its relays by searching again.
        relays_.emplace_back(relay);
    }
}

void Boomerang::SetUp(int id, Player* player) {
    Weapon::SetUp(id, player);
    if (player) IgnoreCollisionsWithFighter(*player, kCatchingHand);
}

void Boomerang::RelayTrigger(engine::GameObject*, engine::Collider* other) {
    if (other) HandleContact(other->gameObject(), true);
}

void Boomerang::RelayCollision(engine::GameObject*, const engine::Collision& collision) {
    if (collision.gameObject) HandleContact(*collision.gameObject, false);
}

void Boomerang::OnDestroy() {
    for (const auto& handle : relays_)
        if (PhysicEvent* relay = handle.get()) {
            relay->triggerEnter.Remove(this, &Boomerang::RelayTrigger);
            relay->collisionEnter.Remove(this, &Boomerang::RelayCollision);
        }
    relays_.clear();
    DestroyDetachedPart(*this, anchor.get());
    DestroyDetachedPart(*this, physical.get());
}

void Boomerang::SpecialAttack() { Shoot(-transform().up()); }

void Boomerang::Shoot(const engine::Vec3& direction) {
    // A second throw is refused until StopGoBack clears the flag; otherwise a flying anchor would
    // get another impulse.
    if (isShooted) return;
    engine::GameObject* a = anchor.get();
    if (!a) return;
    a->transform().SetParent(nullptr, true);
    if (engine::GameObject* p = physical.get()) physicalFollow_.Detach(*a, *p);
    if (engine::Rigidbody* rb = anchorRb.get()) {
        // The body must be dynamic before the impulse, since a kinematic body does not respond to
        // forces.
        rb->SetIsKinematic(false);
        rb->AddForce(SafeNormalized(direction) * shootForce, engine::ForceMode::Impulse);
        // Lifts the engine's angular speed limit, which could otherwise hold back the spin set in
        // FixedUpdate.
        rb->SetMaxAngularVelocity(std::numeric_limits<float>::max());
    }
    isFlyingForward = true;
    isShooted = true;
    timer = 0;
}

void Boomerang::Update() {
    const float dt = engine::Time::deltaTime();
    if (isShooted) {
        timer += dt;
        if (timer > flyTime) {
            timer = 0;
            StartGoBack();
        }
    }
    engine::GameObject* p = physical.get();
    if (isFlyingForward && p) {
        engine::Vec3 scale = p->transform().localScale() * kGrowthPerFrame;
        if (glm::length(scale) > kMaxScale) scale = engine::Vec3(kMaxScale);
        p->transform().SetLocalScale(scale);
    }
    if (isFlyingBack) {
        // isShooted is still true on the way back, so the timer has already grown by dt above and
        // runs at double speed: a goBackTime of 0.8 is over after about 0.4 s. Keep goBackTime no
        // larger than flyTime, or the first check can zero the timer before this one trips.
        timer += dt;
        if (timer > goBackTime) {
            timer = 0;
            StopGoBack();
        }
        if (p) {
            engine::Vec3 scale = p->transform().localScale() * kShrinkPerFrame;
            if (glm::length(scale) < kMinScale) scale = engine::Vec3(kMinScale);
            p->transform().SetLocalScale(scale);
        }
    }
}

void Boomerang::LateUpdate() {
    if (!isShooted) return;
    engine::GameObject* a = anchor.get();
    engine::GameObject* p = physical.get();
    if (!a || !p) return;
    // Only position and rotation are copied, so the scale set in Update survives.
    physicalFollow_.Follow(*a, *p);
}

void Boomerang::FixedUpdate() {
    engine::Rigidbody* rb = anchorRb.get();
    engine::GameObject* a = anchor.get();
    if (!rb || !a) return;
    if (isFlyingForward) rb->SetAngularVelocity(engine::Vec3(0, 0, kSpinRadPerSecond));
    // The velocity is aimed anew in each physics step because the weapon moves with its fighter.
    // At the weapon's own position the direction is zero and the anchor stops.
    if (isFlyingBack) rb->SetVelocity(backSpeed * SafeNormalized(transform().position() - a->transform().position()));
}

void Boomerang::StartGoBack() {
    if (engine::Rigidbody* rb = anchorRb.get()) rb->SetVelocity(engine::Vec3(0));
    isFlyingForward = false;
    isFlyingBack = true;
}

void Boomerang::StopGoBack() {
    // Contacts can arrive both through a relay and through this object's own callbacks; the first
    // catch clears isFlyingBack, so a repeat does nothing.
    if (!isFlyingBack) return;
    if (engine::Rigidbody* rb = anchorRb.get()) rb->SetIsKinematic(true);
    isFlyingForward = false;
    isShooted = false;
    isFlyingBack = false;
    timer = 0;
    AttachAt(anchor.get(), transform(), originalAnchorPosition, originalAnchorRotation);
    AttachAt(physical.get(), transform(), originalPhysicalPosition, originalPhysicalRotation);
}

bool Boomerang::IsCatchingHand(const engine::GameObject& object) { return object.name() == kCatchingHand; }

void Boomerang::HandleContact(engine::GameObject& other, bool trigger) {
    // Touching anything ends the growth and the spin, but isShooted stays set, so the return still
    // starts when flyTime has passed.
    isFlyingForward = false;
    if (IsCatchingHand(other) && isFlyingBack) {
        if (trigger) engine::Log::Info(name() + " Stop Go Back...");
        StopGoBack();
    }
}

void Boomerang::OnTriggerEnter(engine::Collider& other) { HandleContact(other.gameObject(), true); }

void Boomerang::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject) HandleContact(*collision.gameObject, false);
}

} // namespace game
