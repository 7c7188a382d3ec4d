// Colliders: their Bullet shapes, inertia, closest point and lifecycle.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {
// Turns collider components into Bullet shapes and keeps the physics world informed of their
// changes. Setters check and store a value, then either mark the shape for rebuilding through
// ShapeChanged or, for surface properties, just wake the surroundings. BuildColliderShape bakes
// the object's scale into the shape's dimensions, while ColliderWorldFrame supplies position and
// rotation only, so the two must be used together. UnitInertia and ShapeVolume work from the
// finished shape. A collider registers with its scene's world in Awake or OnEnable, whichever
// comes first, and leaves it in OnDestroy or the destructor.
std::uint64_t g_nextColliderSerial = 1;

// Mirroring is dropped: a scale of -2 sizes a shape as 2 does, since extents and radii cannot be
// negative.
Vec3 AbsScale(const Collider& c) { return glm::abs(c.transform().lossyScale()); }

// Small shapes get a small margin so the rounding does not change their size noticeably.
void FitMargin(btCollisionShape& shape, float smallestHalfExtent) {
    // A fifth of the smallest half extent, held between 0.001 and 0.02: 0.05 gives 0.01, while 0.5
    // would give 0.1 and is cut to 0.02.
    shape.setMargin(std::clamp(smallestHalfExtent * 0.2f, 0.001f, 0.02f));
}

struct CapsuleDims {
    float radius, halfHeight; // halfHeight of the cylinder part
    int axis;
};
// The height is the full length including both caps. With radius 0.5, height 2, scale (1, 2, 3)
// and axis 1, the radius takes the larger crosswise scale, 3, and becomes 1.5; the length becomes
// 4, so halfHeight is 4 / 2 - 1.5 = 0.5. A height below twice the radius leaves halfHeight 0,
// which is a sphere. ClosestPoint uses the same dimensions as the shape.
CapsuleDims ScaledCapsule(const CapsuleCollider& c) {
    const Vec3 s = AbsScale(c);
    const int axis = std::clamp(c.direction(), 0, 2);
    const float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(0.0f, c.radius() * radial);
    const float total = std::max(0.0f, c.height() * s[axis]);
    return {r, std::max(0.0f, total * 0.5f - r), axis};
}
} // namespace

// ---- shapes

std::unique_ptr<btCollisionShape> BuildColliderShape(Collider& collider, std::unique_ptr<btTriangleMesh>& mesh) {
    // Gives null for a mesh that is empty or inconsistent, and for a collider of no known kind, so
    // callers must check the result.
    const Vec3 s = AbsScale(collider);
    std::unique_ptr<btCollisionShape> shape;
    if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
        // The floor keeps a box with a zero size or scale on some axis from having no thickness at
        // all.
        const Vec3 half = glm::max(glm::abs(box->size()) * s * 0.5f, Vec3(1e-4f));
        auto b = std::make_unique<btBoxShape>(ToBt(half));
        FitMargin(*b, std::min({half.x, half.y, half.z}));
        shape = std::move(b);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&collider)) {
        const float r = std::max(1e-4f, std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z}));
        shape = std::make_unique<btSphereShape>(r);
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider)) {
        const CapsuleDims d = ScaledCapsule(*capsule);
        const float r = std::max(1e-4f, d.radius), h = 2 * d.halfHeight;
        if (d.axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, h);
        else if (d.axis == 2) shape = std::make_unique<btCapsuleShapeZ>(r, h);
        else shape = std::make_unique<btCapsuleShape>(r, h);
    } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(&collider)) {
        const MeshData& data = meshCollider->mesh();
        if (data.triangles.empty() || !data.IsConsistent()) return nullptr;
        // The Bullet shape built below refers to this triangle mesh without owning it, so the
        // caller must keep mesh alive for as long as the shape.
        mesh = std::make_unique<btTriangleMesh>();
        // i + 2 < size skips one or two leftover indices at the end.
        for (size_t i = 0; i + 2 < data.triangles.size(); i += 3) {
            auto v = [&](size_t k) { return ToBt(data.vertices[static_cast<size_t>(data.triangles[i + k])] * s); };
            mesh->addTriangle(v(0), v(1), v(2));
        }
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    }
    return shape;
}

