// PhysicsWorld: Bullet's discrete dynamics world kept in step with the scene's components.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/joint_constraint.h"

namespace engine {

namespace {

// A contact closer than this counts as touching (Bullet keeps points up to its breaking threshold).
constexpr float kContactOffset = 0.01f;
constexpr int kSolverIterations = 10;

CollisionRecord* RecordOf(const btCollisionObject* o) { return o ? static_cast<CollisionRecord*>(o->getUserPointer()) : nullptr; }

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

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) {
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

bool SameRotation(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] && a.getBasis()[1] == b.getBasis()[1] &&
           a.getBasis()[2] == b.getBasis()[2];
}

bool IsFinite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool IsFinite(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return IsFinite(t.getOrigin()) && IsFinite(m[0]) && IsFinite(m[1]) && IsFinite(m[2]);
}

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

template <class T>
void Erase(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

} // namespace

// Drag and the angular-speed cap act on the solved velocities, just before Bullet integrates them.
// Bullet also caps the rotation of one step at 45 degrees; a body turning faster (only possible with
// the cap lifted) gets its exact rotation instead, so a stiff drive is integrated as solved.
class BrawloraDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    BrawloraDynamicsWorld(PhysicsWorld::Impl& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                          btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {}

protected:
    // Sleeping, in place of Bullet's pass (whose delay is one global for every world), done body by
    // body in integrateTransforms while the body is at hand (UpdateSleep).
    void updateActivationState(btScalar) override {}

    // Bullet hands each moving body's interpolated pose to its motion state here. Ours only give
    // kinematic poses to Bullet and take nothing back (the write-back reads the bodies), so the
    // pass would compute poses nobody reads.
    void synchronizeMotionStates() override {}

    // Bullet walks every object for the kinematic ones and every moving body for the swept ones;
    // the sync before the step has just met each body, so it lists both (PrepareBodies).
    void saveKinematicState(btScalar h) override {
        for (btRigidBody* rb : owner_.kinematicBodies)
            if (rb->getActivationState() != ISLAND_SLEEPING) rb->saveKinematicState(h);
    }
    // Only a body swept for continuous collision makes predictive contacts. Bullet's pass also
    // predicts every other body's pose for nothing and resets its hit fraction, which the
    // integration resets again before it is read. The swept ones go in Bullet's own order.
    void createPredictiveContacts(btScalar h) override {
        releasePredictiveContacts();
        if (owner_.sweptBodies == 0) return;
        swept_.clear();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) swept_.push_back(m_nonStaticRigidBodies[i]);
        if (!swept_.empty()) createPredictiveContactsInternal(swept_.data(), static_cast<int>(swept_.size()), h);
    }
    // Forces are cleared by the write-back, which meets every body anyway.
    void clearForces() override {}

    // Gravity goes in with the prediction below, the next pass over the same bodies (nothing
    // between the two changes which bodies are awake).
    void applyGravity() override {}

