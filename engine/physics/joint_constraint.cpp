#include "engine/physics/joint_constraint.h"

#include <cmath>

namespace engine {

namespace {
// Limit rows start this close to a limit, so a fast swing meets it within the step.
constexpr float kAngularLimitMargin = 0.035f; // about 2 degrees
constexpr float kLinearLimitMargin = 0.01f;
// Drive rows with a mixing from this up give a fixed impulse (AddDriveRow).
constexpr float kMaxRowMixing = 2.0f;
} // namespace

namespace {
bool SameDrive(const JointDrive& a, const JointDrive& b) {
    return a.positionSpring == b.positionSpring && a.positionDamper == b.positionDamper &&
           a.maximumForce == b.maximumForce;
}
} // namespace

bool SameBehaviour(const JointSettings& a, const JointSettings& b) {
    for (int i = 0; i < 3; ++i)
        if (a.linear[i] != b.linear[i] || a.angular[i] != b.angular[i]) return false;
    return a.linearLimit == b.linearLimit && a.lowTwist == b.lowTwist && a.highTwist == b.highTwist &&
           a.swingLimit[0] == b.swingLimit[0] && a.swingLimit[1] == b.swingLimit[1] &&
           SameDrive(a.twistDrive, b.twistDrive) && SameDrive(a.swingDrive, b.swingDrive) && a.target == b.target;
}

void SplitTwistSwing(const btQuaternion& input, float& twist, btVector3& swing) {
    btQuaternion q = input;
    if (q.w() < 0) q = btQuaternion(-q.x(), -q.y(), -q.z(), -q.w()); // the shorter way round
    const btScalar twistNorm = btSqrt(q.x() * q.x() + q.w() * q.w());
    btQuaternion swingQ = q;
    twist = 0;
    if (twistNorm > btScalar(1e-6)) {
        twist = 2 * std::atan2(q.x(), q.w());
        const btQuaternion twistQ(q.x() / twistNorm, 0, 0, q.w() / twistNorm);
        swingQ = q * twistQ.inverse();
    }
    const btScalar sy = swingQ.y(), sz = swingQ.z();
    const btScalar sinHalf = btSqrt(sy * sy + sz * sz);
    if (sinHalf < btScalar(1e-7)) {
        swing = btVector3(0, 2 * sy, 2 * sz);
        return;
    }
    const btScalar angle = 2 * std::atan2(sinHalf, std::fabs(swingQ.w()));
    const btScalar sign = swingQ.w() < 0 ? -1 : 1;
    swing = btVector3(0, sy, sz) * (sign * angle / sinHalf);
}

JointConstraint::JointConstraint(btRigidBody& a, const btTransform& frameA, const btTransform& frameInWorld)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, a), frameA_(frameA), frameB_(frameInWorld) {}

JointConstraint::JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), frameA_(frameA), frameB_(frameB) {}

btScalar JointConstraint::AngularInverseMass(const btVector3& axis) const {
    return axis.dot(m_rbA.getInvInertiaTensorWorld() * axis) + axis.dot(m_rbB.getInvInertiaTensorWorld() * axis);
}

void JointConstraint::AddLinearRows(const btTransform& a, const btTransform& b, btScalar fps, btScalar erp) {
    const btVector3 pA = a.getOrigin(), pB = b.getOrigin();
    const btVector3 rA = pA - m_rbA.getCenterOfMassPosition();
    const btVector3 rB = pB - m_rbB.getCenterOfMassPosition();
    const btVector3 d = pA - pB;
    const btScalar k = fps * erp;
    const btScalar limit = settings.linearLimit;
    for (int i = 0; i < 3; ++i) {
        const JointMotion motion = settings.linear[i];
        if (motion == JointMotion::Free) continue;
        const btVector3 n = b.getBasis().getColumn(i);
        const btScalar e = d.dot(n);
        Row row;
        row.linear = n;
        row.angularA = rA.cross(n);
        row.angularB = -rB.cross(n);
        if (motion == JointMotion::Locked || limit <= 0) {
            row.error = -k * e;
            rows_.push_back(row);
            continue;
        }
        if (e > limit - kLinearLimitMargin) {
            row.error = (limit - e) * (e > limit ? k : fps);
            row.lo = -SIMD_INFINITY;
            row.hi = 0;
            rows_.push_back(row);
        }
        if (e < -limit + kLinearLimitMargin) {
            row.error = (-limit - e) * (e < -limit ? k : fps);
            row.lo = 0;
            row.hi = SIMD_INFINITY;
            rows_.push_back(row);
        }
    }
}

void JointConstraint::AddLimitRow(const btVector3& axis, float angle, float low, float high, JointMotion motion,
                                  btScalar fps, btScalar erp) {
    if (motion == JointMotion::Free) return;
    const btScalar k = fps * erp;
    Row row;
    row.angularA = axis;
    row.angularB = -axis;
    if (motion == JointMotion::Locked || high - low < 1e-4f) {
        row.error = k * ((motion == JointMotion::Locked ? 0 : low) - angle);
        rows_.push_back(row);
        return;
    }
    if (angle > high - kAngularLimitMargin) {
        row.error = (high - angle) * (angle > high ? k : fps);
        row.lo = -SIMD_INFINITY;
        row.hi = 0;
        rows_.push_back(row);
    }
    if (angle < low + kAngularLimitMargin) {
        row.error = (low - angle) * (angle < low ? k : fps);
        row.lo = 0;
        row.hi = SIMD_INFINITY;
        rows_.push_back(row);
    }
}

