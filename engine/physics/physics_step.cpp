// One step: poses and forces in, Bullet's step, poses out, then the notifications.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/joint_constraint.h"

namespace engine {

void PhysicsWorld::Impl::PrepareBodies(float dt) {
    kinematicBodies.clear();
    sweptBodies = 0;
    for (Rigidbody::Impl* b : writeOrder) {
        Rigidbody& body = *b->owner;
        btRigidBody& rb = *b->rb;
        if (rb.isKinematicObject()) kinematicBodies.push_back(&rb);
        if (rb.getCcdSquareMotionThreshold() != 0) ++sweptBodies;
        // Nothing wrote the transform or a parent of it since it was last read: its pose is the
        // one the body already has.
        const bool touched = body.transform().poseVersion() > b->seenVersion;
        if (body.isKinematic()) {
            if (!touched) continue;
            b->seenVersion = Transform::latestVersion();
            const btTransform frame = b->FrameFromTransform();
            if (!IsFinite(frame)) continue;
            // A resting kinematic body starts again when it is moved (Bullet moves awake ones only).
            if (!SameRotation(frame, b->motion.pose)) rb.activate(true);
            b->motion.pose = frame;
            continue;
        }
        // Game code moved the transform since the last write-back: the body goes there.
        if (touched) {
            const Transform& t = body.transform();
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            if (p != b->lastPosition || q != b->lastRotation) {
                if (IsFinite(p) && IsFinite(q)) {
                    rb.setCenterOfMassTransform(b->FrameFromTransform());
                    b->lastPosition = p;
                    b->lastRotation = q;
                    b->lastWritten = rb.getWorldTransform();
                    Wake(rb);
                } else {
                    Log::Error("Rigidbody '" + body.name() + "': refused a non-finite pose of its transform");
                    body.transform().SetPositionAndRotation(b->lastPosition, b->lastRotation);
                }
            }
            b->seenVersion = Transform::latestVersion();
        }
        b->velocityBeforeStep = rb.getLinearVelocity();
        const Vec3 f = body.constantForce();
        if (f != Vec3(0)) rb.applyCentralForce(ToBt(f));
    }
    for (Collider::Impl* c : ownObjects) {
        const btTransform pose = ColliderWorldFrame(*c->owner);
        if (SameRotation(pose, c->lastPose) || !IsFinite(pose)) continue;
        c->lastPose = pose;
        // A solid collider moving away from under a sleeping body (or into one) wakes it.
        const bool solid = !c->owner->isTrigger();
        if (solid) WakeAround(*c);
        c->object->setWorldTransform(pose);
        world->updateSingleAabb(c->object.get());
        if (solid) WakeAround(*c);
    }
    const float erp = world->getSolverInfo().m_erp;
    for (ConfigurableJoint::Impl* j : joints) {
        if (!j->inWorld || !j->CopySettings(dt, erp)) continue;
        Wake(*j->rbA);
        if (j->rbB) Wake(*j->rbB);
    }
}

void PhysicsWorld::Impl::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (GameObject::layerChanges() != seenLayerChanges) RefreshRecords();
    Sync();
    SyncJoints();
    PrepareBodies(dt);
    world->stepSimulation(dt, 0, dt);
    WriteBack();
    if (hashSteps) FoldStepHash();
    Notify();
}

void PhysicsWorld::Impl::WriteBack() {
    for (Rigidbody::Impl* b : writeOrder) {
        Rigidbody& body = *b->owner;
        btRigidBody& rb = *b->rb;
        rb.clearForces();
        if (body.isKinematic()) continue;
        if (IsFinite(rb.getWorldTransform()) && IsFinite(rb.getLinearVelocity()) && IsFinite(rb.getAngularVelocity())) {
            b->lastFinite = rb.getWorldTransform();
        } else {
            Log::Error("Rigidbody '" + body.name() + "': its state became non-finite; reset to its last finite pose");
            rb.setCenterOfMassTransform(b->lastFinite);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        }
        const btTransform& frame = rb.getWorldTransform();
        // A body the step left where it was (asleep, or at rest) keeps its transform, unless
        // something above it moved (a parent written just before, or game code).
        if (SameRotation(frame, b->lastWritten) && body.transform().poseVersion() <= b->seenVersion) continue;
        const Quat q = FromBt(frame.getRotation());
        const Vec3 p = FromBt(frame.getOrigin()) - q * (body.transform().lossyScale() * body.centerOfMass());
        body.transform().SetPositionAndRotation(p, q);
        b->lastWritten = frame;
        // Bodies go parents first, so no write after this one moves this body: its pose is read
        // back now, and its stamp stays ahead of every later write that could touch it.
        b->lastPosition = body.transform().position();
        b->lastRotation = body.transform().rotation();
        b->seenVersion = Transform::latestVersion();
    }
}

} // namespace engine