    // Bullet damps each moving body here and predicts its pose (the bounds reach over it). Our
    // bodies keep Bullet's damping at zero (their drag acts in integrateTransforms), where the
    // damping would only raise one to a power and multiply by it.
    void predictUnconstraintMotion(btScalar h) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive()) body->applyGravity();
            if (body->isStaticOrKinematicObject()) continue;
            if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0) body->applyDamping(h);
            body->predictIntegratedTransform(h, body->getInterpolationWorldTransform());
        }
    }

    void integrateTransforms(btScalar h) override {
        // Without swept bodies a body's integration reads that body alone, so it is done in the
        // same pass; a sweep meets the other bodies where they are, so with swept bodies Bullet
        // integrates them all afterwards, in its own order.
        const bool oneByOne = owner_.sweptBodies == 0 && !getApplySpeculativeContactRestitution();
        fastTurners_.clear();
        for (Rigidbody::Impl* b : owner_.writeOrder) {
            const Rigidbody& body = *b->owner;
            btRigidBody& rb = *b->rb;
            if (!body.isKinematic()) {
                btVector3 v = rb.getLinearVelocity() / (1 + h * body.drag());
                btVector3 w = rb.getAngularVelocity() / (1 + h * body.angularDrag());
                const btScalar speed = w.length();
                if (speed > body.maxAngularVelocity() && speed > 0) w *= body.maxAngularVelocity() / speed;
                rb.setLinearVelocity(v);
                rb.setAngularVelocity(w);
                if (w.length() * h > kBulletTurnLimit) fastTurners_.push_back({&rb, rb.getWorldTransform().getRotation()});
            }
            // Integration below neither reads what this changes for a moving body (it stays awake
            // or only comes to want sleep) nor changes the velocities it reads.
            UpdateSleep(*b, h);
            if (oneByOne) {
                btRigidBody* one = &rb;
                integrateTransformsInternal(&one, 1, h);
            }
        }
        if (!oneByOne) btDiscreteDynamicsWorld::integrateTransforms(h);
        for (const auto& [rb, before] : fastTurners_) {
            const btVector3 w = rb->getAngularVelocity();
            const btQuaternion turned = btQuaternion(w.normalized(), w.length() * h) * before;
            rb->setCenterOfMassTransform(btTransform(turned.normalized(), rb->getWorldTransform().getOrigin()));
        }
    }

    // Bullet's own pass looks up the joints of each island by scanning every joint of the world,
    // which grows with the square of the number of fighters (each is an island of its own, its
    // hip jointed to the world). The same pass, with the joints of each island found once.
    void solveConstraints(btContactSolverInfo& info) override {
        m_sortedConstraints.resize(m_constraints.size());
        for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
        m_sortedConstraints.quickSort(ByIsland());
        islandStart_.clear();
        islandCount_.clear();
        for (int i = 0; i < m_sortedConstraints.size(); ++i) {
            const int island = IslandOf(*m_sortedConstraints[i]);
            if (island < 0) continue;
            if (static_cast<size_t>(island) >= islandStart_.size()) {
                islandStart_.resize(static_cast<size_t>(island) + 1, -1);
                islandCount_.resize(static_cast<size_t>(island) + 1, 0);
            }
            if (islandStart_[static_cast<size_t>(island)] < 0) islandStart_[static_cast<size_t>(island)] = i;
            ++islandCount_[static_cast<size_t>(island)];
        }
        islands_.info = &info;
        islands_.owner = this;
        m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
        m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islands_);
        islands_.Flush();
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }

