#pragma once
// Extra grip of a fighter's sole on the ground. The physics engine gives every collider the same
// friction (about 0.36 between two colliders), so a stance leg inclined more than ~20° slides
// instead of pushing the body along, and the running leg cycle marches in place. While the foot
// touches a "Ground" collider this adds Coulomb friction of `extraFriction` times the contact's
// normal force against the sliding of the sole, as a rubber sole would.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
struct Collision;
}

namespace content {

class FootGrip : public engine::Component {
public:
    float extraFriction = 0.9f;

    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    void Record(const engine::Collision& collision);
    bool touching_ = false;
    engine::Vec3 point_{0};
    engine::Vec3 normal_{0, 1, 0};
    float normalImpulse_ = 0;
};

} // namespace content