// The centre goes through the full transform, so it moves with the scale; the frame itself stays
// rigid, as the shape already holds the scaled sizes.
btTransform ColliderWorldFrame(const Collider& collider) {
    const Transform& t = collider.transform();
    return ToBt(t.TransformPoint(collider.center()), t.rotation());
}

// The diagonal inertia for a mass of 1, about the shape's centre; multiply by the mass to get the
// real one. A box of full size (1, 2, 1) gives (5, 2, 5) / 12.
btVector3 UnitInertia(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btVector3 d = h * 2;
        return btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(), d.x() * d.x() + d.y() * d.y()) /
               12;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
        return btVector3(1, 1, 1) * (btScalar(0.4) * r * r);
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        // H is the length of the cylinder part alone, without the caps.
        const btScalar r = c.getRadius(), H = 2 * c.getHalfHeight();
        const btScalar vc = SIMD_PI * r * r * H, vh = btScalar(4.0 / 3.0) * SIMD_PI * r * r * r;
        // The unit mass is split by volume between the cylinder and the two caps, which together
        // make one sphere. For r = 0.5 and H = 1 that is 0.6 and 0.4, giving 0.115 about the axis
        // and 0.3025 across it.
        const btScalar mc = vc / (vc + vh), mh = vh / (vc + vh);
        const btScalar axial = mc * r * r / 2 + mh * btScalar(0.4) * r * r;
        // The H terms of the cap part move the half spheres out to the cylinder's ends: a half
        // sphere's centre of mass lies 3/8 r beyond its flat face.
        const btScalar across =
            mc * (r * r / 4 + H * H / 12) + mh * (btScalar(0.4) * r * r + H * H / 4 + btScalar(0.375) * H * r);
        btVector3 out(across, across, across);
        out[c.getUpAxis()] = axial;
        return out;
    }
    // Other shapes, meshes among them, count as a solid box the size of their bounds.
    default: {
        btVector3 lo, hi;
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 d = hi - lo;
        return btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(), d.x() * d.x() + d.y() * d.y()) /
               12;
    }
    }
}

// Follows the same cases as UnitInertia. Shapes without a formula here get the volume of their
// bounding box, which is at least their own.
float ShapeVolume(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return 8 * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
        return btScalar(4.0 / 3.0) * SIMD_PI * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        const btScalar r = c.getRadius();
        return SIMD_PI * r * r * 2 * c.getHalfHeight() + btScalar(4.0 / 3.0) * SIMD_PI * r * r * r;
    }
    default: {
        btVector3 lo, hi;
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 d = hi - lo;
        return d.x() * d.y() * d.z();
    }
    }
}

// ---- Collider

Collider::Collider() : impl_(std::make_unique<Impl>()) {
    // Serials start at 1 and rise with each collider constructed, so they follow creation order.
    // The counter has no lock.
    impl_->owner = this;
    impl_->serial = g_nextColliderSerial++;
}

Collider::~Collider() {
    // The world may be null here, as a collider can be destroyed without having been registered.
    if (impl_->world) impl_->world->Unregister(*impl_);
}

void Collider::SetIsTrigger(bool on) {
    // Setting the same value again must not cost a rebuild.
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& c) {
    if (!IsFinite(c)) {
        Log::Error("Collider '" + name() + "': refused a non-finite centre");
        return;
    }
    center_ = c;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

// Works in the collider's rigid frame with scaled sizes, then maps back to the world. A point
// inside the collider comes back unchanged, as does any point when a mesh has no shape built.
Vec3 Collider::ClosestPoint(const Vec3& worldPosition) const {
    const btTransform frame = ColliderWorldFrame(*this);
    const btVector3 local = frame.invXform(ToBt(worldPosition));
    btVector3 closest = local;
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        const btVector3 half = ToBt(glm::abs(box->size()) * AbsScale(*this) * 0.5f);
        for (int i = 0; i < 3; ++i) closest[i] = btClamped(local[i], -half[i], half[i]);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
        const Vec3 s = AbsScale(*this);
        const btScalar r = std::fabs(sphere->radius()) * std::max({s.x, s.y, s.z});
        // r is not negative, so a length above it is not zero and normalising is valid. With r =
        // 2, (3, 0, 4) has length 5 and moves to (1.2, 0, 1.6).
        if (local.length() > r) closest = local.normalized() * r;
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(this)) {
        const CapsuleDims d = ScaledCapsule(*capsule);
        btVector3 onSegment(0, 0, 0);
        // The nearest point on the capsule's inner segment comes first; the rest is then the
        // sphere case around that point.
        onSegment[d.axis] = btClamped(local[d.axis], btScalar(-d.halfHeight), btScalar(d.halfHeight));
        const btVector3 away = local - onSegment;
        if (away.length() > d.radius) closest = onSegment + away.normalized() * d.radius;
    } else if (impl_->shape) {
        // Meshes: the closest point of their bounding box.
        btVector3 lo, hi;
        impl_->shape->getAabb(btTransform::getIdentity(), lo, hi);
        for (int i = 0; i < 3; ++i) closest[i] = btClamped(local[i], lo[i], hi[i]);
    }
    return FromBt(frame(closest));
}

