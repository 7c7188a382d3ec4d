// PhysicsWorld's queries: the colliders overlapping a sphere, the first collider along a ray.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

// Answers two spatial questions against Bullet's world and hands back engine colliders. Both
// queries refuse bad input, call Sync so that pending membership and shape changes are in Bullet,
// let Bullet find candidates, and map each Bullet object back to colliders through its
// CollisionRecord. The layer mask and the trigger flag are then applied per collider, since one
// body can carry several. The sphere query measures the candidates itself and filters at the end;
// the ray query filters inside Bullet's callback, so a refused collider cannot hide one behind it.
std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    if (!IsFinite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Error("PhysicsWorld: refused an overlap sphere with a non-finite centre or radius");
        return out;
    }
    // Sync returns at once unless the topology is dirty. It brings in membership and shape
    // changes, while plain transform moves reach Bullet in PrepareBodies.
    impl_->Sync();
    // The broadphase names the objects whose bounds reach the sphere; each of their shapes is then
    // measured directly (spheres, boxes, capsules), so a query builds no collision algorithms.
    // Meshes go through Bullet's contact test against their object alone.
    const btScalar r = std::max(radius, 1e-4f);
    const btVector3 c = ToBt(center), reach(r, r, r);
    struct Collect : btBroadphaseAabbCallback {
        std::vector<btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } collect;
    impl_->broadphase->aabbTest(c - reach, c + reach, collect);

    std::vector<Collider::Impl*> found;
    // The probe points at the sphere without owning it, so the sphere is declared first and
    // destroyed last.
    std::unique_ptr<btSphereShape> sphere;
    std::unique_ptr<btCollisionObject> probe;
    for (btCollisionObject* object : collect.objects) {
        const CollisionRecord* record = RecordOf(object);
        if (!record) continue;
        const btCollisionShape* shape = object->getCollisionShape();
        const bool compound = shape->isCompound();
        for (size_t k = 0; k < record->children.size(); ++k) {
            Collider::Impl* child = record->children[k];
            if (!child || !child->shape) continue;
            // RebuildBody fills the record's children and the compound in the same order, so k
            // indexes both. A body that uses its one shape bare has no child transform, and the
            // object's own frame serves.
            const btTransform frame =
                compound && static_cast<int>(k) < static_cast<const btCompoundShape*>(shape)->getNumChildShapes()
                    ? object->getWorldTransform() *
                          static_cast<const btCompoundShape*>(shape)->getChildTransform(static_cast<int>(k))
                    : object->getWorldTransform();
            // A rigid transform keeps lengths, so the distance found in the shape's frame compares
            // directly with r.
            const btVector3 local = frame.invXform(c);
            const btCollisionShape& s = *child->shape;
            btScalar distance = 0; // from the centre to the shape, 0 inside it
            switch (s.getShapeType()) {
            case SPHERE_SHAPE_PROXYTYPE:
                distance = std::max(local.length() - static_cast<const btSphereShape&>(s).getRadius(), btScalar(0));
                break;
            case BOX_SHAPE_PROXYTYPE: {
                const btVector3 half = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
                btVector3 outside;
                // Per axis, only the part beyond the face counts. With half extents of 1 and a
                // local centre of (2, 0.5, 0), outside is (1, 0, 0) and the distance 1: a radius
                // of 1 touches, 0.9 does not.
                for (int a = 0; a < 3; ++a) outside[a] = std::max(std::fabs(local[a]) - half[a], btScalar(0));
                distance = outside.length();
                break;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto& capsule = static_cast<const btCapsuleShape&>(s);
                const int axis = capsule.getUpAxis();
                btVector3 onSegment(0, 0, 0);
                // The nearest point of the core segment turns the capsule into a sphere test. For
                // half height 1, radius 0.5 and a centre 2 up the axis, the point lies at 1 and
                // the distance is 1 - 0.5 = 0.5.
                onSegment[axis] = btClamped(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
                distance = std::max((local - onSegment).length() - capsule.getRadius(), btScalar(0));
                break;
            }
            default: {
                if (!probe) {
                    sphere = std::make_unique<btSphereShape>(r);
                    probe = std::make_unique<btCollisionObject>();
                    probe->setCollisionShape(sphere.get());
                    probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
                }
                struct Touching : btCollisionWorld::ContactResultCallback {
                    bool any = false;
                    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                             const btCollisionObjectWrapper*, int, int) override {
                        // Bullet can also report points that still have a gap between the
                        // surfaces; only a distance of zero or less counts as touching.
                        any = any || cp.getDistance() <= 0;
                        return 0;
                    }
                } touching;
                impl_->world->contactPairTest(probe.get(), object, touching);
                // No true distance is known here, so 0 or 2 * r makes the shared comparison below
                // accept or reject.
                distance = touching.any ? 0 : 2 * r;
                break;
            }
            }
            if (distance <= r) found.push_back(child);
        }
    }

    // Ordering by serial makes the result independent of the broadphase's traversal and puts equal
    // pointers side by side, which unique needs.
    std::sort(found.begin(), found.end(),
              [](const Collider::Impl* a, const Collider::Impl* b) { return a->serial < b->serial; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (Collider::Impl* hit : found) {
        Collider& col = *hit->owner;
        if (!col.isActiveAndEnabled() || col.gameObject().destroyRequested()) continue;
        if (!includeTriggers && col.isTrigger()) continue;
        const int layer = col.gameObject().layer();
        // The range check comes first because shifting a 32-bit mask by a negative count or by 32
        // and more is undefined. A mask of 5 lets layers 0 and 2 through.
        if (layer < 0 || layer > 31 || !((layerMask >> layer) & 1u)) continue;
        out.push_back(&col);
    }
    return out;
}

// Writes hit only when it returns true; on each false return the caller's old contents stay.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, bool includeTriggers) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Error("PhysicsWorld: refused a ray cast with non-finite input");
        return false;
    }
    const Vec3 dir = Normalized(direction);
    if (dir == Vec3(0) || maxDistance <= 0) return false;
    impl_->Sync();
    // An infinite maxDistance is allowed, and this cap gives the ray a finite end point.
    const float length = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    struct Callback : btCollisionWorld::RayResultCallback {
        std::uint32_t mask;
        bool triggers;
        Collider::Impl* collider = nullptr;
        btVector3 normal{0, 0, 0};
        // Replaces Bullet's own group and mask test. It drops whole trigger objects early; layers
        // wait until the child collider is known.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const CollisionRecord* r = RecordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return r && (triggers || !r->trigger);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            CollisionRecord* rec = RecordOf(r.m_collisionObject);
            // For a convex child of a compound, Bullet puts the child's index in m_triangleIndex;
            // a bare convex shape comes without shape info, hence -1.
            Collider::Impl* c =
                rec ? rec->ChildAt(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1) : nullptr;
            // Returning the fraction unchanged leaves the search open, so colliders farther along
            // the ray can still be hit.
            if (!c) return m_closestHitFraction;
            const int layer = c->owner->gameObject().layer();
            if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) return m_closestHitFraction;
            if (!triggers && c->owner->isTrigger()) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            collider = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } callback;
    callback.mask = layerMask;
    callback.triggers = includeTriggers;
    impl_->world->rayTest(from, to, callback);
    if (!callback.collider) return false;

    Collider& col = *callback.collider->owner;
    hit.collider = &col;
    // A collider with an object of its own has no body set here, so its attached rigidbody,
    // possibly null, is reported instead.
    hit.rigidbody = callback.collider->body ? callback.collider->body : col.attachedRigidbody();
    // The fraction refers to the capped length, not maxDistance: 0.25 of a 100 unit ray is 25.
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = Normalized(FromBt(callback.normal));
    hit.transform = &col.transform();
    return true;
}

} // namespace engine
