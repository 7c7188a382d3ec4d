// ConfigurableJoint: the component side; the rows live in JointConstraint.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/joint_constraint.h"

namespace engine {

namespace {
// Keeps a joint's settings on the component and turns them into a Bullet constraint in two stages.
// CreateConstraint fixes the frame (axes, anchors, bodies) from the pose of that moment;
// CopySettings then carries motions, limits, drives and target into the live constraint and needs
// one to exist. Setters only store values, except that changing the connected body asks for a
// rebuild. Enabling, disabling and Rebuild raise flags for the world and do not build anything
// themselves.
std::uint64_t g_nextJointSerial = 1;

// maximumForce may be infinite, which is its default and means no cap; only NaN is refused there.
bool IsFiniteDrive(const JointDrive& d) {
    return std::isfinite(d.positionSpring) && std::isfinite(d.positionDamper) && !std::isnan(d.maximumForce);
}

// Columns: primary axis, secondary axis made orthogonal, their cross product.
btMatrix3x3 JointBasis(const Vec3& primary, const Vec3& secondary) {
    btVector3 x = ToBt(primary);
    // The test is on the squared length, so an axis shorter than 0.00001 falls back to x instead
    // of being divided by almost zero.
    if (x.length2() < 1e-10f) x = btVector3(1, 0, 0);
    x.normalize();
    // The primary axis keeps its direction and the secondary one gives way: (1, 0, 0) with (1, 1,
    // 0) gives z = (0, 0, 1) and then y = (0, 1, 0).
    btVector3 z = x.cross(ToBt(secondary));
    if (z.length2() < 1e-10f) {
        // A secondary axis along the primary one: any perpendicular will do.
        btVector3 y, zz;
        btPlaneSpace1(x, y, zz);
        z = zz;
    }
    z.normalize();
    const btVector3 y = z.cross(x);
    // btMatrix3x3 takes its values row by row, so the axes are interleaved to end up as columns.
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
} // namespace

ConfigurableJoint::ConfigurableJoint() : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->serial = g_nextJointSerial++;
}

ConfigurableJoint::~ConfigurableJoint() {
    // A joint that was not registered has no world to leave.
    if (impl_->world) impl_->world->Unregister(*impl_);
}

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    // The constraint holds references to its bodies, so a different body needs a new constraint.
    Rebuild();
}

void ConfigurableJoint::SetAnchor(const Vec3& a) {
    if (!IsFinite(a)) return Log::Error("ConfigurableJoint '" + name() + "': refused a non-finite anchor");
    // Read when the constraint is made; a live joint keeps its old anchor until Rebuild is called.
    // The same goes for the other frame setters below.
    anchor_ = a;
}

void ConfigurableJoint::SetConnectedAnchor(const Vec3& a) {
    if (!IsFinite(a)) return Log::Error("ConfigurableJoint '" + name() + "': refused a non-finite connected anchor");
    // With automatic configuration on, CreateConstraint overwrites this value.
    connectedAnchor_ = a;
}

void ConfigurableJoint::SetAutoConfigureConnectedAnchor(bool on) { autoConnectedAnchor_ = on; }

void ConfigurableJoint::SetAxis(const Vec3& a) {
    if (!IsFinite(a)) return Log::Error("ConfigurableJoint '" + name() + "': refused a non-finite axis");
    axis_ = a;
}

void ConfigurableJoint::SetSecondaryAxis(const Vec3& a) {
    if (!IsFinite(a)) return Log::Error("ConfigurableJoint '" + name() + "': refused a non-finite secondary axis");
    secondaryAxis_ = a;
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool on) { worldSpace_ = on; }

void ConfigurableJoint::SetTargetRotation(const Quat& q) {
    if (!IsFinite(q)) return Log::Error("ConfigurableJoint '" + name() + "': refused a non-finite target rotation");
    // CopySettings picks this up, so a moving target needs no rebuild.
    targetRotation_ = q;
}

void ConfigurableJoint::SetAngularXDrive(const JointDrive& d) {
    if (!IsFiniteDrive(d))
        return Log::Error("ConfigurableJoint '" + name() + "': refused a non-finite angular X drive");
    angularXDrive_ = d;
}