void Collider::Awake() {
    if (!impl_->world) PhysicsWorld::Of(scene()).impl().Register(*impl_);
}

void Collider::OnEnable() {
    // Must come before the world is used below, since OnEnable may be the first to register.
    if (!impl_->world) PhysicsWorld::Of(scene()).impl().Register(*impl_);
    impl_->wanted = true;
    impl_->world->topologyDirty = true;
}

void Collider::OnDisable() {
    // The collider stays registered; only the flag drops, so enabling it again needs no new
    // registration.
    impl_->wanted = false;
    if (impl_->world) impl_->world->topologyDirty = true;
}

void Collider::OnDestroy() {
    if (impl_->world) impl_->world->Unregister(*impl_);
}

// Builds nothing itself. Without a world the dirty mark simply stays on the collider.
void Collider::ShapeChanged() {
    impl_->dirty = true;
    if (impl_->world) impl_->world->topologyDirty = true;
}

void Collider::SetFriction(float friction) {
    if (!std::isfinite(friction) || friction < 0)
        return Log::Error("Collider '" + name() + "': refused friction " + std::to_string(friction) +
                          " (must be 0 or more)");
    friction_ = friction;
    // Friction is not part of the shape, so no rebuild is asked for; waking lets resting bodies
    // respond to the new value.
    if (impl_->world) impl_->world->WakeAround(*impl_);
}

void Collider::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness))
        return Log::Error("Collider '" + name() + "': refused a non-finite bounciness");
    // Out-of-range values are clamped rather than refused, so 1.5 becomes 1; infinity was already
    // turned away above.
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    if (impl_->world) impl_->world->WakeAround(*impl_);
}

void Collider::SetRollingFriction(float rollingFriction) {
    if (!std::isfinite(rollingFriction) || rollingFriction < 0)
        return Log::Error("Collider '" + name() + "': refused rolling friction " + std::to_string(rollingFriction) +
                          " (must be 0 or more)");
    rollingFriction_ = rollingFriction;
    if (impl_->world) impl_->world->WakeAround(*impl_);
}

void BoxCollider::SetSize(const Vec3& s) {
    if (!IsFinite(s)) {
        Log::Error("BoxCollider '" + name() + "': refused a non-finite size");
        return;
    }
    // Negative sizes are stored as given; the shape and ClosestPoint take their absolute value.
    size_ = s;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    if (!IsFinite(r)) return Log::Error("SphereCollider '" + name() + "': refused a non-finite radius");
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    if (!IsFinite(r)) return Log::Error("CapsuleCollider '" + name() + "': refused a non-finite radius");
    // A negative radius acts as 0 here, because ScaledCapsule clamps it, whereas a sphere uses the
    // absolute value.
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (!IsFinite(h)) return Log::Error("CapsuleCollider '" + name() + "': refused a non-finite height");
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // 0, 1 and 2 stand for x, y and z; anything else goes to the nearer end, so 5 becomes 2.
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

void MeshCollider::SetMesh(MeshData mesh) {
    // Not checked here: BuildColliderShape tests the mesh and makes no shape from a bad one.
    mesh_ = std::move(mesh);
    ShapeChanged();
}

} // namespace engine