private:
    // A body below its thresholds for the world's delay wants to sleep; Bullet's island pass then
    // puts an island to sleep once every body in it (jointed or overlapping) wants to. Kinematic
    // bodies sleep on their own while they stand still, so that a resting one does not keep its
    // neighbours awake.
    void UpdateSleep(Rigidbody::Impl& b, btScalar h) {
        const btScalar delay = owner_.sleepDelay;
        btRigidBody& rb = *b.rb;
        const int state = rb.getActivationState();
        if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION) return;
        if (state == ISLAND_SLEEPING) {
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            return;
        }
        const Rigidbody& body = *b.owner;
        const btScalar v = body.sleepVelocity(), w = body.sleepAngularVelocity();
        const bool slow = delay > 0 && rb.getLinearVelocity().length2() < v * v && rb.getAngularVelocity().length2() < w * w;
        if (!slow) {
            rb.setDeactivationTime(0);
            rb.setActivationState(ACTIVE_TAG);
            return;
        }
        rb.setDeactivationTime(rb.getDeactivationTime() + h);
        if (rb.getDeactivationTime() < delay) return;
        rb.setActivationState(body.isKinematic() ? ISLAND_SLEEPING : WANTS_DEACTIVATION);
    }

    static int IslandOf(const btTypedConstraint& c) {
        const int a = c.getRigidBodyA().getIslandTag();
        return a >= 0 ? a : c.getRigidBodyB().getIslandTag();
    }
    struct ByIsland {
        bool operator()(const btTypedConstraint* a, const btTypedConstraint* b) const { return IslandOf(*a) < IslandOf(*b); }
    };
    // Islands are solved in batches of at least the solver's minimum batch size, as Bullet does.
    struct IslandSolver : btSimulationIslandManager::IslandCallback {
        BrawloraDynamicsWorld* owner = nullptr;
        btContactSolverInfo* info = nullptr;
        btAlignedObjectArray<btCollisionObject*> bodies;
        btAlignedObjectArray<btPersistentManifold*> manifolds;
        btAlignedObjectArray<btTypedConstraint*> constraints;

        void processIsland(btCollisionObject** islandBodies, int numBodies, btPersistentManifold** islandManifolds,
                           int numManifolds, int island) override {
            BrawloraDynamicsWorld& w = *owner;
            btTypedConstraint** all = w.m_sortedConstraints.size() ? &w.m_sortedConstraints[0] : nullptr;
            if (island < 0) {
                w.m_constraintSolver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, all,
                                                 w.m_sortedConstraints.size(), *info, w.m_debugDrawer, w.getDispatcher());
                return;
            }
            const size_t k = static_cast<size_t>(island);
            const bool known = k < w.islandStart_.size() && w.islandStart_[k] >= 0;
            btTypedConstraint** first = known ? all + w.islandStart_[k] : nullptr;
            const int count = known ? w.islandCount_[k] : 0;
            if (info->m_minimumSolverBatchSize <= 1) {
                w.m_constraintSolver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, first, count, *info,
                                                 w.m_debugDrawer, w.getDispatcher());
                return;
            }
            for (int i = 0; i < numBodies; ++i) bodies.push_back(islandBodies[i]);
            for (int i = 0; i < numManifolds; ++i) manifolds.push_back(islandManifolds[i]);
            for (int i = 0; i < count; ++i) constraints.push_back(first[i]);
            if (constraints.size() + manifolds.size() > info->m_minimumSolverBatchSize) Flush();
        }
        void Flush() {
            BrawloraDynamicsWorld& w = *owner;
            w.m_constraintSolver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(),
                                             manifolds.size() ? &manifolds[0] : nullptr, manifolds.size(),
                                             constraints.size() ? &constraints[0] : nullptr, constraints.size(), *info,
                                             w.m_debugDrawer, w.getDispatcher());
            bodies.resize(0);
            manifolds.resize(0);
            constraints.resize(0);
        }
    };

    IslandSolver islands_;
    std::vector<int> islandStart_, islandCount_;
    static constexpr btScalar kBulletTurnLimit = btScalar(0.5) * SIMD_HALF_PI * btScalar(0.999);
    PhysicsWorld::Impl& owner_;
    std::vector<std::pair<btRigidBody*, btQuaternion>> fastTurners_;
    std::vector<btRigidBody*> swept_;
};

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

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    if (!IsFinite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Error("PhysicsWorld: refused an overlap sphere with a non-finite centre or radius");
        return out;
    }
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
            const btTransform frame = compound && static_cast<int>(k) < static_cast<const btCompoundShape*>(shape)->getNumChildShapes()
                                          ? object->getWorldTransform() * static_cast<const btCompoundShape*>(shape)->getChildTransform(static_cast<int>(k))
                                          : object->getWorldTransform();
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
                for (int a = 0; a < 3; ++a) outside[a] = std::max(std::fabs(local[a]) - half[a], btScalar(0));
                distance = outside.length();
                break;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto& capsule = static_cast<const btCapsuleShape&>(s);
                const int axis = capsule.getUpAxis();
                btVector3 onSegment(0, 0, 0);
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
                        any = any || cp.getDistance() <= 0;
                        return 0;
                    }
                } touching;
                impl_->world->contactPairTest(probe.get(), object, touching);
                distance = touching.any ? 0 : 2 * r;
                break;
            }
            }
            if (distance <= r) found.push_back(child);
        }
    }

    std::sort(found.begin(), found.end(), [](const Collider::Impl* a, const Collider::Impl* b) { return a->serial < b->serial; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (Collider::Impl* c : found) {
        Collider& col = *c->owner;
        if (!col.isActiveAndEnabled() || col.gameObject().destroyRequested()) continue;
        if (!includeTriggers && col.isTrigger()) continue;
        const int layer = col.gameObject().layer();
        if (layer < 0 || layer > 31 || !((layerMask >> layer) & 1u)) continue;
        out.push_back(&col);
    }
    return out;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, bool includeTriggers) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Error("PhysicsWorld: refused a ray cast with non-finite input");
        return false;
    }
    const Vec3 dir = Normalized(direction);
    if (dir == Vec3(0) || maxDistance <= 0) return false;
    impl_->Sync();
    const float length = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    struct Callback : btCollisionWorld::RayResultCallback {
        std::uint32_t mask;
        bool triggers;
        Collider::Impl* collider = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const CollisionRecord* r = RecordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return r && (triggers || !r->trigger);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            CollisionRecord* rec = RecordOf(r.m_collisionObject);
            Collider::Impl* c = rec ? rec->ChildAt(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1) : nullptr;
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
    hit.rigidbody = callback.collider->body ? callback.collider->body : col.attachedRigidbody();
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = Normalized(FromBt(callback.normal));
    hit.transform = &col.transform();
    return true;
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

// ---------------------------------------------------------------------------------------------
// Impl: set-up and registration

PhysicsWorld::Impl::Impl(PhysicsWorld& o, Scene& s) : owner(&o), scene(&s) {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<BrawloraDynamicsWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                                    configuration.get());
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
    gContactAddedCallback = &CombineMaterials;
    auto pairFilter = std::make_unique<PairFilter>();
    pairFilter->world = this;
    filter = std::move(pairFilter);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundChildShapePairCallback = &ChildPairAllowed;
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

// ---------------------------------------------------------------------------------------------
// Impl: keeping Bullet's world in line with the components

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
    int flags = (rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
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
        const bool bare = b.children.size() == 1 && only.isConvex() && (continuous || only.getShapeType() != BOX_SHAPE_PROXYTYPE) &&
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
    if (!c.object || c.record.body != body || c.record.trigger != trigger || c.object->getCollisionShape() != c.shape.get()) {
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
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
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

// ---------------------------------------------------------------------------------------------
// Impl: waking

void PhysicsWorld::Impl::Wake(btRigidBody& rb) {
    if (rb.isStaticObject()) return;
    if (rb.isKinematicObject()) {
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

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject& object) {
    std::vector<btRigidBody*> touching;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object ? m->getBody1() : m->getBody1() == &object ? m->getBody0() : nullptr;
        if (!other) continue;
        if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(other))) touching.push_back(rb);
    }
    for (btRigidBody* rb : touching) Wake(*rb);
}

void PhysicsWorld::Impl::WakeInBox(const btVector3& lo, const btVector3& hi) {
    struct Collect : btBroadphaseAabbCallback {
        std::vector<btRigidBody*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (rb && !rb->isStaticOrKinematicObject() && rb->getActivationState() == ISLAND_SLEEPING) found.push_back(rb);
            return true;
        }
    } collect;
    broadphase->aabbTest(lo, hi, collect);
    for (btRigidBody* rb : collect.found) Wake(*rb);
}

