/*
 * Contact weapons, and the thrown ones built on them, share this machinery. Start records the rest
 * poses and subscribes to the child relays; a relayed trigger then passes through
 * HandleChildsTriggerEnter and IsEnermyBodyPart to OnHitEnemyBodyPart, which deals the hit and
 * sets the contact lock. Update releases that lock and charges the special attack, both in active
 * time. For a throw, LaunchMotionLead frees the lead and the model, LateUpdate keeps them
 * together, and ReattachMotionLead restores the recorded poses. The free functions and
 * FollowingPart also serve the boomerang.
 */
#include "game/combat/weapons/melee_weapon.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/ui/animator.h"
#include "game/combat/stats.h"
#include "game/combat/tag_controller.h"
#include "game/combat/weapons/physic_event.h"
#include "game/combat/weapons/weapon_feedback.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

namespace game {

namespace {
constexpr float kDirectionEpsilon = 0.00001f;  // shorter vectors have no direction
}

// The length check avoids a division by zero. Callers multiply the result by a force or speed, so
// a direction that cannot be told gives no push: (3, 4, 0) becomes (0.6, 0.8, 0), while (0, 0, 0)
// stays zero.
engine::Vec3 SafeNormalized(const engine::Vec3& v) {
    const float length = glm::length(v);
    return length > kDirectionEpsilon ? v / length : engine::Vec3(0);
}

void FollowingPart::Detach(engine::GameObject& lead, engine::GameObject& part) {
    part.transform().SetParent(nullptr, true);
    const engine::Quat inverseLead = glm::inverse(lead.transform().rotation());
    // The offset is turned into the lead's own frame so that it rotates with the lead. With the
    // lead at (2, 0, 0) turned 90 degrees about z and the part at (2, 1, 0), the world offset (0,
    // 1, 0) is stored as (1, 0, 0). If the lead later stands unrotated at (5, 0, 0), Follow puts
    // the part at (6, 0, 0).
    offsetPosition = inverseLead * (part.transform().position() - lead.transform().position());
    offsetRotation = inverseLead * part.transform().rotation();
}

void FollowingPart::Follow(const engine::GameObject& lead, engine::GameObject& part) const {
    const engine::Transform& t = lead.transform();
    part.transform().SetPositionAndRotation(t.position() + t.rotation() * offsetPosition,
                                            t.rotation() * offsetRotation);
}

void AttachAt(engine::GameObject* part, engine::Transform& parent, const engine::Vec3& localPosition,
              const engine::Quat& localRotation) {
    if (!part) return;
    // The parent comes first: reparenting keeps the world pose and so rewrites the local one,
    // which would undo a local pose set earlier.
    part->transform().SetParent(&parent, true);
    part->transform().SetLocalPosition(localPosition);
    part->transform().SetLocalRotation(localRotation);
}

void DestroyDetachedPart(engine::Component& weapon, engine::GameObject* part) {
    if (!part || part->transform().IsChildOf(weapon.transform())) return;
    weapon.scene().Destroy(part);
}

void MeleeWeapon::Awake() {
    animator = GetComponent<engine::Animator>();
    ShowIndicator(false);
    if (engine::GameObject* lead = motionLead.get()) {
        motionLeadRigidbody = lead->GetComponent<engine::Rigidbody>();
        // Kinematic while held, so that the lead rides with the weapon instead of falling or being
        // knocked away by the physics.
        if (engine::Rigidbody* rb = motionLeadRigidbody.get()) rb->SetIsKinematic(true);
    }
    justDamagedToEnemyByContact = false;
}

void MeleeWeapon::Start() {
    // These local poses are what ReattachMotionLead returns to, so they must be read while lead
    // and model still sit under the weapon, before any throw.
    if (engine::GameObject* lead = motionLead.get()) {
        originalPhysicBaseRotation = lead->transform().localRotation();
        originalPhysicBasePosition = lead->transform().localPosition();
    }
    if (engine::GameObject* m = model.get()) {
        originalModelsHolderRotation = m->transform().localRotation();
        originalModelHolderPosition = m->transform().localPosition();
    }
    SubscribeRelays();
}

void MeleeWeapon::OnDestroy() {
    UnsubscribeRelays();
    // A thrown lead or model is no longer under the weapon: it goes with it all the same.
    DestroyDetachedPart(*this, motionLead.get());
    DestroyDetachedPart(*this, model.get());
}

void MeleeWeapon::SubscribeRelays() {
    // Subscribing twice would make each contact run the handlers twice.
    if (relaysSubscribed_) return;
    childPhysicEvents.clear();
    for (PhysicEvent* relay : gameObject().GetComponentsInChildren<PhysicEvent>(true)) {
        relay->triggerEnter.Add(this, &MeleeWeapon::HandleChildsTriggerEnter);
        relay->collisionEnter.Add(this, &MeleeWeapon::HandleChildsCollisionEnter);
        childPhysicEvents.emplace_back(relay);
    }
    relaysSubscribed_ = true;
}

void MeleeWeapon::UnsubscribeRelays() {
    for (const auto& handle : childPhysicEvents) {
        // A relay may have been destroyed before the weapon, so each handle is resolved again.
        if (PhysicEvent* relay = handle.get()) {
            relay->triggerEnter.Remove(this, &MeleeWeapon::HandleChildsTriggerEnter);
            relay->collisionEnter.Remove(this, &MeleeWeapon::HandleChildsCollisionEnter);
        }
    }
    childPhysicEvents.clear();
    relaysSubscribed_ = false;
}

void MeleeWeapon::Update() {
    // An inactive weapon freezes both timers: it neither charges nor unlocks, and resumes from
    // where it stopped.
    if (!isActived()) return;
    const float dt = engine::Time::deltaTime();
    // The timer runs only while uncharged and is zeroed on completion, so clearing the charge
    // through SetCanUseSpecialAttack starts a full new period.
    if (!canUseSpecialAttack_) {
        specialAttackTimer += dt;
        if (specialAttackTimer > _SpecialAttackPeriod) {
            specialAttackTimer = 0;
            canUseSpecialAttack_ = true;
            ShowIndicator(true);
        }
    }
    if (justDamagedToEnemyByContact) {
        restoreDamageTimer += dt;
        // The lock opens on the first frame whose total exceeds the limit; with frames of 0.3 s
        // the totals are 0.3, 0.6 and 0.9, so it opens on the third.
        if (restoreDamageTimer > kContactLockSeconds) {
            restoreDamageTimer = 0;
            justDamagedToEnemyByContact = false;
        }
    }
}

void MeleeWeapon::ShowIndicator(bool shown) {
    if (engine::GameObject* indicator = specialAtkIndicator.get()) indicator->SetActive(shown);
}

void MeleeWeapon::HandleChildsTriggerEnter(engine::GameObject* source, engine::Collider* collider) {
    if (!isActived() || !collider) return;
    engine::GameObject& touched = collider->gameObject();
    TagController* tags = touched.GetComponent<TagController>();
    if (tags && tags->Contains("metal")) {
        weapon_feedback::PlaySound("MetalClashing", 0.6f, 1.2f);
        weapon_feedback::SpawnVfx("VfxWeaponHit", touched.transform().position());
    }
    BodyPart* bodyPart = nullptr;
    // Reached after a metal clash too, so an object with both the tag and a BodyPart can clash and
    // be hurt by the same touch.
    if (IsEnermyBodyPart(&touched, bodyPart)) OnHitEnemyBodyPart(bodyPart);
}

bool MeleeWeapon::IsEnermyBodyPart(engine::GameObject* gameObject, BodyPart*& bodyPart) const {
    bodyPart = gameObject ? gameObject->GetComponent<BodyPart>() : nullptr;
    if (!bodyPart) return false;
    Player* self = owner();
    Player* fighter = bodyPart->player();
    if (!self || !fighter) return false;
    // The team test also rules out the owner's own body parts.
    if (fighter->team() == self->team()) return false;
    return !fighter->isDefeated() && bodyPart->canPhysicalImpact();
}

void MeleeWeapon::OnHitEnemyBodyPart(BodyPart* enemyBodyPart) {
    // While the lock is set, further body parts touched by the same swing are ignored, so one
    // swing does not add up damage per part.
    if (!isActived() || justDamagedToEnemyByContact || !enemyBodyPart) return;
    Player* enemy = enemyBodyPart->player();
    if (!enemy) return;
    Player* self = owner();
    const HealthModifier modifier(-m_Damage, ModifierOperationType::Additive, engine::Handle<engine::Object>(this),
                                  false, self ? engine::Handle<engine::GameObject>(&self->gameObject()) : nullptr);
    enemy->TakeDamage(modifier);

    // Knock-back along the world x axis only, away from the attacker. Measured from the owner's
    // hip rather than from the weapon: chest to chest, the grip reaches past the enemy's near arm,
    // and a push measured from the grip would pull the enemy into the attacker and lock the two.
    engine::Rigidbody* hitBody = enemyBodyPart->rb();
    const engine::Vec3 hitPosition = hitBody ? hitBody->position() : enemyBodyPart->transform().position();
    const engine::Vec3 d = SafeNormalized(hitPosition - KnockBackOrigin());
    // The upper bound of the draw is exclusive, so it gives -10 to 9 and a pushEnemyForce of 50
    // becomes 40 to 59.
    const float force = pushEnemyForce + static_cast<float>(engine::Random::Range(-10, 10));
    if (MovementController* movement = enemy->movementController.get())
        if (BodyPart* chest = movement->chest())
            chest->Push(engine::Vec3(d.x > 0 ? force : -force, 0, 0), engine::ForceMode::Impulse);

    if (modifier.magnitude() < 0) weapon_feedback::SpawnVfx("VfxBlood", enemyBodyPart->transform().position());
    weapon_feedback::PlaySound("Hit", 0.8f, 1.2f);
    if (engine::Random::Range(0, 100) <= kSlowMotionMaxDraw) weapon_feedback::SlowMotion(scene(), kSlowMotionSeconds);
    justDamagedToEnemyByContact = true;
}

engine::Vec3 MeleeWeapon::KnockBackOrigin() const {
    const Player* self = owner();
    const MovementController* movement = self ? self->movementController.get() : nullptr;
    if (const BodyPart* hip = movement ? movement->hip() : nullptr) return hip->transform().position();
    return transform().position();
}

engine::Transform* MeleeWeapon::DetectTarget() {
    const engine::Vec3 centre = sensorPoint ? sensorPoint->transform().position() : transform().position();
    std::vector<engine::Transform*> found;
    for (engine::Collider* c : engine::PhysicsWorld::Of(scene()).OverlapSphere(centre, sensorRadius)) {
        BodyPart* part = nullptr;
        // The list holds one entry per collider, so a body part with several colliders in range is
        // drawn more often.
        if (IsEnermyBodyPart(&c->gameObject(), part)) found.push_back(&c->transform());
    }
    // Must come before the draw, which needs at least one entry; the exclusive upper bound then
    // keeps the index inside the list.
    if (found.empty()) return nullptr;
    return found[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(found.size())))];
}

