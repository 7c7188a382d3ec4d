#pragma once
// The contact-weapon base: its child colliders (through PhysicEvent relays) recognise enemy body
// parts, deal the contact hit (damage, knock-back along x, blood, sound, a chance of slow motion)
// and lock contact damage for a little over 0.8 s; it charges the special attack over
// `_SpecialAttackPeriod` seconds of active time and shows the indicator when charged. Concrete
// weapons consume the charge in SpecialAttack.
//
// Every weapon but the boomerang and the pistol derives from it. The optional `motionLead` is the
// physical part (a kinematic rigid body riding with the hand) that thrown weapons launch; `model`
// holds what is drawn.
#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/combat/weapons/weapon.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
struct Collision;
} // namespace engine

namespace game {

class BodyPart;
class PhysicEvent;

// The payload of MeleeWeapon::hit.
struct CollisionData {
    engine::Handle<engine::Object> source;
    engine::Handle<BodyPart> target;
};

// A model detached together with its flying lead keeps its pose relative to the lead.
struct FollowingPart {
    engine::Vec3 offsetPosition{0};
    engine::Quat offsetRotation{1, 0, 0, 0};
    // Detaches `part` (world pose kept) and records its pose relative to `lead`.
    void Detach(engine::GameObject& lead, engine::GameObject& part);
    void Follow(const engine::GameObject& lead, engine::GameObject& part) const;
};
// Puts a returned part back under `parent` at its recorded local pose.
void AttachAt(engine::GameObject* part, engine::Transform& parent, const engine::Vec3& localPosition,
              const engine::Quat& localRotation);

class MeleeWeapon : public Weapon {
public:
    // How long a contact hit locks further contact damage (seconds of active time).
    static constexpr float kContactLockSeconds = 0.8f;
    // Slow motion follows a contact hit when a draw from 0..99 is at most this (26 in 100).
    static constexpr int kSlowMotionMaxDraw = 25;
    static constexpr float kSlowMotionSeconds = 0.5f;

    MeleeWeapon() { hit.Add([](CollisionData) {}); }

    // For subscribers; the weapons themselves never raise it.
    engine::Event<CollisionData> hit;

    std::int32_t m_Damage = 10;  // damage of one contact hit
    std::int32_t damage() const { return m_Damage; }
    engine::Handle<engine::GameObject> sensorPoint;  // centre of the target-detection sphere
    float sensorRadius = 8;            // units
    engine::Handle<engine::GameObject> specialAtkIndicator;  // shown while charged; optional
    float _SpecialAttackPeriod = 10;                         // seconds of active time to charge the special attack
    float specialAttackPeriod() const { return _SpecialAttackPeriod; }
    float specialAttackTimer = 0;      // seconds
    float pushEnemyForce = 50;         // base knock-back impulse of a contact hit (N·s)
    bool canUseSpecialAttack() const { return canUseSpecialAttack_; }

    engine::Handle<engine::Rigidbody> motionLeadRigidbody;  // taken at creation
    engine::Handle<engine::GameObject> model;       // holder of the visible model
    engine::Handle<engine::GameObject> motionLead;  // the part that flies when thrown; optional
    engine::Quat originalPhysicBaseRotation{1, 0, 0, 0};
    engine::Vec3 originalPhysicBasePosition{0};
    engine::Quat originalModelsHolderRotation{1, 0, 0, 0};
    engine::Vec3 originalModelHolderPosition{0};
    engine::Handle<engine::GameObject> target;      // the body part DetectTarget chose for a throw
    std::vector<engine::Handle<PhysicEvent>> childPhysicEvents;
    engine::Handle<engine::Animator> animator;
    bool justDamagedToEnemyByContact = false;
    float restoreDamageTimer = 0;      // seconds

    // The transform of a random enemy body part within `sensorRadius` of the sensor point (the
    // weapon itself without one), or none.
    engine::Transform* DetectTarget();
    // Whether `gameObject` is a body part of a living enemy of the owner that accepts impacts.
    // `bodyPart` is set to the object's BodyPart whenever it has one, whatever the answer.
    bool IsEnermyBodyPart(engine::GameObject* gameObject, BodyPart*& bodyPart) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    // A detached model follows its flying lead.
    void LateUpdate() override;
    // A child collider touched `collider`: a "metal" tag on its object clashes (sound and spark,
    // no damage); then an enemy body part takes the contact hit (what every contact weapon does).
    virtual void HandleChildsTriggerEnter(engine::GameObject* source, engine::Collider* collider);
    virtual void HandleChildsCollisionEnter(engine::GameObject* source, const engine::Collision& collision) {}
    // The contact hit: damage, knock-back, blood, "Hit", the slow-motion draw, the lock.
    virtual void OnHitEnemyBodyPart(BodyPart* enemyBodyPart);

    void SetCanUseSpecialAttack(bool value) { canUseSpecialAttack_ = value; }
    void ShowIndicator(bool shown);
    // Detaches the lead and the model (world poses kept) and launches the lead: dynamic, the
    // impulse normalise(direction) × force, no angular speed limit.
    void LaunchMotionLead(const engine::Vec3& direction, float force);
    // Back under the weapon: the lead kinematic, lead and model at their recorded local poses.
    void ReattachMotionLead();

private:
    // Where a contact hit's knock-back points away from: the owner's hip (the weapon without one).
    engine::Vec3 KnockBackOrigin() const;
    void SubscribeRelays();
    void UnsubscribeRelays();

    bool canUseSpecialAttack_ = false;
    bool relaysSubscribed_ = false;
    bool leadLaunched_ = false;
    FollowingPart modelFollow_;
};

// Normalised `v`, or zero when its length is at most 0.00001 (a direction that cannot be told).
engine::Vec3 SafeNormalized(const engine::Vec3& v);
// Destroys a weapon part that was detached from the weapon (a thrown lead or model), so that it
// never outlives the weapon. Parts still under the weapon go with it anyway.
void DestroyDetachedPart(engine::Component& weapon, engine::GameObject* part);

} // namespace game
