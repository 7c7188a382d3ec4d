// Rigidbody: a component holding one Bullet rigid body.
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {
// Counts up from 1 and is not atomic, so bodies must be constructed on one thread. A serial
// follows construction order and does not depend on when a body joins a world.
std::uint64_t g_nextBodySerial = 1;

std::string Describe(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
} // namespace

// The Bullet body exists from construction on, before any world does, so the setters can write to
// `rb` without a null check. Bullet's own damping stays at zero because the world subclass applies
// drag; a value here would slow the body twice.
Rigidbody::Impl::Impl() {
    btRigidBody::btRigidBodyConstructionInfo info(1, &motion, &empty, inertiaPerMass);
    info.m_friction = 0.6f;
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(&record);
    serial = g_nextBodySerial++;
}

// Does nothing outside the world, so setters may call it at any point in the component's life.
void Rigidbody::Impl::Wake() {
    if (world && inWorld) world->Wake(*rb);
}

// Bullet puts a body's origin at its centre of mass, so the local centre is taken through the
// Transform first. An unrotated, unscaled object at (0, 2, 0) with centre (0, 1, 0) gives a Bullet
// origin of (0, 3, 0). position() does the reverse.
btTransform Rigidbody::Impl::FrameFromTransform() const {
    const Transform& t = owner->transform();
    return ToBt(t.TransformPoint(owner->centerOfMass()), t.rotation());
}

void Rigidbody::Impl::ApplyMassProperties() {
    if (owner->isKinematic()) {
        // Mass 0 is Bullet's form of infinite mass: forces and contacts cannot move the body.
        rb->setMassProps(0, btVector3(0, 0, 0));
    } else {
        const btScalar m = owner->mass();
        // Inertia grows linearly with mass, so the value for mass 1 is scaled: mass 3 gives three
        // times `inertiaPerMass`.
        rb->setMassProps(m, inertiaPerMass * m);
    }
    // setMassProps changes only the local inverse inertia; the cached world tensor has to be
    // refreshed from it. Gravity comes last because Bullet stores it as a force, acceleration
    // times the mass just set.
    rb->updateInertiaTensor();
    ApplyGravityFlag();
}

// A kinematic body keeps its old flags; they are set again when ApplyMassProperties runs on it as
// a dynamic body.
void Rigidbody::Impl::ApplyGravityFlag() {
    if (owner->isKinematic()) return;
    if (owner->useGravity()) {
        // While BT_DISABLE_WORLD_GRAVITY is set, Bullet's world leaves the body's gravity alone.
        // Without the flag, adding the body or changing world gravity would overwrite the zero set
        // below.
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(world ? world->world->getGravity() : btVector3(0, -9.81f, 0));
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
}

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

Rigidbody::~Rigidbody() {
    // The world's destructor clears `world` on its bodies, so a body that outlives its world skips
    // this.
    if (impl_->world) impl_->world->Unregister(*impl_);
}

void Rigidbody::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Error("Rigidbody '" + name() + "': refused mass " + std::to_string(mass) + " (must be positive)");
        return;
    }
    // Stored first, since ApplyMassProperties reads the mass back through the owner. A refused
    // mass leaves the old one in force.
    mass_ = mass;
    impl_->ApplyMassProperties();
    impl_->Wake();
}

// A negative drag becomes 0, while NaN or infinity keeps the previous value.
void Rigidbody::SetDrag(float drag) { drag_ = std::isfinite(drag) ? std::max(0.0f, drag) : drag_; }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::isfinite(drag) ? std::max(0.0f, drag) : angularDrag_; }

void Rigidbody::SetUseGravity(bool on) {
    useGravity_ = on;
    impl_->ApplyGravityFlag();
    impl_->Wake();
}

// Only records the wish. Until the dirty body is synced, `isKinematic_` and Bullet's own kinematic
// flag can disagree, which AddForce allows for.
void Rigidbody::SetIsKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    impl_->dirty = true; // Bullet wants kinematic changes made outside the world
    if (impl_->world) impl_->world->topologyDirty = true;
}

