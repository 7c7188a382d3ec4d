#pragma once
// Components that make an object ride along with another: copy its local position or rotation,
// its world pose, or follow it at an offset. Each axis flag set takes that component from the
// target; a clear flag keeps the object's own. They act every frame and do nothing without a target.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

class CopyLocalPosition : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    bool X = true, Y = true, Z = true;
    void Update() override;
};

// Copies the x, y, z of the target's local rotation quaternion and keeps its own w; the mix is
// normalised (a near-zero mix gives the identity), since a transform holds unit rotations only.
class CopyLocalRotation : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    bool X = true, Y = true, Z = true;
    void Update() override;
};

// The world position per axis, then the world rotation quaternion per component (normalised as
// above).
class CopyTransform : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    bool positionX = true, positionY = true, positionZ = true;
    bool rotationX = true, rotationY = true, rotationZ = true, rotationW = true;
    void Update() override;
};

// The target's world position plus `offset`, per axis.
class FollowTarget : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    engine::Vec3 offset{0};
    bool X = true, Y = true, Z = true;
    void Update() override;
};

// The unit quaternion nearest a component-wise mix, or the identity when the mix is near zero.
engine::Quat NormalizedOrIdentity(const engine::Quat& q);

} // namespace game
