// Which pairs may touch: the broadphase's pair filter, the compounds' child-pair filter, layers and
// ignored pairs; and the material of a contact (the averages of its two colliders').
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

// Per child pair of a compound: layers and ignored pairs.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<Collider::Impl*>(s0->getUserPointer());
    auto* c1 = static_cast<Collider::Impl*>(s1->getUserPointer());
    if (!c0 || !c1 || !c0->world) return true;
    return c0->world->CollidersMayTouch(*c0, *c1);
}

// Body-level pair filter: no static pairs, nothing within one body, solid pairs need a dynamic body.
// It is offered every pair of bounds that meet when a moving body's bounds are refreshed, so it
// reads the two records only.
struct PairFilter : btOverlapFilterCallback {
    const PhysicsWorld::Impl* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const CollisionRecord* r0 = RecordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const CollisionRecord* r1 = RecordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!r0 || !r1) return true;
        if (!r0->body && !r1->body) return false;
        if (r0->body && r0->body == r1->body) return false;
        if (!r0->trigger && !r1->trigger && !r0->dynamic && !r1->dynamic) return false;
        // Two bodies a joint keeps from colliding (both sides ask, as Bullet's narrowphase does).
        if (r0->body && r1->body) {
            const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
            if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return false;
        }
        // Two bare shapes (continuous bodies) meet no child-pair callback: filter them here.
        if (!r0->only || !r1->only) return true;
        if (!world->LayersMayTouch(r0->layer, r1->layer)) return false;
        return !(r0->ignores && r1->ignores && world->IsIgnored(r0->only->serial, r1->only->serial));
    }
};

// Materials. Every collision object asks for this per contact point; the wrappers name the child
// shape that touched (or, for a triangle of a mesh, a parent of it), and through it the collider.
const Collider* ColliderOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent)
        if (auto* c = static_cast<const Collider::Impl*>(w->getCollisionShape()->getUserPointer())) return c->owner;
    return nullptr;
}

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const Collider* c0 = ColliderOf(w0);
    const Collider* c1 = ColliderOf(w1);
    const float f0 = c0 ? c0->friction() : w0->getCollisionObject()->getFriction();
    const float f1 = c1 ? c1->friction() : w1->getCollisionObject()->getFriction();
    const float b0 = c0 ? c0->bounciness() : w0->getCollisionObject()->getRestitution();
    const float b1 = c1 ? c1->bounciness() : w1->getCollisionObject()->getRestitution();
    cp.m_combinedFriction = 0.5f * (f0 + f1);
    cp.m_combinedRestitution = 0.5f * (b0 + b1);
    cp.m_combinedRollingFriction = 0.5f * ((c0 ? c0->rollingFriction() : 0) + (c1 ? c1->rollingFriction() : 0));
    cp.m_combinedSpinningFriction = 0;
    return true;
}

} // namespace

std::unique_ptr<btOverlapFilterCallback> MakePairFilter(const PhysicsWorld::Impl& world) {
    auto filter = std::make_unique<PairFilter>();
    filter->world = &world;
    return filter;
}

void InstallContactCallbacks() {
    gContactAddedCallback = &CombineMaterials;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundChildShapePairCallback = &ChildPairAllowed;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    const auto key = std::minmax(a.impl()->serial, b.impl()->serial);
    if (!ignore) {
        // Two colliders at rest inside each other push apart again.
        if (impl_->ignoredPairs.erase(key)) {
            for (Collider* c : {&a, &b}) {
                --c->impl()->ignoredPairs;
                impl_->RefreshRecordsOf(*c->impl());
            }
            impl_->WakeAround(*a.impl());
            impl_->WakeAround(*b.impl());
        }
        return;
    }
    if (impl_->ignoredPairs.insert(key).second)
        for (Collider* c : {&a, &b}) {
            ++c->impl()->ignoredPairs;
            impl_->RefreshRecordsOf(*c->impl());
        }
    // Contacts already found between the two would otherwise linger in their manifolds.
    btDispatcher& d = *impl_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const CollisionRecord* r0 = RecordOf(m->getBody0());
        const CollisionRecord* r1 = RecordOf(m->getBody1());
        if (!r0 || !r1) continue;
        auto has = [](const CollisionRecord* r, Collider& c) {
            return std::find(r->children.begin(), r->children.end(), c.impl()) != r->children.end();
        };
        if ((has(r0, a) && has(r1, b)) || (has(r0, b) && has(r1, a))) m->clearManifold();
    }
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    return impl_->IsIgnored(a.impl()->serial, b.impl()->serial);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Log::Error("PhysicsWorld: layers are 0..31, got " + std::to_string(layerA) + " and " + std::to_string(layerB));
        return;
    }
    auto set = [&](int a, int b) {
        if (ignore) impl_->layerMasks[a] &= ~(1u << b);
        else impl_->layerMasks[a] |= 1u << b;
    };
    set(layerA, layerB);
    set(layerB, layerA);
    impl_->WakeAll();
}

bool PhysicsWorld::Impl::IsIgnored(std::uint64_t a, std::uint64_t b) const {
    return !ignoredPairs.empty() && ignoredPairs.count(std::minmax(a, b)) != 0;
}

bool PhysicsWorld::Impl::CollidersMayTouch(const Collider::Impl& a, const Collider::Impl& b) const {
    if (!LayersMayTouch(a.owner->gameObject().layer(), b.owner->gameObject().layer())) return false;
    return !(a.ignoredPairs && b.ignoredPairs && IsIgnored(a.serial, b.serial));
}

void CollisionRecord::Refresh(const btCollisionObject& object) {
    dynamic = body && !body->isKinematic();
    only = children.size() == 1 && !object.getCollisionShape()->isCompound() ? children[0] : nullptr;
    layer = only ? only->owner->gameObject().layer() : -1;
    ignores = only && only->ignoredPairs > 0;
}

void PhysicsWorld::Impl::RefreshRecordsOf(Collider::Impl& c) {
    if (c.body && c.body->impl()->inWorld) c.body->impl()->record.Refresh(*c.body->impl()->rb);
    if (c.object) c.record.Refresh(*c.object);
}

} // namespace engine