void PhysicsWorld::Impl::WakeAround(Collider::Impl& c) {
    if (c.body) return c.body->impl()->Wake();
    if (!c.inWorld || !c.object) return;
    btVector3 lo, hi;
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    const btVector3 margin(kContactOffset, kContactOffset, kContactOffset);
    WakeInBox(lo - margin, hi + margin);
}

// ---------------------------------------------------------------------------------------------
// Impl: the step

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

// ---------------------------------------------------------------------------------------------
// Impl: notifications

namespace {

enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

struct Delivery {
    Kind kind;
    Handle<Collider> self, other;
    Collision collision;
};

// The collider's body. Right after a step the world is as Sync left it, so a collider in a
// body's compound names its body itself; others (triggers on bodies) look it up.
Rigidbody* BodyOf(const Collider::Impl& c) { return c.body ? c.body : c.owner->attachedRigidbody(); }

Vec3 BodyVelocity(const Collider::Impl& c, bool beforeStep) {
    const Rigidbody* body = BodyOf(c);
    if (!body || !body->impl()->inWorld) return Vec3(0);
    if (beforeStep && !body->isKinematic()) return FromBt(body->impl()->velocityBeforeStep);
    return body->velocity();
}

bool CanTakePart(const Collider* c) {
    return c && c->isActiveAndEnabled() && !c->destroyRequested() && !c->gameObject().destroyRequested();
}

// A pair's key: the two colliders' serials, smaller first.
std::pair<std::uint64_t, std::uint64_t> KeyOf(const Collider::Impl& a, const Collider::Impl& b) {
    return a.serial < b.serial ? std::pair(a.serial, b.serial) : std::pair(b.serial, a.serial);
}

// Whether a component of `go` may act on the notification `kind` (one not yet reached counts).
bool Listens(const GameObject& go, unsigned char kind) {
    for (const auto& c : go.components())
        if (!c->IgnoresNotification(kind)) return true;
    return false;
}

template <class F>
void DeliverTo(GameObject& go, F call) {
    std::vector<Handle<Component>> receivers;
    for (const auto& c : go.components()) receivers.emplace_back(c.get());
    for (auto& h : receivers) {
        Component* c = h.get();
        if (c && c->isActiveAndEnabled() && !c->destroyRequested() && !go.destroyRequested()) call(*c);
    }
}

} // namespace

