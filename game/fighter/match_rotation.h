#pragma once
// Makes a jointed segment follow the local rotation of a pose target (an invisible motion
// skeleton or an animated rig) by turning it, every physics step, into the joint's target
// rotation. With no target (or a destroyed one) the last target rotation stays.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
class ConfigurableJoint;
}

namespace game {

class MatchRotation : public engine::Component {
public:
    bool enable = true;
    // Whose local rotation the segment follows. A transform lives as long as its scene object, so
    // the object is held and its transform read through it.
    void SetTarget(engine::Transform* t);
    engine::Transform* target() const;

    engine::ConfigurableJoint* joint() const { return joint_.get(); }
    // The segment's local rotation at start: its rest pose.
    const engine::Quat& startRotation() const { return startRotation_; }

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Handle<engine::GameObject> target_;
    engine::Handle<engine::ConfigurableJoint> joint_;
    engine::Quat startRotation_{1, 0, 0, 0};
};

} // namespace game
