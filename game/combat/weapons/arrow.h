#pragma once
// An arbalest's arrow: launched from the pool, it flies nose first, sticks into the first enemy
// body part (hurting and pushing it) or "ground" it touches, and returns to its arbalest's pool
// `lifeTime` seconds after the launch, stuck or not.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/presentation/audio_manager.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
class TrailRenderer;
} // namespace engine

namespace game {

class Arbalest;
class BodyPart;
class Player;

class Arrow : public engine::Component {
public:
    std::int32_t damage = 5;
    float launchForce = 100;  // impulse of the launch (N·s)
    float lifeTime = 10;      // seconds from the launch to the return to the pool
    SoundClipList soundClips; // registered with the audio manager while the arrow exists
    float timer = 0;
    bool isShooted = false;
    engine::Handle<engine::Rigidbody> rb;
    engine::Handle<Player> owner;
    engine::Handle<Arbalest> parent;
    engine::Handle<engine::Collider> col;
    engine::Handle<engine::TrailRenderer> trailRenderer;

    // Takes the arbalest of `parentObject`, stores the owner, leaves the arbalest (world pose
    // kept) and moves to `position` / `rotation`.
    void SetUp(engine::GameObject* parentObject, Player* player, const engine::Vec3& positon,
               const engine::Quat& rotation);
    // Activates and launches the arrow along `direction`; nothing while already shot.
    void Shoot(const engine::Vec3& direction);
    void ReturnToPool();
    // Sticks into an enemy body part (hurting it) or into "ground"; anything else is passed.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    virtual void OnHitEnemyBodyPart(BodyPart* bodyPart);

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;

private:
    engine::Vec3 flightDirection_{0};
    bool soundsRegistered_ = false;
};

} // namespace game