void PhysicsWorld::Impl::Notify() {
    touchPoints.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const CollisionRecord* r0 = RecordOf(m->getBody0());
        const CollisionRecord* r1 = RecordOf(m->getBody1());
        if (!r0 || !r1) continue;
        const bool trigger = r0->trigger || r1->trigger;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            Collider::Impl* c0 = r0->ChildAt(pt.m_index0);
            Collider::Impl* c1 = r1->ChildAt(pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !CollidersMayTouch(*c0, *c1)) continue;
            const bool swapped = c1->serial < c0->serial;
            const Vec3 on0 = FromBt(pt.getPositionWorldOnA()), on1 = FromBt(pt.getPositionWorldOnB());
            const Vec3 normal = FromBt(pt.m_normalWorldOnB); // from body 1 towards body 0
            touchPoints.push_back({KeyOf(*c0, *c1), swapped ? c1 : c0, swapped ? c0 : c1, trigger,
                                   swapped ? on1 : on0, swapped ? on0 : on1, swapped ? -normal : normal, pt.getDistance(),
                                   pt.getAppliedImpulse()});
        }
    }
    // One entry per collider pair, in the order of their keys; its points in the order found.
    std::stable_sort(touchPoints.begin(), touchPoints.end(), [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });
    touching.clear();
    for (size_t i = 0; i < touchPoints.size();) {
        size_t j = i;
        while (j < touchPoints.size() && touchPoints[j].key == touchPoints[i].key) ++j;
        const TouchPoint& p = touchPoints[i];
        touching.push_back(PairState{p.key, p.a, p.b, p.trigger, i, p.trigger ? 0 : j - i});
        i = j;
    }

    std::vector<Delivery> deliveries;
    auto emit = [&](Kind kind, const PairState& t, bool firstContact) {
        static constexpr unsigned char kIdleBit[6] = {Component::kIdleTriggerEnter,   Component::kIdleTriggerStay,
                                                      Component::kIdleTriggerExit,    Component::kIdleCollisionEnter,
                                                      Component::kIdleCollisionStay,  Component::kIdleCollisionExit};
        const unsigned char bit = kIdleBit[static_cast<int>(kind)];
        for (int side = 0; side < 2; ++side) {
            Collider::Impl* self = side == 0 ? t.a : t.b;
            Collider::Impl* other = side == 0 ? t.b : t.a;
            // Nobody on this side listens: no contacts to gather (the feet on the ground, most of
            // the time).
            const Rigidbody* listenerBody = self->owner->attachedRigidbody();
            if (!Listens(self->owner->gameObject(), bit) &&
                !(listenerBody && &listenerBody->gameObject() != &self->owner->gameObject() && Listens(listenerBody->gameObject(), bit)))
                continue;
            Delivery d{kind, self->owner, other->owner, {}};
            if (!t.trigger) {
                Collision& c = d.collision;
                c.collider = other->owner;
                c.rigidbody = BodyOf(*other);
                c.gameObject = &other->owner->gameObject();
                c.transform = &other->owner->transform();
                c.relativeVelocity = BodyVelocity(*other, firstContact) - BodyVelocity(*self, firstContact);
                const float sign = side == 0 ? 1.0f : -1.0f;
                for (size_t i = t.firstPoint; i < t.firstPoint + t.pointCount; ++i) {
                    const TouchPoint& p = touchPoints[i];
                    c.contacts.push_back({side == 0 ? p.onA : p.onB, p.normal * sign, p.separation, self->owner, other->owner});
                    c.impulse += p.normal * (sign * p.impulse);
                }
            }
            deliveries.push_back(std::move(d));
        }
    };
    // Both lists are sorted by key: a walk through the two finds the pairs that go on, begin and end.
    size_t last = 0;
    for (const PairState& t : touching) {
        while (last < pairs.size() && pairs[last].key < t.key) ++last;
        const bool known = last < pairs.size() && pairs[last].key == t.key;
        if (t.trigger) emit(known ? Kind::TriggerStay : Kind::TriggerEnter, t, !known);
        else emit(known ? Kind::CollisionStay : Kind::CollisionEnter, t, !known);
    }
    size_t now = 0;
    for (const PairState& old : pairs) {
        while (now < touching.size() && touching[now].key < old.key) ++now;
        if (now < touching.size() && touching[now].key == old.key) continue;
        // A collider that was switched off or deactivated takes its pairs away silently.
        if (!CanTakePart(old.a->owner) || !CanTakePart(old.b->owner)) continue;
        PairState t = old;
        t.pointCount = 0;
        emit(old.trigger ? Kind::TriggerExit : Kind::CollisionExit, t, false);
    }
    pairs.swap(touching);

    for (Delivery& d : deliveries) {
        Collider* self = d.self.get();
        Collider* other = d.other.get();
        if (!CanTakePart(self) || !CanTakePart(other)) continue;
        auto call = [&](Component& c) {
            switch (d.kind) {
            case Kind::TriggerEnter: c.OnTriggerEnter(*other); break;
            case Kind::TriggerStay: c.OnTriggerStay(*other); break;
            case Kind::TriggerExit: c.OnTriggerExit(*other); break;
            case Kind::CollisionEnter: c.OnCollisionEnter(d.collision); break;
            case Kind::CollisionStay: c.OnCollisionStay(d.collision); break;
            case Kind::CollisionExit: c.OnCollisionExit(d.collision); break;
            }
        };
        DeliverTo(self->gameObject(), call);
        Rigidbody* body = self->attachedRigidbody();
        if (body && &body->gameObject() != &self->gameObject() && CanTakePart(self)) DeliverTo(body->gameObject(), call);
    }
}

} // namespace engine
