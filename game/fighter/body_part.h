#pragma once
// One segment of a fighter's ragdoll. It knows its fighter, exposes its rigid body and joint to the
// movement controller, takes pushes from weapons (and then refuses further physical impacts for
// `timeToRestore` seconds, so one swing cannot hit a segment many times), and plays a footstep
// when a foot lands on the ground.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace engine {
class ConfigurableJoint;
}

namespace game {

class MatchRotation;
class Player;

class BodyPart : public engine::Component {
public:
    // Raised by every Push.
    engine::Event<BodyPart*> onPhysicalImpacted;

    engine::Rigidbody* rb() const { return rb_.get(); }
    engine::ConfigurableJoint* joint() const { return joint_.get(); }
    Player* player() const { return player_.get(); }
    bool canPhysicalImpact() const { return canPhysicalImpact_; }
    bool isInitialized() const { return isInitialized_; }
    MatchRotation* matchRotation() const { return matchRotation_.get(); }
    bool isFoot() const { return isFoot_; }

    // How long a push blocks further impacts, and the time since the last push while blocked.
    float timeToRestore = 2;
    float timer = 0;

    // Binds the segment to its fighter (the fighter's start step).
    void SetUp(Player* player);
    // Applies `force` with `mode` even while blocked (weapons check canPhysicalImpact first), raises
    // onPhysicalImpacted and blocks further impacts.
    void Push(const engine::Vec3& force, engine::ForceMode mode);

    // Contacts faster than this (units per second) between a foot and the ground are footsteps.
    static constexpr float kFootStepSpeed = 1.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Handle<engine::Rigidbody> rb_;
    engine::Handle<engine::ConfigurableJoint> joint_;
    engine::Handle<Player> player_;
    engine::Handle<MatchRotation> matchRotation_;
    bool canPhysicalImpact_ = true;
    bool isInitialized_ = false;
    bool isFoot_ = false;
};

} // namespace game