namespace {
// The spring's and damper's share of a drive row over a step h: h·k + c.
btScalar Softness(const JointDrive& drive, btScalar h) {
    return h * btMax(btScalar(0), btScalar(drive.positionSpring)) + btMax(btScalar(0), btScalar(drive.positionDamper));
}
// The turning rate a drive row asks for to take away its share of `angle` in one step.
btScalar DriveRate(const JointDrive& drive, float angle, btScalar h) {
    const btScalar softness = Softness(drive, h);
    return softness > 0 ? btMax(btScalar(0), btScalar(drive.positionSpring)) / softness * angle : 0;
}
} // namespace

void JointConstraint::AddDriveRow(const btVector3& axis, btScalar rate, const JointDrive& drive, btScalar h) {
    const btScalar softness = Softness(drive, h);
    if (softness <= 0) return; // a limp drive
    const btScalar inverseMass = AngularInverseMass(axis);
    if (inverseMass < btScalar(1e-12)) return; // nothing here can turn
    const btScalar mixing = 1 / softness;
    Row row;
    row.angularA = axis;
    row.angularB = -axis;
    row.error = -rate;
    const btScalar cfm = mixing / (h * inverseMass);
    const btScalar bound = std::isfinite(drive.maximumForce) ? btMax(btScalar(0), btScalar(drive.maximumForce)) * h
                                                             : SIMD_INFINITY;
    if (cfm < kMaxRowMixing) {
        row.cfm = cfm;
        row.lo = -bound;
        row.hi = bound;
    } else {
        // Bullet's iterations take a soft row's step 1 + cfm times too far, so from a mixing of 1
        // up they overshoot more with every iteration. From 2 up (a soft spring on a heavy limb,
        // or a soft drive at a slow-motion step) that blows the bodies apart within a step, so
        // such a row gives the spring-damper's own impulse over the step instead, from the
        // turning rate at the step's start. Rows between 1 and 2 are left as they were.
        const btScalar turning = axis.dot(m_rbA.getAngularVelocity() - m_rbB.getAngularVelocity());
        const btScalar impulse = btMax(-bound, btMin(bound, (row.error - turning) / (inverseMass * (1 + cfm))));
        row.lo = row.hi = impulse;
    }
    rows_.push_back(row);
}

void JointConstraint::BuildRows(btScalar h, btScalar erp) {
    rows_.clear();
    const btScalar fps = 1 / h;
    const btTransform a = m_rbA.getCenterOfMassTransform() * frameA_;
    const btTransform b = m_rbB.getCenterOfMassTransform() * frameB_;
    AddLinearRows(a, b, fps, erp);

    // The relative rotation since creation, in the joint frame, as twist and swing.
    const btQuaternion qB = b.getRotation();
    const btQuaternion relative = qB.inverse() * a.getRotation();
    float twist;
    btVector3 swing;
    SplitTwistSwing(relative, twist, swing);
    const btVector3 twistAxis = a.getBasis().getColumn(0);
    const btMatrix3x3& basisB = b.getBasis();
    AddLimitRow(twistAxis, twist, settings.lowTwist, settings.highTwist, settings.angular[0], fps, erp);
    AddLimitRow(basisB.getColumn(1), swing.y(), -settings.swingLimit[0], settings.swingLimit[0], settings.angular[1],
                fps, erp);
    AddLimitRow(basisB.getColumn(2), swing.z(), -settings.swingLimit[1], settings.swingLimit[1], settings.angular[2],
                fps, erp);

    // The drives pull the relative rotation to the inverse of the target (the goal frame is
    // frameB turned by that inverse); what is left over is split the same way.
    const btQuaternion& target = settings.target;
    float twistError;
    btVector3 swingError;
    SplitTwistSwing(target * relative, twistError, swingError);
    const btMatrix3x3 goal(qB * target.inverse());
    const bool driven[3] = {settings.angular[0] != JointMotion::Locked, settings.angular[1] != JointMotion::Locked,
                            settings.angular[2] != JointMotion::Locked};
    const btVector3 rate(driven[0] ? DriveRate(settings.twistDrive, twistError, h) : 0,
                         driven[1] ? DriveRate(settings.swingDrive, swingError.y(), h) : 0,
                         driven[2] ? DriveRate(settings.swingDrive, swingError.z(), h) : 0);
    const btScalar wanted = rate.length();
    const btVector3 scaled = wanted > settings.maxDriveRate ? rate * (settings.maxDriveRate / wanted) : rate;
    if (driven[0]) AddDriveRow(twistAxis, scaled.x(), settings.twistDrive, h);
    if (driven[1]) AddDriveRow(goal.getColumn(1), scaled.y(), settings.swingDrive, h);
    if (driven[2]) AddDriveRow(goal.getColumn(2), scaled.z(), settings.swingDrive, h);
}

void JointConstraint::getInfo1(btConstraintInfo1* info) {
    BuildRows(settings.step, settings.erp);
    info->m_numConstraintRows = static_cast<int>(rows_.size());
    info->nub = 0;
}

void JointConstraint::getInfo2(btConstraintInfo2* info) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const int s = static_cast<int>(i) * info->rowskip;
        for (int k = 0; k < 3; ++k) {
            info->m_J1linearAxis[s + k] = r.linear[k];
            info->m_J1angularAxis[s + k] = r.angularA[k];
            if (info->m_J2linearAxis) info->m_J2linearAxis[s + k] = -r.linear[k];
            info->m_J2angularAxis[s + k] = r.angularB[k];
        }
        info->m_constraintError[s] = r.error;
        info->cfm[s] = r.cfm;
        info->m_lowerLimit[s] = r.lo;
        info->m_upperLimit[s] = r.hi;
        }
}

} // namespace engine