void ConfigurableJoint::SetAngularYZDrive(const JointDrive& d) {
    if (!IsFiniteDrive(d))
        return Log::Error("ConfigurableJoint '" + name() + "': refused a non-finite angular YZ drive");
    angularYZDrive_ = d;
}

void ConfigurableJoint::Rebuild() {
    // The flag stays up until CreateConstraint succeeds, so a request made while a body is not yet
    // in the world is not lost.
    impl_->rebuild = true;
    if (impl_->world) impl_->world->topologyDirty = true;
}

void ConfigurableJoint::Start() {}

ConfigurableJoint& ConfigurableJointSettings::Create(GameObject& object) const {
    auto* joint = object.AddComponent<ConfigurableJoint>();
    ApplyTo(*joint);
    return *joint;
}

// On a joint that already has its constraint, new axes or anchors need a Rebuild afterwards,
// unless the connected body changed too.
void ConfigurableJointSettings::ApplyTo(ConfigurableJoint& j) const {
    if (j.connectedBody() != connectedBody) j.SetConnectedBody(connectedBody);
    j.SetAnchor(anchor);
    j.SetAutoConfigureConnectedAnchor(autoConfigureConnectedAnchor);
    // Skipped in automatic mode so that the anchor computed at creation is not overwritten by the
    // settings' unused one.
    if (!autoConfigureConnectedAnchor) j.SetConnectedAnchor(connectedAnchor);
    j.SetAxis(axis);
    j.SetSecondaryAxis(secondaryAxis);
    j.SetConfiguredInWorldSpace(configuredInWorldSpace);
    j.xMotion = xMotion;
    j.yMotion = yMotion;
    j.zMotion = zMotion;
    j.angularXMotion = angularXMotion;
    j.angularYMotion = angularYMotion;
    j.angularZMotion = angularZMotion;
    j.linearLimit.limit = linearLimit;
    j.lowAngularXLimit.limit = lowAngularXLimit;
    j.highAngularXLimit.limit = highAngularXLimit;
    j.angularYLimit.limit = angularYLimit;
    j.angularZLimit.limit = angularZLimit;
    j.SetAngularXDrive(angularXDrive);
    j.SetAngularYZDrive(angularYZDrive);
    j.enableCollision = enableCollision;
}

void ConfigurableJoint::OnEnable() {
    // Registration comes first because the world is used unconditionally below.
    if (!impl_->world) PhysicsWorld::Of(scene()).impl().Register(*impl_);
    impl_->wanted = true;
    impl_->world->topologyDirty = true;
}

void ConfigurableJoint::OnDisable() {
    // The joint stays registered while disabled, and OnEnable then only has to raise the flag
    // again.
    impl_->wanted = false;
    if (impl_->world) impl_->world->topologyDirty = true;
}

void ConfigurableJoint::OnDestroy() {
    if (impl_->world) impl_->world->Unregister(*impl_);
}

// ---- creation and per-step settings (called by the world)

namespace {
// The angular-speed cap of a body in the world; none for the world itself.
btScalar MaxAngularVelocityOf(const btRigidBody* rb) {
    // Infinity lets the world drop out of the minimum taken in CopySettings, leaving the other
    // body's cap.
    const auto* record = rb ? static_cast<const CollisionRecord*>(rb->getUserPointer()) : nullptr;
    return record && record->body ? btScalar(record->body->maxAngularVelocity()) : SIMD_INFINITY;
}
} // namespace

ConfigurableJoint::Impl::~Impl() = default;

