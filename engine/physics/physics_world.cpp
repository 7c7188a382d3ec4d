// PhysicsWorld: Bullet's discrete dynamics world kept in step with the scene's components. This file
// holds the world's own settings and its set-up; the rest lives one concept per file:
//   dynamics_world.cpp     the Bullet world subclass (sleep, drag, integration, the island solve)
//   physics_filter.cpp     which pairs may touch (layers, ignored pairs, joints), and materials
//   physics_queries.cpp    overlap and ray queries
//   physics_registry.cpp   components joining and leaving the world
//   physics_sync.cpp       Bullet's objects, shapes and joints brought in line with the components
//   physics_sleep.cpp      waking sleeping bodies
//   physics_step.cpp       one step: poses in, Bullet's step, poses out
//   physics_notify.cpp     trigger and collision notifications: collect, diff, deliver
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/joint_constraint.h"

namespace engine {

namespace {

constexpr int kSolverIterations = 10;

} // namespace

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (auto* w = scene.GetSystem<PhysicsWorld>()) return *w;
    return *scene.AddOwnedSystem<PhysicsWorld>(scene);
}

PhysicsWorld* PhysicsWorld::Current() {
    Scene* s = Scene::Current();
    return s ? &Of(*s) : nullptr;
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(*this, scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(Scene&, float dt) { Step(dt); }
void PhysicsWorld::Step(float dt) { impl_->Step(dt); }

float PhysicsWorld::sleepDelay() const { return impl_->sleepDelay; }

void PhysicsWorld::SetSleepDelay(float seconds) {
    if (std::isnan(seconds)) return;
    impl_->sleepDelay = seconds;
    if (!(seconds > 0)) impl_->WakeAll();
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!IsFinite(g)) return Log::Error("PhysicsWorld: refused a non-finite gravity");
    impl_->world->setGravity(ToBt(g));
    for (Rigidbody::Impl* b : impl_->bodies) b->ApplyGravityFlag();
    impl_->WakeAll();
}

std::vector<int> PhysicsWorld::IslandSizes() const {
    std::vector<int> tags;
    for (const Rigidbody::Impl* b : impl_->writeOrder)
        if (b->rb->isActive() && b->rb->getIslandTag() >= 0) tags.push_back(b->rb->getIslandTag());
    std::sort(tags.begin(), tags.end());
    std::vector<int> sizes;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (i == 0 || tags[i] != tags[i - 1]) sizes.push_back(0);
        ++sizes.back();
    }
    return sizes;
}

std::uint64_t PhysicsWorld::splitSteps() const { return impl_->splitSteps; }

int PhysicsWorld::IslandOf(const Rigidbody& body) const {
    const Rigidbody::Impl* b = body.impl();
    if (!b || b->world != impl_.get() || !b->inWorld || !b->rb) return -1;
    if (!b->rb->isActive() || b->rb->isStaticOrKinematicObject()) return -1;
    return b->rb->getIslandTag();
}

// ---------------------------------------------------------------------------------------------
// Impl: set-up

PhysicsWorld::Impl::Impl(PhysicsWorld& o, Scene& s) : owner(&o), scene(&s) {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = MakeContactDispatcher(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = MakeDynamicsWorld(*this, dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    // Bounds are refreshed for moving bodies only: a sleeping body and a resting static collider
    // keep theirs, and a static collider that is moved refreshes its own (PrepareBodies).
    world->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world->getSolverInfo();
    info.m_numIterations = kSolverIterations;
    info.m_splitImpulse = 1;
    // Friction on two fixed directions per contact point. With Bullet's default single direction
    // along the sliding velocity, a body at rest slides in noise: the direction turns from step to
    // step and the warm-started friction impulse of the last step pushes along the new one, so
    // resting bodies creep and pop (a lying ragdoll never stops) and nothing holds them sideways.
    info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    filter = MakePairFilter(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    InstallContactCallbacks();
    std::fill(std::begin(layerMasks), std::end(layerMasks), 0xFFFFFFFFu);
}

PhysicsWorld::Impl::~Impl() {
    for (ConfigurableJoint::Impl* j : joints) {
        if (j->inWorld) world->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->inWorld = false;
        j->world = nullptr;
    }
    for (Collider::Impl* c : colliders) {
        if (c->inWorld) world->removeCollisionObject(c->object.get());
        c->inWorld = false;
        c->world = nullptr;
    }
    for (Rigidbody::Impl* b : bodies) {
        RemoveBodyFromWorld(*b);
        b->world = nullptr;
    }
}

} // namespace engine
