#pragma once
// Private to engine/physics: the Bullet constraint behind ConfigurableJoint.
//
// Rows, rebuilt every step from the current poses:
//  - linear: one per locked axis, one-sided rows for limited axes near their limit;
//  - angular locks and limits, on the twist (about the primary axis) and swing (the other two) of
//    the relative rotation since creation;
//  - drives: one twist row and two swing rows pulling towards the target rotation as soft rows,
//    their wanted turning rate scaled down together to at most `maxDriveRate`.
//
// A soft row with spring k and damper c over a step h uses the error reduction h·k / (h·k + c)
// and the mixing 1 / (h·k + c). Bullet's sequential-impulse solver converges a row to
//   λ·(1 + cfm) = (rhs − J·v) / (J·M⁻¹·Jᵀ)
// so its cfm is the usual mixing divided by h and multiplied by the row's effective mass
// (1 / J·M⁻¹·Jᵀ). The step then is exactly a backward-Euler spring-damper: stable at any stiffness.
#include "engine/physics/physics_internal.h"

namespace engine {

struct JointSettings {
    JointMotion linear[3] = {JointMotion::Locked, JointMotion::Locked, JointMotion::Locked};
    JointMotion angular[3] = {JointMotion::Free, JointMotion::Free, JointMotion::Free};
    float linearLimit = 0;
    float lowTwist = 0, highTwist = 0, swingLimit[2] = {0, 0}; // radians
    JointDrive twistDrive, swingDrive;
    btQuaternion target = btQuaternion::getIdentity(); // normalised
    btScalar step = btScalar(0.01);                   // the coming step's length
    btScalar erp = btScalar(0.2);                     // error reduction of locks and limits
    // The drives together never ask the joint to turn faster than this (radians per second): the
    // lower angular-speed cap of its bodies. The cap itself acts on each body after the solve, so
    // a drive asking for more would have its bodies' turning cut apart from their motion, and
    // the joint would come apart.
    btScalar maxDriveRate = SIMD_INFINITY;
};

// The same motions, limits, drives and target (the step and error reduction aside).
bool SameBehaviour(const JointSettings& a, const JointSettings& b);

// Splits q into swing · twist with the twist about x. Returns the twist angle in (−π, π] and the
// swing as a rotation vector (its x is 0).
void SplitTwistSwing(const btQuaternion& q, float& twist, btVector3& swing);

class JointConstraint : public btTypedConstraint {
public:
    // Frames of the joint in each body's Bullet frame; a world joint has its second frame in world.
    JointConstraint(btRigidBody& a, const btTransform& frameA, const btTransform& frameInWorld);
    JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);

    JointSettings settings;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    struct Row {
        btVector3 linear{0, 0, 0}; // zero for angular rows
        btVector3 angularA{0, 0, 0}, angularB{0, 0, 0};
        btScalar error = 0;        // wanted J·v, already in velocity units
        btScalar cfm = 0;
        btScalar lo = -SIMD_INFINITY, hi = SIMD_INFINITY;
    };
    void BuildRows(btScalar h, btScalar erp);
    void AddLinearRows(const btTransform& a, const btTransform& b, btScalar fps, btScalar erp);
    void AddLimitRow(const btVector3& axis, float angle, float low, float high, JointMotion motion, btScalar fps,
                     btScalar erp);
    // A soft row turning about `axis` at `rate` (radians per second), as its drive's spring and
    // damper allow.
    void AddDriveRow(const btVector3& axis, btScalar rate, const JointDrive& drive, btScalar h);
    btScalar AngularInverseMass(const btVector3& axis) const;

    btTransform frameA_, frameB_;
    std::vector<Row> rows_;
};

} // namespace engine
