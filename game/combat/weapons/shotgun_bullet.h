#pragma once
// A shotgun pellet: armed for one hit per shot; on an enemy body part it stops, hurts and pushes
// it, bleeds and goes back to the shotgun's pool; a miss goes back 2 s after activation.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/combat/weapons/shotgun.h"

namespace engine {
class Rigidbody;
}

namespace game {

class ButlletShotGun : public engine::Component, public IBullet {
public:
    static constexpr float kLifeSeconds = 2;  // from activation to the return of a miss

    float shootForce = 1.5f;       // impulse of the shot (N·s)
    float pushEnemyForce = 100;    // knock-back impulse before the random part
    std::int32_t damage = 30;
    engine::Handle<engine::Rigidbody> rb;
    Player* owner() const { return owner_.get(); }
    bool isActived = false;        // can still hit in its current shot
    bool isInitialized = false;    // SetUp ran once
    engine::Handle<engine::GameObject> parent;  // the shotgun's scene object

    // The first call stores the shotgun and the owner; later calls change nothing.
    void SetUp(engine::GameObject* parentObject, Player* player) override;
    void Shoot(const engine::Vec3& direction) override;
    // An enemy body part takes the hit; anything else is passed through.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    virtual void OnHitEnemyBodyPart(BodyPart* bodyPart);

    void Awake() override;
    void OnEnable() override;

private:
    void BackToPool();

    engine::Handle<Player> owner_;
};

} // namespace game