void MeleeWeapon::LaunchMotionLead(const engine::Vec3& direction, float force) {
    engine::GameObject* lead = motionLead.get();
    if (!lead) return;
    lead->transform().SetParent(nullptr, true);
    // The model's offset is recorded before the lead starts to move, so it matches the pose held
    // in the hand.
    if (engine::GameObject* m = model.get()) modelFollow_.Detach(*lead, *m);
    leadLaunched_ = true;
    if (engine::Rigidbody* rb = motionLeadRigidbody.get()) {
        // Has to precede AddForce, because a kinematic body does not respond to forces.
        rb->SetIsKinematic(false);
        rb->AddForce(SafeNormalized(direction) * force, engine::ForceMode::Impulse);
        rb->SetMaxAngularVelocity(std::numeric_limits<float>::max());
    }
}

void MeleeWeapon::LateUpdate() {
    if (!leadLaunched_) return;
    engine::GameObject* lead = motionLead.get();
    engine::GameObject* m = model.get();
    if (!lead || !m) return;
    // Done after the frame's updates, so the model is drawn at the lead's latest pose.
    modelFollow_.Follow(*lead, *m);
}

void MeleeWeapon::ReattachMotionLead() {
    // Stops LateUpdate from placing the model by the flight offset once it is back under the
    // weapon. The lead then turns kinematic before it is attached, so leftover flight speed cannot
    // carry it out of the hand.
    leadLaunched_ = false;
    if (engine::Rigidbody* rb = motionLeadRigidbody.get()) rb->SetIsKinematic(true);
    AttachAt(motionLead.get(), transform(), originalPhysicBasePosition, originalPhysicBaseRotation);
    AttachAt(model.get(), transform(), originalModelHolderPosition, originalModelsHolderRotation);
}

} // namespace game
