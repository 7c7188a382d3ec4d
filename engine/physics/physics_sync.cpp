// Keeping Bullet's world in line with the components: membership, shapes, compounds and joints.
#include <algorithm>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/physics/joint_constraint.h"

namespace engine {

namespace {

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

} // namespace

void PhysicsWorld::Impl::RemoveBodyFromWorld(Rigidbody::Impl& b) {
    if (!b.inWorld) return;
    // What rests on the body or hangs from it must not stay asleep in the air.
    WakeTouching(*b.rb);
    for (ConfigurableJoint::Impl* j : joints)
        if (j->inWorld && (j->rbA == b.rb.get() || j->rbB == b.rb.get())) {
            RemoveConstraint(*j);
            j->inWorld = false;
        }
    world->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::AddBodyToWorld(Rigidbody::Impl& b) {
    btRigidBody& rb = *b.rb;
    const bool kinematic = b.owner->isKinematic();
    int flags = (rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) |
                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    b.ApplyMassProperties();
    const btTransform frame = b.FrameFromTransform();
    rb.setCenterOfMassTransform(frame);
    b.motion.pose = frame;
    if (kinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    b.record.Refresh(rb);
    world->addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
    b.ApplyGravityFlag();
    b.lastFinite = frame;
    b.lastPosition = b.owner->transform().position();
    b.lastRotation = b.owner->transform().rotation();
    b.hasLastPose = true;
    b.seenVersion = Transform::latestVersion();
    b.lastWritten = frame;
    b.inWorld = true;
}

void PhysicsWorld::Impl::RebuildBody(Rigidbody::Impl& b, std::vector<Collider::Impl*> kids) {
    RemoveBodyFromWorld(b);
    b.children = std::move(kids);
    b.record.children = b.children;
    b.record.body = b.owner;
    b.record.trigger = false;
    for (Collider::Impl* c : b.children) c->body = b.owner;

    btRigidBody& rb = *b.rb;
    if (b.children.empty()) {
        rb.setCollisionShape(&b.empty);
        b.compound.reset();
        b.inertiaPerMass = btVector3(0.1f, 0.1f, 0.1f);
        b.smallestExtent = 0.1f;
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        const btTransform inverseFrame = b.FrameFromTransform().inverse();
        float totalVolume = 0;
        for (Collider::Impl* c : b.children) totalVolume += ShapeVolume(*c->shape);
        btVector3 inertia(0, 0, 0);
        float smallest = 1e30f;
        for (Collider::Impl* c : b.children) {
            const btTransform local = inverseFrame * ColliderWorldFrame(*c->owner);
            compound->addChildShape(local, c->shape.get());
            const float share = totalVolume > 0 ? ShapeVolume(*c->shape) / totalVolume : 1.0f / b.children.size();
            // The child's inertia turned into the body frame (diagonal kept), then moved by the offset.
            const btMatrix3x3& R = local.getBasis();
            const btVector3 own = UnitInertia(*c->shape) * share;
            const btVector3 d = local.getOrigin();
            for (int k = 0; k < 3; ++k) {
                btScalar turned = 0;
                for (int m = 0; m < 3; ++m) turned += R[k][m] * R[k][m] * own[m];
                inertia[k] += turned + share * (d.length2() - d[k] * d[k]);
            }
            btVector3 lo, hi;
            c->shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            smallest = std::min({smallest, half.x(), half.y(), half.z()});
        }
        // A body of one centred convex shape uses it bare: Bullet sweeps only convex shapes, and
        // every pair of compounds goes through the slower compound algorithms. Boxes stay in
        // their compound unless swept: two bare boxes meet in Bullet's box-box algorithm, whose
        // resting contacts never settle (a limp figure of boxes does not come to rest).
        const btCollisionShape& only = *b.children[0]->shape;
        const bool continuous = b.owner->collisionDetectionMode() == CollisionDetectionMode::Continuous;
        const bool bare =
            b.children.size() == 1 && only.isConvex() && (continuous || only.getShapeType() != BOX_SHAPE_PROXYTYPE) &&
            compound->getChildTransform(0).getOrigin().length2() < 1e-10f &&
            compound->getChildTransform(0).getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-4f;
        rb.setCollisionShape(bare ? b.children[0]->shape.get() : compound.get());
        b.compound = std::move(compound);
        b.inertiaPerMass = inertia.absolute() + btVector3(1e-6f, 1e-6f, 1e-6f);
        b.smallestExtent = std::max(smallest, 0.001f);
    }
    if (b.owner->collisionDetectionMode() == CollisionDetectionMode::Continuous) {
        rb.setCcdMotionThreshold(b.smallestExtent * 0.5f);
        rb.setCcdSweptSphereRadius(b.smallestExtent * 0.8f);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
    b.dirty = false;
    AddBodyToWorld(b);
}

void PhysicsWorld::Impl::SyncColliderObject(Collider::Impl& c, bool standalone) {
    if (!standalone) {
        if (c.inWorld) {
            WakeTouching(*c.object);
            world->removeCollisionObject(c.object.get());
        }
        c.inWorld = false;
        return;
    }
    Rigidbody* body = c.owner->attachedRigidbody();
    const bool trigger = c.owner->isTrigger();
    if (!c.object || c.record.body != body || c.record.trigger != trigger ||
        c.object->getCollisionShape() != c.shape.get()) {
        if (c.inWorld) {
            WakeTouching(*c.object);
            world->removeCollisionObject(c.object.get());
        }
        c.inWorld = false;
        // The object sits at the collider's own frame, so it carries the shape bare.
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setUserPointer(&c.record);
        c.object->setFriction(0.6f);
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                    (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        c.record.children = {&c};
        c.record.body = body;
        c.record.trigger = trigger;
    }
    if (!c.inWorld) {
        c.lastPose = ColliderWorldFrame(*c.owner);
        c.object->setWorldTransform(c.lastPose);
        c.record.Refresh(*c.object);
        world->addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // A solid collider of its own never moves by itself: asleep, it leaves sleeping bodies
        // resting on it out of the narrowphase (Bullet tests a pair while either side is active).
        // Triggers stay awake, to keep reporting what stays inside.
        if (!trigger && !body) c.object->setActivationState(ISLAND_SLEEPING);
        c.inWorld = true;
        WakeAround(c);
    }
}

void PhysicsWorld::Impl::Sync() {
    if (!topologyDirty) return;
    topologyDirty = false;

    std::vector<std::unique_ptr<btCollisionShape>> oldShapes; // freed once nothing refers to them
    std::vector<std::unique_ptr<btTriangleMesh>> oldMeshes;
    std::unordered_map<Rigidbody::Impl*, std::vector<Collider::Impl*>> wantedChildren;
    std::vector<Rigidbody::Impl*> reshaped;

    for (Collider::Impl* c : colliders) {
        Collider& col = *c->owner;
        const bool active = c->wanted && col.isActiveAndEnabled();
        if (c->dirty && active) {
            oldShapes.push_back(std::move(c->shape));
            oldMeshes.push_back(std::move(c->mesh));
            c->shape = BuildColliderShape(col, c->mesh);
            if (c->shape) c->shape->setUserPointer(c);
            c->dirty = false;
            if (c->body) reshaped.push_back(c->body->impl());
        }
        Rigidbody* body = active ? col.attachedRigidbody() : nullptr;
        Rigidbody::Impl* bi = body && body->impl()->world == this && body->impl()->wanted ? body->impl() : nullptr;
        const bool usable = active && c->shape;
        if (usable && bi && !col.isTrigger()) wantedChildren[bi].push_back(c);
        SyncColliderObject(*c, usable && (col.isTrigger() || !bi));
        if (!(usable && bi && !col.isTrigger())) c->body = nullptr;
    }
    ownObjects.clear();
    for (Collider::Impl* c : colliders)
        if (c->inWorld) ownObjects.push_back(c);

    for (Rigidbody::Impl* b : bodies) {
        if (!b->wanted) {
            RemoveBodyFromWorld(*b);
            continue;
        }
        auto it = wantedChildren.find(b);
        std::vector<Collider::Impl*> kids = it == wantedChildren.end() ? std::vector<Collider::Impl*>{} : it->second;
        const bool reshape = std::find(reshaped.begin(), reshaped.end(), b) != reshaped.end();
        if (b->dirty || reshape || kids != b->children || !b->rb->getCollisionShape()) RebuildBody(*b, std::move(kids));
        else if (!b->inWorld) AddBodyToWorld(*b);
    }

    writeOrder.clear();
    for (Rigidbody::Impl* b : bodies) {
        if (!b->inWorld) continue;
        b->depth = Depth(b->owner->transform());
        writeOrder.push_back(b);
    }
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const Rigidbody::Impl* a, const Rigidbody::Impl* b) { return a->depth < b->depth; });

    for (ConfigurableJoint::Impl* j : joints) {
        if (j->rebuild && j->constraint) {
            if (j->inWorld) RemoveConstraint(*j);
            j->inWorld = false;
            j->constraint.reset();
            j->orphaned = false;
        }
        if (!j->wanted && j->inWorld) {
            RemoveConstraint(*j);
            j->inWorld = false;
        }
    }
    SyncJoints();
    RefreshRecords();
}

void PhysicsWorld::Impl::RefreshRecords() {
    for (Rigidbody::Impl* b : writeOrder) b->record.Refresh(*b->rb);
    for (Collider::Impl* c : ownObjects) c->record.Refresh(*c->object);
    seenLayerChanges = GameObject::layerChanges();
}

void PhysicsWorld::Impl::RemoveConstraint(ConfigurableJoint::Impl& j) {
    Wake(*j.rbA);
    if (j.rbB) Wake(*j.rbB);
    world->removeConstraint(j.constraint.get());
    // The joint may have kept the two apart (see SyncJoints): if their bounds meet, their pair
    // comes back now rather than when one of them next moves out of its bounds.
    btBroadphaseProxy* a = j.rbA->getBroadphaseHandle();
    btBroadphaseProxy* b = j.rbB ? j.rbB->getBroadphaseHandle() : nullptr;
    if (a && b && TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax))
        world->getPairCache()->addOverlappingPair(a, b);
}

void PhysicsWorld::Impl::SyncJoints() {
    for (ConfigurableJoint::Impl* j : joints) {
        if (!j->wanted || j->inWorld || !j->owner->isActiveAndEnabled()) continue;
        if (!j->constraint && (j->orphaned || !j->CreateConstraint())) continue;
        const bool aIn = j->rbA->isInWorld();
        const bool bIn = !j->rbB || j->rbB->isInWorld();
        if (!aIn || !bIn) continue;
        world->addConstraint(j->constraint.get(), !j->owner->enableCollision);
        // Bodies the joint keeps from colliding leave the broadphase's list of pairs (the pair
        // filter keeps them out), so the narrowphase does not turn them away every step.
        if (!j->owner->enableCollision && j->rbB && j->rbA->getBroadphaseHandle() && j->rbB->getBroadphaseHandle())
            world->getPairCache()->removeOverlappingPair(j->rbA->getBroadphaseHandle(), j->rbB->getBroadphaseHandle(),
                                                         dispatcher.get());
        j->inWorld = true;
        Wake(*j->rbA);
        if (j->rbB) Wake(*j->rbB);
    }
}

} // namespace engine
