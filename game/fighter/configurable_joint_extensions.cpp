/*
 * Converts a wanted segment rotation into the target a configurable joint understands. The two
 * public setters log an error when the joint is configured for the other space, then share one
 * internal path: JointFrame builds the joint's basis from its axes, JointTarget expresses the
 * rotation in it, and the result is written to the joint. No state is kept between calls.
 */
#include "game/fighter/configurable_joint_extensions.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/configurable_joint.h"

namespace game {

using engine::Quat;
using engine::Vec3;

namespace {

// Unit vector, or zero for a vector of length at most 1e-5 (so a degenerate frame stays visible
// as a zero axis instead of becoming NaN).
Vec3 NormalizedOrZero(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}

std::string Context(const engine::ConfigurableJoint& joint) {
    return joint.name() + ": ";
}

} // namespace

Quat ConfigurableJointExtensions::JointFrame(const Vec3& axis, const Vec3& secondaryAxis) {
    const Vec3 right = axis;
    // Recomputing up from forward makes the frame square even when the secondary axis is slanted:
    // axis (1, 0, 0) with secondary (1, 1, 0) gives forward (0, 0, 1) and up (0, 1, 0).
    const Vec3 forward = NormalizedOrZero(glm::cross(axis, secondaryAxis));
    const Vec3 up = NormalizedOrZero(glm::cross(forward, right));
    // A zero forward (parallel or zero axes) has no frame: the look rotation gives the identity.
    return engine::LookRotation(forward, up);
}

Quat ConfigurableJointExtensions::JointTarget(const Vec3& axis, const Vec3& secondaryAxis, const Quat& target,
                                              const Quat& start, bool worldSpace) {
    const Quat w = JointFrame(axis, secondaryAxis);
    // Quaternion products do not commute, so the two spaces need different orders. When target
    // equals start, both give the identity, the joint's rest pose. In local space, with an
    // identity start and an identity frame, a target of 30° about x becomes -30° about x.
    const Quat p = worldSpace ? start * glm::inverse(target) : glm::inverse(target) * start;
    // The conjugation by w re-expresses the same turn along the joint's own axes; the angle does
    // not change.
    return glm::inverse(w) * p * w;
}

void ConfigurableJointExtensions::SetTargetRotationLocal(engine::ConfigurableJoint& joint,
                                                         const Quat& targetLocalRotation,
                                                         const Quat& startLocalRotation) {
    if (joint.configuredInWorldSpace())
        engine::Log::Error(Context(joint) +
                           "SetTargetRotationLocal should not be used with joints that are configured in world space. "
                           "For world space joints, use SetTargetRotation.");
    // The space follows the method called, not the joint's setting, so a world-space joint passed
    // here still gets the local formula.
    SetTargetRotationInternal(joint, targetLocalRotation, startLocalRotation, Space::Self);
}

void ConfigurableJointExtensions::SetTargetRotation(engine::ConfigurableJoint& joint, const Quat& targetWorldRotation,
                                                    const Quat& startWorldRotation) {
    if (!joint.configuredInWorldSpace())
        engine::Log::Error(Context(joint) +
                           "SetTargetRotation must be used with joints that are configured in world space. "
                           "For local space joints, use SetTargetRotationLocal.");
    SetTargetRotationInternal(joint, targetWorldRotation, startWorldRotation, Space::World);
}

void ConfigurableJointExtensions::SetTargetRotationInternal(engine::ConfigurableJoint& joint,
                                                            const Quat& targetRotation, const Quat& startRotation,
                                                            Space space) {
    // The axes are read from the joint on each call, so a change to them takes effect at the next
    // target.
    joint.SetTargetRotation(
        JointTarget(joint.axis(), joint.secondaryAxis(), targetRotation, startRotation, space == Space::World));
}

} // namespace game
