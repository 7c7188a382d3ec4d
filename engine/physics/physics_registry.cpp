// Components joining and leaving a world: bodies, colliders and joints register when they come to
// a scene and take their Bullet objects out when they go.
#include <algorithm>

#include "engine/physics/joint_constraint.h"

namespace engine {

void PhysicsWorld::Impl::Register(Rigidbody::Impl& b) {
    b.world = this;
    bodies.push_back(&b);
    b.dirty = true;
    b.ApplyGravityFlag();
    topologyDirty = true;
}

void PhysicsWorld::Impl::Register(Collider::Impl& c) {
    c.world = this;
    colliders.push_back(&c);
    topologyDirty = true;
}

void PhysicsWorld::Impl::Register(ConfigurableJoint::Impl& j) {
    j.world = this;
    joints.push_back(&j);
    topologyDirty = true;
}

void PhysicsWorld::Impl::Unregister(Rigidbody::Impl& b) {
    for (ConfigurableJoint::Impl* j : joints) {
        if (!j->constraint || (j->rbA != b.rb.get() && j->rbB != b.rb.get())) continue;
        if (j->inWorld) RemoveConstraint(*j); // the other side hangs free now
        j->inWorld = false;
        j->constraint.reset();
        j->orphaned = true;
    }
    RemoveBodyFromWorld(b);
    for (Collider::Impl* c : b.children) c->body = nullptr;
    b.children.clear();
    b.record.children.clear();
    b.record.Refresh(*b.rb);
    Erase(bodies, &b);
    Erase(writeOrder, &b);
    b.world = nullptr;
    topologyDirty = true;
}

void PhysicsWorld::Impl::Unregister(Collider::Impl& c) {
    if (c.inWorld) {
        WakeTouching(*c.object);
        world->removeCollisionObject(c.object.get());
    }
    c.inWorld = false;
    if (c.body) {
        // The body's compound still holds this shape: take the body out until it is rebuilt.
        Rigidbody::Impl& b = *c.body->impl();
        RemoveBodyFromWorld(b);
        Erase(b.children, &c);
        b.record.children = b.children;
        b.record.Refresh(*b.rb);
        b.dirty = true;
        c.body = nullptr;
    }
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&c](const PairState& p) { return p.a == &c || p.b == &c; }),
                pairs.end());
    Erase(colliders, &c);
    Erase(ownObjects, &c);
    c.world = nullptr;
    topologyDirty = true;
}

void PhysicsWorld::Impl::Unregister(ConfigurableJoint::Impl& j) {
    if (j.inWorld) RemoveConstraint(j);
    j.inWorld = false;
    j.constraint.reset();
    Erase(joints, &j);
    j.world = nullptr;
}

} // namespace engine