// Returns false, with nothing changed and rebuild still set, when this object has no body, either
// body is not in the world, or the joint would link a body to itself.
bool ConfigurableJoint::Impl::CreateConstraint() {
    ConfigurableJoint& j = *owner;
    Rigidbody* a = j.GetComponent<Rigidbody>();
    Rigidbody* b = j.connectedBody();
    if (!a || !a->impl()->inWorld || a == b) return false;
    if (b && !b->impl()->inWorld) return false;

    // The joint frame in A's Bullet frame, at the pose of this moment (the rest pose).
    const btTransform bodyA = a->impl()->rb->getCenterOfMassTransform();
    btMatrix3x3 basis = JointBasis(j.axis_, j.secondaryAxis_);
    // World axes are turned into A's local frame; for a rotation the transpose is the inverse.
    if (j.worldSpace_) basis = bodyA.getBasis().transpose() * basis;
    const Vec3 anchorWorld = a->transform().TransformPoint(j.anchor_);
    // Bullet measures from the centre of mass, not the object's origin: an anchor at (0, 2, 0) on
    // an unrotated body with its centre at (0, 1, 0) becomes (0, 1, 0).
    const btTransform frameA(basis, bodyA.invXform(ToBt(anchorWorld)));
    const btTransform jointWorld = bodyA * frameA;

    if (b) {
        const btTransform bodyB = b->impl()->rb->getCenterOfMassTransform();
        // Written back to the component, so connectedAnchor() then shows the computed point.
        if (j.autoConnectedAnchor_) j.connectedAnchor_ = b->transform().InverseTransformPoint(anchorWorld);
        const btVector3 connectedWorld = ToBt(b->transform().TransformPoint(j.connectedAnchor_));
        // B's frame takes the axes of A's joint frame, so the relative rotation is identity at
        // creation; this is what makes the identity target hold the starting pose. Only the origin
        // comes from the connected anchor.
        const btTransform frameB(bodyB.getBasis().transpose() * jointWorld.getBasis(), bodyB.invXform(connectedWorld));
        // Assigning destroys an earlier constraint. Bullet's world holds constraints by plain
        // pointer, so the old one must be removed from it before this runs.
        constraint = std::make_unique<JointConstraint>(*a->impl()->rb, *b->impl()->rb, frameA, frameB);
        rbB = b->impl()->rb.get();
    } else {
        if (j.autoConnectedAnchor_) j.connectedAnchor_ = anchorWorld;
        constraint = std::make_unique<JointConstraint>(*a->impl()->rb, frameA,
                                                       btTransform(jointWorld.getBasis(), ToBt(j.connectedAnchor_)));
        // Null stands for the world, and MaxAngularVelocityOf accepts it.
        rbB = nullptr;
    }
    rbA = a->impl()->rb.get();
    rebuild = false;
    return true;
}

// Returns whether the joint now behaves differently, so the caller can tell a real change from a
// routine copy. Starting from the current settings keeps the fields not written here.
bool ConfigurableJoint::Impl::CopySettings(float step, float erp) {
    const ConfigurableJoint& j = *owner;
    JointSettings s = constraint->settings;
    s.linear[0] = j.xMotion;
    s.linear[1] = j.yMotion;
    s.linear[2] = j.zMotion;
    s.angular[0] = j.angularXMotion;
    s.angular[1] = j.angularYMotion;
    s.angular[2] = j.angularZMotion;
    s.linearLimit = std::fabs(j.linearLimit.limit);
    // The two limits are put in order and turned into radians: low 30 and high -20 become about
    // -0.349 to 0.524.
    s.lowTwist = std::min(j.lowAngularXLimit.limit, j.highAngularXLimit.limit) * kDeg2Rad;
    s.highTwist = std::max(j.lowAngularXLimit.limit, j.highAngularXLimit.limit) * kDeg2Rad;
    s.swingLimit[0] = std::fabs(j.angularYLimit.limit) * kDeg2Rad;
    s.swingLimit[1] = std::fabs(j.angularZLimit.limit) * kDeg2Rad;
    s.twistDrive = j.angularXDrive_;
    s.swingDrive = j.angularYZDrive_;
    s.target = ToBt(Normalized(j.targetRotation_));
    // The step length is not what the joint does: slow motion wakes nothing.
    const bool changed = !SameBehaviour(s, constraint->settings);
    // Set after the comparison along with the two values below, so a new speed cap does not count
    // as a change either.
    s.step = step;
    s.erp = erp;
    s.maxDriveRate = std::min(MaxAngularVelocityOf(rbA), MaxAngularVelocityOf(rbB));
    // Has to follow the comparison, which needs the old settings.
    constraint->settings = s;
    return changed;
}

} // namespace engine