void Rigidbody::SetMaxAngularVelocity(float radPerSecond) {
    if (std::isnan(radPerSecond)) return;
    maxAngularVelocity_ = std::max(0.0f, radPerSecond);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    ccd_ = mode;
    impl_->dirty = true;
    if (impl_->world) impl_->world->topologyDirty = true;
}

Vec3 Rigidbody::velocity() const { return FromBt(impl_->rb->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!IsFinite(v)) return Log::Error("Rigidbody '" + name() + "': refused a non-finite velocity " + Describe(v));
    // Setting the same velocity again must not wake the body: code that writes zero every frame
    // would otherwise keep a resting body from sleeping.
    if (ToBt(v) == impl_->rb->getLinearVelocity()) return;
    impl_->rb->setLinearVelocity(ToBt(v));
    impl_->Wake();
}

Vec3 Rigidbody::angularVelocity() const { return FromBt(impl_->rb->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!IsFinite(w))
        return Log::Error("Rigidbody '" + name() + "': refused a non-finite angular velocity " + Describe(w));
    if (ToBt(w) == impl_->rb->getAngularVelocity()) return;
    impl_->rb->setAngularVelocity(ToBt(w));
    impl_->Wake();
}

// The Bullet origin sits at the centre of mass, so a new centre shifts the whole body frame. The
// body is marked dirty instead of being moved here.
void Rigidbody::SetCenterOfMass(const Vec3& local) {
    if (!IsFinite(local)) return Log::Error("Rigidbody '" + name() + "': refused a non-finite centre of mass");
    centerOfMass_ = local;
    impl_->dirty = true;
    if (impl_->world) impl_->world->topologyDirty = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return impl_->inWorld ? FromBt(impl_->rb->getCenterOfMassPosition()) : transform().TransformPoint(centerOfMass_);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!IsFinite(force))
        return Log::Error("Rigidbody '" + name() + "': refused a non-finite force " + Describe(force));
    // A zero force returns before the wake-up, so calling this every frame with no input lets the
    // body sleep.
    if (isKinematic_ || force == Vec3(0)) return;
    impl_->Wake();
    btRigidBody& rb = *impl_->rb;
    const btVector3 f = ToBt(force);
    // Force and Acceleration add up until the step; the other two change velocity at once. For
    // mass 2 and a value of 10 along x, a 0.02 s step adds 0.1 as Force and 0.2 as Acceleration,
    // while Impulse adds 5 and VelocityChange 10.
    switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    case ForceMode::Acceleration: rb.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse:
        // A body made dynamic since the last step is still kinematic inside Bullet, which scales
        // impulses by its inverse mass of 0 there: the velocity change is given directly.
        if (rb.isKinematicObject()) rb.setLinearVelocity(rb.getLinearVelocity() + f / mass_);
        else rb.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f); break;
    }
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
    if (!IsFinite(localForce))
        return Log::Error("Rigidbody '" + name() + "': refused a non-finite force " + Describe(localForce));
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
    if (!IsFinite(force) || !IsFinite(worldPosition))
        return Log::Error("Rigidbody '" + name() + "': refused a non-finite force " + Describe(force) + " at " +
                          Describe(worldPosition));
    if (isKinematic_ || force == Vec3(0)) return;
    impl_->Wake();
    btRigidBody& rb = *impl_->rb;
    // Bullet wants the offset from the centre of mass in world axes, not a world point. With the
    // centre at (0, 1, 0), the point (1, 1, 0) becomes (1, 0, 0).
    const btVector3 at =
        ToBt(worldPosition) - (impl_->inWorld ? rb.getCenterOfMassPosition() : ToBt(worldCenterOfMass()));
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: rb.applyForce(f, at); break;
    case ForceMode::Acceleration: rb.applyForce(f * mass_, at); break;
    case ForceMode::Impulse: rb.applyImpulse(f, at); break;
    // Multiplying by the mass cancels Bullet's division by it. Inertia is proportional to mass
    // too, so the spin gained is also independent of mass.
    case ForceMode::VelocityChange: rb.applyImpulse(f * mass_, at); break;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!IsFinite(torque))
        return Log::Error("Rigidbody '" + name() + "': refused a non-finite torque " + Describe(torque));
    if (isKinematic_ || torque == Vec3(0)) return;
    impl_->Wake();
    btRigidBody& rb = *impl_->rb;
    const btVector3 t = ToBt(torque);
    // The world inertia tensor, for the modes that ignore it.
    auto inertia = [&](const btVector3& v) {
        const btMatrix3x3& R = rb.getWorldTransform().getBasis();
        // A vector times a matrix multiplies by the transpose, which turns world axes into body
        // axes. There the inertia is diagonal, so a per-component product is enough before
        // rotating back.
        const btVector3 local = v * R;
        return R * (local * impl_->inertiaPerMass * mass_);
    };
    switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: rb.applyTorque(inertia(t)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t); break;
    }
}

