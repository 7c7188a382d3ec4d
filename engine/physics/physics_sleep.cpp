// Waking: a sleeping body wakes with everything jointed to or touching it, before the step hands
// out gravity and forces.
#include <vector>

#include "engine/physics/joint_constraint.h"

namespace engine {

// Wakes sleeping bodies by activating them in Bullet and spreading from each to its neighbours.
// Wake does the spreading, over joints in the world and contact manifolds; WakeTouching and
// WakeInBox gather starting bodies and pass them to it, and WakeAround chooses the body or the box
// for a collider. Callers that remove an object use WakeTouching first, because its manifolds go
// with it.
void PhysicsWorld::Impl::Wake(btRigidBody& rb) {
    if (rb.isStaticObject()) return;
    if (rb.isKinematicObject()) {
        // Without the forcing argument Bullet ignores activate on a kinematic body.
        rb.activate(true);
        return;
    }
    if (rb.getActivationState() != ISLAND_SLEEPING) {
        rb.activate(true);
        return;
    }
    // Bullet would wake the rest of the island during the coming step, after gravity and forces
    // were already given out to awake bodies only: wake the jointed and touching bodies now.
    std::vector<btRigidBody*> open{&rb};
    rb.activate(true);
    // The activation state doubles as the visited mark: a woken body is refused next time, so
    // loops of joints or contacts end. Static and kinematic bodies stop the spread, so a shared
    // floor does not link separate piles.
    auto visit = [&](const btCollisionObject* o) {
        btRigidBody* other = o ? const_cast<btRigidBody*>(btRigidBody::upcast(o)) : nullptr;
        if (!other || other->isStaticOrKinematicObject() || other->getActivationState() != ISLAND_SLEEPING) return;
        other->activate(true);
        open.push_back(other);
    };
    while (!open.empty()) {
        btRigidBody* current = open.back();
        open.pop_back();
        for (ConfigurableJoint::Impl* j : joints) {
            if (!j->inWorld) continue;
            if (j->rbA == current && j->rbB) visit(j->rbB);
            else if (j->rbB == current) visit(j->rbA);
        }
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            // A manifold can outlive its contact points while the bounds still overlap.
            if (m->getNumContacts() == 0) continue;
            if (m->getBody0() == current) visit(m->getBody1());
            else if (m->getBody1() == current) visit(m->getBody0());
        }
    }
}

void PhysicsWorld::Impl::WakeAll() {
    for (Rigidbody::Impl* b : bodies)
        if (b->inWorld) b->rb->activate(true);
}

// Unlike the spread in Wake, this accepts manifolds without contact points too.
void PhysicsWorld::Impl::WakeTouching(const btCollisionObject& object) {
    std::vector<btRigidBody*> neighbours;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object   ? m->getBody1()
                                         : m->getBody1() == &object ? m->getBody0()
                                                                    : nullptr;
        if (!other) continue;
        if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(other))) neighbours.push_back(rb);
    }
    for (btRigidBody* rb : neighbours) Wake(*rb);
}

void PhysicsWorld::Impl::WakeInBox(const btVector3& lo, const btVector3& hi) {
    struct Collect : btBroadphaseAabbCallback {
        std::vector<btRigidBody*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (rb && !rb->isStaticOrKinematicObject() && rb->getActivationState() == ISLAND_SLEEPING)
                found.push_back(rb);
            return true;
        }
    } collect;
    broadphase->aabbTest(lo, hi, collect);
    // A body already woken by an earlier pass of this loop takes Wake's short path.
    for (btRigidBody* rb : collect.found) Wake(*rb);
}

// PrepareBodies calls this before and after moving a solid collider, so both the place it leaves
// and the place it enters are covered.
void PhysicsWorld::Impl::WakeAround(Collider::Impl& c) {
    if (c.body) return c.body->impl()->Wake();
    if (!c.inWorld || !c.object) return;
    btVector3 lo, hi;
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    // The margin reaches bodies that rest with a small gap.
    const btVector3 margin(kContactOffset, kContactOffset, kContactOffset);
    WakeInBox(lo - margin, hi + margin);
}

} // namespace engine
