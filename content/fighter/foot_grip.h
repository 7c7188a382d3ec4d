#pragma once
// Extra grip of a fighter's sole on the ground. With the colliders' own friction (0.6 between a
// sole and the ground) a stance leg inclined more than ~30° slides instead of pushing the body
// along, and the running leg cycle marches in place. A higher sole friction would grip, but contact
// friction also holds the foot against turning about the vertical, and a fighter that turns round
// to run the other way then trips over its own planted feet. So while the foot touches a "Ground"
// collider this adds Coulomb friction of `extraFriction` times the contact's normal force against
// the sliding of the sole only, as a rubber sole would, and leaves its turning to the contact.
// Below `minSlideSpeed` the contact's friction holds the sole on its own; gripping there as well
// would only keep a resting (or defeated) body from ever falling asleep.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
struct Collision;
}

namespace content {

class FootGrip : public engine::Component {
public:
    float extraFriction = 0.9f;
    float minSlideSpeed = 0.1f;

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
