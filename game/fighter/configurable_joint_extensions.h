#pragma once
// Turns a desired rotation of a jointed segment into the target rotation its configurable joint
// expects: the joint's target lives in its own frame (built from `axis` and `secondaryAxis`) and
// is measured from the pose the joint was created in.
#include "engine/core/math.h"

namespace engine {
class ConfigurableJoint;
}

namespace game {

class ConfigurableJointExtensions {
public:
    // For joints configured in local space: `targetLocalRotation` is the wanted local rotation of
    // the segment, `startLocalRotation` its local rotation when the joint was created. Used on a
    // world-space joint it logs an error and still writes the target.
    static void SetTargetRotationLocal(engine::ConfigurableJoint& joint, const engine::Quat& targetLocalRotation,
                                       const engine::Quat& startLocalRotation);
    // For joints configured in world space (world rotations). Used on a local-space joint it logs
    // an error and still writes the target.
    static void SetTargetRotation(engine::ConfigurableJoint& joint, const engine::Quat& targetWorldRotation,
                                  const engine::Quat& startWorldRotation);

    // The rotation whose +z is the joint's forward (axis × secondaryAxis) and whose +y is its up.
    // Degenerate axes (parallel or zero) give the identity.
    static engine::Quat JointFrame(const engine::Vec3& axis, const engine::Vec3& secondaryAxis);
    // The joint-space target for a wanted rotation: inverse(W) · P · W with W the joint frame and
    // P = inverse(target) · start (local space) or start · inverse(target) (world space).
    static engine::Quat JointTarget(const engine::Vec3& axis, const engine::Vec3& secondaryAxis,
                                    const engine::Quat& target, const engine::Quat& start, bool worldSpace);

private:
    enum class Space { World, Self };
    static void SetTargetRotationInternal(engine::ConfigurableJoint& joint, const engine::Quat& targetRotation,
                                          const engine::Quat& startRotation, Space space);
};

} // namespace game
