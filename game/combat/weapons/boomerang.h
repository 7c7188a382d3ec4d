#pragma once
// Thrown spinning and growing along the weapon's down direction, flies back after `flyTime` and is
// caught by the right hand ("Hand.R") or by its return timer. No charge, no contact damage: it
// hurts only by the rigid-body contacts of its flying anchor.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/combat/weapons/melee_weapon.h"
#include "game/combat/weapons/weapon.h"

namespace engine {
class GameObject;
class Rigidbody;
} // namespace engine

namespace game {

class PhysicEvent;

class Boomerang : public Weapon {
public:
    static constexpr float kSpinRadPerSecond = 31.415928f;  // five turns per second
    static constexpr float kGrowthPerFrame = 1.02f, kShrinkPerFrame = 0.9f;
    static constexpr float kMaxScale = 4, kMinScale = 1;  // per axis
    static constexpr const char* kCatchingHand = "Hand.R"; // the fighter's right hand

    engine::Handle<engine::GameObject> physical;  // the visible boomerang; grows while flying out
    engine::Handle<engine::GameObject> anchor;    // the part with the rigid body that flies
    engine::Handle<engine::GameObject> hand;      // authored; nothing reads it
    float shootForce = 30;   // impulse of the throw (N·s)
    float backSpeed = 20;    // units per second
    float flyTime = 1;       // seconds from the throw to the return
    float goBackTime = 0.8f; // limit of the return timer (which runs at twice the frame time)
    engine::Handle<engine::Rigidbody> anchorRb;
    bool isFlyingForward = false;
    bool isShooted = false;
    bool isFlyingBack = false;
    float timer = 0;
    engine::Quat originalAnchorRotation{1, 0, 0, 0};
    engine::Vec3 originalAnchorPosition{0};
    engine::Quat originalPhysicalRotation{1, 0, 0, 0};
    engine::Vec3 originalPhysicalPosition{0};

    void SpecialAttack() override;
    // Also keeps the boomerang's solid colliders from shoving its own fighter; the catching hand's
    // collider still meets them, or the boomerang could never be caught.
    void SetUp(int id, Player* player) override;

    // Contacts of the anchor's colliders reach the boomerang's own object through the body.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

protected:
    void Awake() override;
    // Subscribes to the contact relays on the anchor (its colliders fly away from this object).
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Shoot(const engine::Vec3& direction);
    void StartGoBack();
    void StopGoBack();
    void HandleContact(engine::GameObject& other, bool trigger);
    static bool IsCatchingHand(const engine::GameObject& object);
    void RelayTrigger(engine::GameObject* source, engine::Collider* other);
    void RelayCollision(engine::GameObject* source, const engine::Collision& collision);

    std::vector<engine::Handle<PhysicEvent>> relays_;
    FollowingPart physicalFollow_;  // the physical part follows the flying anchor
};

} // namespace game