void Rigidbody::SetConstantForce(const Vec3& force) {
    if (!IsFinite(force))
        return Log::Error("Rigidbody '" + name() + "': refused a non-finite constant force " + Describe(force));
    // Compared before waking, so repeating the same force leaves a sleeping body asleep. Zero is
    // accepted and clears the force.
    if (force == constantForce_) return;
    constantForce_ = force;
    impl_->Wake();
}

Vec3 Rigidbody::position() const {
    if (!impl_->inWorld) return transform().position();
    const btTransform& t = impl_->rb->getWorldTransform();
    // Steps back from the centre of mass to the object's origin. Bullet's pose carries no scale,
    // so the Transform's scale is applied to the offset first.
    return FromBt(t(-ToBt(transform().lossyScale() * centerOfMass_)));
}

Quat Rigidbody::rotation() const {
    if (!impl_->inWorld) return transform().rotation();
    return FromBt(impl_->rb->getWorldTransform().getRotation());
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!IsFinite(p)) return Log::Error("Rigidbody '" + name() + "': refused a non-finite position " + Describe(p));
    // The Transform must move first because FrameFromTransform reads it. A dynamic body in the
    // world is then teleported at once, keeping its velocity; for a kinematic one only the
    // Transform changes here.
    transform().SetPosition(p);
    if (!isKinematic_ && impl_->inWorld) impl_->rb->setCenterOfMassTransform(impl_->FrameFromTransform());
    impl_->Wake();
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!IsFinite(q)) return Log::Error("Rigidbody '" + name() + "': refused a non-finite rotation");
    transform().SetRotation(q);
    if (!isKinematic_ && impl_->inWorld) impl_->rb->setCenterOfMassTransform(impl_->FrameFromTransform());
    impl_->Wake();
}

void Rigidbody::WakeUp() {
    if (impl_->inWorld && impl_->world) impl_->world->Wake(*impl_->rb);
    else impl_->rb->activate(true);
}

bool Rigidbody::IsSleeping() const { return impl_->inWorld && impl_->rb->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::SetSleepVelocity(float metresPerSecond) {
    if (!std::isfinite(metresPerSecond)) return;
    sleepVelocity_ = std::max(0.0f, metresPerSecond);
}

void Rigidbody::SetSleepAngularVelocity(float radPerSecond) {
    if (!std::isfinite(radPerSecond)) return;
    sleepAngularVelocity_ = std::max(0.0f, radPerSecond);
}

// Registers the body without setting `wanted`; OnEnable does that, and registers as well in case
// it runs first.
void Rigidbody::Awake() {
    if (!impl_->world) PhysicsWorld::Of(scene()).impl().Register(*impl_);
}

void Rigidbody::OnEnable() {
    if (!impl_->world) PhysicsWorld::Of(scene()).impl().Register(*impl_);
    impl_->wanted = true;
    impl_->world->topologyDirty = true;
}

// The body stays registered, so enabling it again only has to set `wanted` and flag the topology.
void Rigidbody::OnDisable() {
    impl_->wanted = false;
    if (impl_->world) impl_->world->topologyDirty = true;
}

void Rigidbody::OnDestroy() {
    if (impl_->world) impl_->world->Unregister(*impl_);
}

} // namespace engine
