#pragma once
// The configurable joint: links this object's body to another body or to the world.
//
// The joint frame is built from `axis` (primary, the joint's x) and `secondaryAxis` (the joint's
// y), both in the body's local space; the third axis is their cross product. Each linear and
// angular axis of that frame is locked, limited or free. Two angular drives pull the body towards
// `targetRotation`: the X drive twists about the primary axis, the YZ drive swings about the other
// two. The target is expressed in the joint frame relative to the pose the joint had when it was
// created (the identity target holds that pose); it is normalised internally, so callers may write
// unnormalised quaternions. With `configuredInWorldSpace` the frame is taken in world axes.
//
// Drives are solved inside Bullet's solver as soft constraint rows (spring and damper turned into
// the row's error reduction and mixing for the current step, maximum force into its impulse
// bound): stiff drives (5000/10 on a light limb at 0.01 s) stay stable. Motions, limits, drives and
// the target are read again every step, so changes to them take effect at the next step; the
// frame (axes, anchors, connected body, world-space flag) is fixed when the constraint is made.
//
// ConfigurableJointSettings holds the whole joint as data: fill one, then `Create` adds the joint
// to an object and configures it.
#include <limits>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Rigidbody;

enum class JointMotion { Locked, Limited, Free };

// An angular drive: a spring and damper pulling towards the target rotation, implicit in the step.
struct JointDrive {
    float positionSpring = 0;  // N·m per radian of error
    float positionDamper = 0;  // N·m·s per radian: per radian per second of relative spin
    float maximumForce = std::numeric_limits<float>::infinity();  // N·m: the drive's torque cap
};

// A limit of one axis (hard: the body stops at it).
struct SoftJointLimit {
    float limit = 0;  // degrees for angular limits, m for the linear limit
};

class ConfigurableJoint;

// Everything a configurable joint is made of (as Jolt's constraint settings): fill one, then
// `Create` adds the joint to an object and configures it, or `ApplyTo` configures an existing one
// (the connected body only where it differs, so a joint is not rebuilt for nothing).
struct ConfigurableJointSettings {
    Rigidbody* connectedBody = nullptr;  // none: linked to the world
    Vec3 anchor{0};                      // m, in this body's local space
    // With autoConfigureConnectedAnchor the connected anchor is computed at creation so the two
    // anchors coincide; without it, `connectedAnchor` (m, in the other body's space or the world).
    bool autoConfigureConnectedAnchor = true;
    Vec3 connectedAnchor{0};
    Vec3 axis{1, 0, 0};  // primary (twist) axis, this body's local space
    Vec3 secondaryAxis{0, 1, 0};
    bool configuredInWorldSpace = false;  // the axes in world space instead
    JointMotion xMotion = JointMotion::Locked, yMotion = JointMotion::Locked, zMotion = JointMotion::Locked;
    JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
                angularZMotion = JointMotion::Free;
    float linearLimit = 0;                              // m, for limited linear axes
    float lowAngularXLimit = 0, highAngularXLimit = 0;  // degrees of twist, low <= 0 <= high
    float angularYLimit = 0, angularZLimit = 0;         // degrees of swing, symmetric
    JointDrive angularXDrive{}, angularYZDrive{};       // twist drive; swing drive
    bool enableCollision = false;                       // contacts between the two linked bodies

    ConfigurableJoint& Create(GameObject& object) const;
    void ApplyTo(ConfigurableJoint& joint) const;
};

class ConfigurableJoint : public Component {
public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;

    // The other body; none links to the world.
    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    // Anchor in this body's local space; connected anchor in the other body's space (or world).
    // With autoConfigureConnectedAnchor (default) the connected anchor is computed at creation so
    // the two anchors coincide.
    Vec3 anchor() const { return anchor_; }
    void SetAnchor(const Vec3& a);
    Vec3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const Vec3& a);
    bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool on);

    Vec3 axis() const { return axis_; }                 // primary, default (1, 0, 0)
    void SetAxis(const Vec3& a);
    Vec3 secondaryAxis() const { return secondaryAxis_; } // default (0, 1, 0)
    void SetSecondaryAxis(const Vec3& a);

    JointMotion xMotion = JointMotion::Locked, yMotion = JointMotion::Locked, zMotion = JointMotion::Locked;
    JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
                angularZMotion = JointMotion::Free;
    SoftJointLimit linearLimit;                         // m
    SoftJointLimit lowAngularXLimit, highAngularXLimit; // degrees, low <= 0 <= high
    SoftJointLimit angularYLimit, angularZLimit;        // symmetric, degrees
    bool enableCollision = false;                       // contacts between the two linked bodies

    bool configuredInWorldSpace() const { return worldSpace_; }
    void SetConfiguredInWorldSpace(bool on);

    // Target rotation in the joint frame. Stored as written (unnormalised); the solver uses it
    // normalised. A non-finite target is refused with one error in the log.
    const Quat& targetRotation() const { return targetRotation_; }
    void SetTargetRotation(const Quat& q);

    const JointDrive& angularXDrive() const { return angularXDrive_; }
    const JointDrive& angularYZDrive() const { return angularYZDrive_; }
    void SetAngularXDrive(const JointDrive& d);
    void SetAngularYZDrive(const JointDrive& d);

    // Re-creates the constraint after frame changes made after creation (axes, anchors, the
    // world-space flag); motions, limits and drives need none.
    void Rebuild();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    Handle<Rigidbody> connectedBody_;
    Vec3 anchor_{0}, connectedAnchor_{0};
    bool autoConnectedAnchor_ = true;
    Vec3 axis_{1, 0, 0}, secondaryAxis_{0, 1, 0};
    bool worldSpace_ = false;
    Quat targetRotation_{1, 0, 0, 0};
    JointDrive angularXDrive_, angularYZDrive_;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
