// The Bullet world subclass: our sleeping, drag and speed caps, and an island solve that finds each
// island's joints once.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btThreads.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

std::atomic<int> gSolverThreads{1};

int SolverThreads() { return gSolverThreads.load(std::memory_order_relaxed); }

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
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
                swept_.push_back(m_nonStaticRigidBodies[i]);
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
    // Each body alone, so with several solver threads the bodies are shared out among them.
    void predictUnconstraintMotion(btScalar h) override {
        const int n = m_nonStaticRigidBodies.size();
        if (SolverThreads() > 1 && n >= kLeastParallelBodies) {
            ParallelPredict pass;
            pass.owner = this;
            pass.h = h;
            btParallelFor(0, n, kBodiesPerTask, pass);
        } else {
            PredictBodies(0, n, h);
        }
    }
    void PredictBodies(int begin, int end, btScalar h) {
        for (int i = begin; i < end; ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive()) body->applyGravity();
            if (body->isStaticOrKinematicObject()) continue;
            if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0) body->applyDamping(h);
            body->predictIntegratedTransform(h, body->getInterpolationWorldTransform());
        }
    }
    struct ParallelPredict : btIParallelForBody {
        BrawloraDynamicsWorld* owner = nullptr;
        btScalar h = 0;
        void forLoop(int begin, int end) const override { owner->PredictBodies(begin, end, h); }
    };

    void integrateTransforms(btScalar h) override {
        // Without swept bodies a body's integration reads that body alone, so it is done in the
        // same pass, and with several solver threads the bodies are shared out among them; a
        // sweep meets the other bodies where they are, so with swept bodies Bullet integrates
        // them all afterwards, in its own order.
        const bool oneByOne = owner_.sweptBodies == 0 && !getApplySpeculativeContactRestitution();
        const int n = static_cast<int>(owner_.writeOrder.size());
        turnedFrom_.resize(static_cast<size_t>(n));
        fastTurners_.clear();
        if (oneByOne && SolverThreads() > 1 && n >= kLeastParallelBodies) {
            ParallelIntegrate pass;
            pass.owner = this;
            pass.h = h;
            btParallelFor(0, n, kBodiesPerTask, pass);
        } else {
            IntegrateBodies(0, n, h, oneByOne);
        }
        if (!oneByOne) btDiscreteDynamicsWorld::integrateTransforms(h);
        for (int i : fastTurners_) {
            btRigidBody* rb = owner_.writeOrder[static_cast<size_t>(i)]->rb.get();
            const btVector3 w = rb->getAngularVelocity();
            const btQuaternion turned =
                btQuaternion(w.normalized(), w.length() * h) * turnedFrom_[static_cast<size_t>(i)];
            rb->setCenterOfMassTransform(btTransform(turned.normalized(), rb->getWorldTransform().getOrigin()));
        }
    }

    // Islands as Bullet makes them (bodies whose bounds meet, or jointed, are one island), unless
    // one grows beyond kLargestIsland bodies: a crowd pressing together would otherwise be one
    // island, solved by one thread, that grows with the crowd. Then bodies of different objects
    // (fighters: each root object of the scene is one) within such an island are joined only
    // while the island stays within the limit; the contacts between islands that stay apart are
    // solved after the islands (SolveContactsBetweenIslands). A world that never has an island
    // that large steps exactly as before.
    void calculateSimulationIslands() override {
        btDiscreteDynamicsWorld::calculateSimulationIslands();
        splitIslands_ = LargestIsland() > kLargestIsland;
        if (!splitIslands_) return;
        ++owner_.splitSteps;
        SplitIslands();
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
        islands_.deferred = SolverThreads() > 1;
        islands_.Reset();
        islands_.splitting = splitIslands_;
        betweenIslands_.resize(0);
        m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
        m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islands_);
        islands_.Flush();
        if (islands_.deferred) SolveBatches();
        SolveContactsBetweenIslands(info);
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }

private:
    // Drag, the angular-speed cap and sleep for the bodies [begin, end) of the write order, each
    // integrated at once when `oneByOne`. A body turning faster than Bullet's limit keeps its
    // rotation before the step in turnedFrom_ and is listed for its exact rotation afterwards.
    void IntegrateBodies(int begin, int end, btScalar h, bool oneByOne) {
        for (int i = begin; i < end; ++i) {
            Rigidbody::Impl* b = owner_.writeOrder[static_cast<size_t>(i)];
            const Rigidbody& body = *b->owner;
            btRigidBody& rb = *b->rb;
            if (!body.isKinematic()) {
                btVector3 v = rb.getLinearVelocity() / (1 + h * body.drag());
                btVector3 w = rb.getAngularVelocity() / (1 + h * body.angularDrag());
                const btScalar speed = w.length();
                if (speed > body.maxAngularVelocity() && speed > 0) w *= body.maxAngularVelocity() / speed;
                rb.setLinearVelocity(v);
                rb.setAngularVelocity(w);
                if (w.length() * h > kBulletTurnLimit) {
                    turnedFrom_[static_cast<size_t>(i)] = rb.getWorldTransform().getRotation();
                    std::lock_guard<std::mutex> lock(turnMutex_);
                    fastTurners_.push_back(i);
                }
            }
            // Integration below neither reads what this changes for a moving body (it stays awake
            // or only comes to want sleep) nor changes the velocities it reads.
            UpdateSleep(*b, h);
            if (oneByOne) {
                btRigidBody* one = &rb;
                integrateTransformsInternal(&one, 1, h);
            }
        }
    }
    struct ParallelIntegrate : btIParallelForBody {
        BrawloraDynamicsWorld* owner = nullptr;
        btScalar h = 0;
        void forLoop(int begin, int end) const override { owner->IntegrateBodies(begin, end, h, true); }
    };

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
        const bool slow =
            delay > 0 && rb.getLinearVelocity().length2() < v * v && rb.getAngularVelocity().length2() < w * w;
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
        bool operator()(const btTypedConstraint* a, const btTypedConstraint* b) const {
            return IslandOf(*a) < IslandOf(*b);
        }
    };
    // Islands are solved in batches of at least the solver's minimum batch size, as Bullet does.
    // A batch is solved whole, by one solver, on one thread: the sequential-impulse solver's early
    // exit looks at the residual of the whole batch, so an island solved in another batch (or
    // alone) could take a different number of iterations. With more than one solver thread the
    // same batches are gathered first and then solved in parallel, each on a solver of its own;
    // islands share no dynamic body, so every batch ends exactly as it would on one thread.
    struct IslandSolver : btSimulationIslandManager::IslandCallback {
        BrawloraDynamicsWorld* owner = nullptr;
        btContactSolverInfo* info = nullptr;
        bool deferred = false; // gather the batches, solve them after the island pass
        bool splitting = false; // islands were split: contacts between two of them wait (betweenIslands_)
        btAlignedObjectArray<btCollisionObject*> bodies;
        btAlignedObjectArray<btPersistentManifold*> manifolds;
        btAlignedObjectArray<btTypedConstraint*> constraints;
        // Deferred batches: ranges of the three arrays above, in the order the islands came.
        struct Batch {
            int body, bodyCount, manifold, manifoldCount, constraint, constraintCount;
        };
        std::vector<Batch> batches;
        Batch open{};

        void processIsland(btCollisionObject** islandBodies, int numBodies, btPersistentManifold** islandManifolds,
                           int numManifolds, int island) override {
            BrawloraDynamicsWorld& w = *owner;
            btTypedConstraint** all = w.m_sortedConstraints.size() ? &w.m_sortedConstraints[0] : nullptr;
            if (island < 0) {
                w.m_constraintSolver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, all,
                                                 w.m_sortedConstraints.size(), *info, w.m_debugDrawer,
                                                 w.getDispatcher());
                return;
            }
            const size_t k = static_cast<size_t>(island);
            const bool known = k < w.islandStart_.size() && w.islandStart_[k] >= 0;
            btTypedConstraint** first = known ? all + w.islandStart_[k] : nullptr;
            const int count = known ? w.islandCount_[k] : 0;
            if (info->m_minimumSolverBatchSize <= 1 && !deferred && !splitting) {
                w.m_constraintSolver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, first, count,
                                                 *info, w.m_debugDrawer, w.getDispatcher());
                return;
            }
            for (int i = 0; i < numBodies; ++i) bodies.push_back(islandBodies[i]);
            for (int i = 0; i < numManifolds; ++i) {
                if (splitting && Between(*islandManifolds[i])) w.betweenIslands_.push_back(islandManifolds[i]);
                else manifolds.push_back(islandManifolds[i]);
            }
            for (int i = 0; i < count; ++i) constraints.push_back(first[i]);
            if (constraints.size() - open.constraint + manifolds.size() - open.manifold >
                info->m_minimumSolverBatchSize)
                Flush();
        }
        void Flush() {
            BrawloraDynamicsWorld& w = *owner;
            if (deferred) {
                open.bodyCount = bodies.size() - open.body;
                open.manifoldCount = manifolds.size() - open.manifold;
                open.constraintCount = constraints.size() - open.constraint;
                // An empty group changes nothing; the one-thread path solves it all the same.
                if (open.bodyCount + open.manifoldCount + open.constraintCount > 0) batches.push_back(open);
                open = Batch{bodies.size(), 0, manifolds.size(), 0, constraints.size(), 0};
                return;
            }
            w.m_constraintSolver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(),
                                             manifolds.size() ? &manifolds[0] : nullptr, manifolds.size(),
                                             constraints.size() ? &constraints[0] : nullptr, constraints.size(), *info,
                                             w.m_debugDrawer, w.getDispatcher());
            bodies.resize(0);
            manifolds.resize(0);
            constraints.resize(0);
        }
        // A contact between two moving bodies of different islands (only after a split).
        static bool Between(const btPersistentManifold& m) {
            const btCollisionObject* a = m.getBody0();
            const btCollisionObject* b = m.getBody1();
            return !a->isStaticOrKinematicObject() && !b->isStaticOrKinematicObject() &&
                   a->getIslandTag() != b->getIslandTag();
        }
        void Solve(btConstraintSolver& solver, const Batch& b) {
            BrawloraDynamicsWorld& w = *owner;
            solver.solveGroup(b.bodyCount ? &bodies[b.body] : nullptr, b.bodyCount,
                              b.manifoldCount ? &manifolds[b.manifold] : nullptr, b.manifoldCount,
                              b.constraintCount ? &constraints[b.constraint] : nullptr, b.constraintCount, *info,
                              w.m_debugDrawer, w.getDispatcher());
        }
        void Reset() {
            bodies.resize(0);
            manifolds.resize(0);
            constraints.resize(0);
            batches.clear();
            open = Batch{};
        }
    };

    // Batches that touch the same kinematic body run one after another, in island order, as on
    // one thread: each batch writes the kinematic bodies it touches back (their velocities
    // unchanged but for the sign of a zero), and a later batch reads them.
    void GroupBatches() {
        const int n = static_cast<int>(islands_.batches.size());
        groupOf_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) groupOf_[static_cast<size_t>(i)] = i;
        lastToucher_.clear();
        auto root = [this](int i) {
            while (groupOf_[static_cast<size_t>(i)] != i)
                i = groupOf_[static_cast<size_t>(i)] = groupOf_[static_cast<size_t>(groupOf_[static_cast<size_t>(i)])];
            return i;
        };
        auto touch = [&](const btCollisionObject* o, int batch) {
            if (!o || !o->isKinematicObject()) return;
            auto [it, first] = lastToucher_.try_emplace(o, batch);
            if (first) return;
            const int a = root(it->second), b = root(batch);
            if (a != b) groupOf_[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
            it->second = batch;
        };
        for (int i = 0; i < n; ++i) {
            const IslandSolver::Batch& b = islands_.batches[static_cast<size_t>(i)];
            // An awake kinematic body is an island of its own too, whose batch writes it back.
            for (int k = b.body; k < b.body + b.bodyCount; ++k) touch(islands_.bodies[k], i);
            for (int k = b.manifold; k < b.manifold + b.manifoldCount; ++k) {
                touch(islands_.manifolds[k]->getBody0(), i);
                touch(islands_.manifolds[k]->getBody1(), i);
            }
            for (int k = b.constraint; k < b.constraint + b.constraintCount; ++k) {
                touch(&islands_.constraints[k]->getRigidBodyA(), i);
                touch(&islands_.constraints[k]->getRigidBodyB(), i);
            }
        }
        // Each group lists its batches in island order; groups in the order of their first batch.
        groups_.clear();
        groupStart_.assign(static_cast<size_t>(n) + 1, 0);
        std::vector<int> count(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) ++count[static_cast<size_t>(root(i))];
        std::vector<int> at(static_cast<size_t>(n), 0);
        int groups = 0, next = 0;
        for (int i = 0; i < n; ++i) {
            if (root(i) != i) continue;
            at[static_cast<size_t>(i)] = next;
            groupStart_[static_cast<size_t>(groups++)] = next;
            next += count[static_cast<size_t>(i)];
        }
        groupStart_[static_cast<size_t>(groups)] = next;
        groupStart_.resize(static_cast<size_t>(groups) + 1);
        groups_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) groups_[static_cast<size_t>(at[static_cast<size_t>(root(i))]++)] = i;
    }

    // The groups of batches on the solver threads, each run taking a solver of the pool.
    struct ParallelSolve : btIParallelForBody {
        BrawloraDynamicsWorld* owner = nullptr;
        void forLoop(int begin, int end) const override {
            BrawloraDynamicsWorld& w = *owner;
            btConstraintSolver* solver = w.TakeSolver();
            for (int g = begin; g < end; ++g)
                for (int k = w.groupStart_[static_cast<size_t>(g)]; k < w.groupStart_[static_cast<size_t>(g) + 1]; ++k)
                    w.islands_.Solve(*solver,
                                     w.islands_.batches[static_cast<size_t>(w.groups_[static_cast<size_t>(k)])]);
            w.GiveBackSolver(solver);
        }
    };
    void SolveBatches() {
        const int n = static_cast<int>(islands_.batches.size());
        if (n == 1) islands_.Solve(*m_constraintSolver, islands_.batches[0]);
        if (n <= 1) return;
        GroupBatches();
        const int threads = btGetTaskScheduler()->getNumThreads();
        while (static_cast<int>(solvers_.size()) < threads) {
            solvers_.push_back(std::make_unique<btSequentialImpulseConstraintSolver>());
            freeSolvers_.push_back(solvers_.back().get());
        }
        ParallelSolve body;
        body.owner = this;
        btParallelFor(0, static_cast<int>(groupStart_.size()) - 1, 1, body);
    }
    int LargestIsland() {
        islandSize_.assign(static_cast<size_t>(getNumCollisionObjects()), 0);
        int largest = 0;
        for (int i = 0; i < getNumCollisionObjects(); ++i) {
            const int tag = m_collisionObjects[i]->getIslandTag();
            if (tag >= 0) largest = std::max(largest, ++islandSize_[static_cast<size_t>(tag)]);
        }
        return largest;
    }

    // The scene's root object above the body: a fighter, a crate, a weapon lying about.
    static const void* OwnerOf(const btCollisionObject& o) {
        const CollisionRecord* r = RecordOf(&o);
        if (!r || !r->body) return &o;
        const Transform* t = &r->body->transform();
        while (t->parent()) t = t->parent();
        return t;
    }

    // The union of Bullet's pass again, in its order, but for pairs of awake bodies of different
    // owners inside an island over the limit: those join afterwards, in pair order, while the two
    // islands together stay within it. The union runs over the moving bodies alone, numbered in
    // world order as Bullet's pass numbers them: storeIslandActivationState reads element k as the
    // k-th moving body and records its place in the world there, for the island pass to list the
    // islands' bodies by.
    void SplitIslands() {
        btSimulationIslandManager& im = *getSimulationIslandManager();
        inLarge_.clear();
        int moving = 0;
        for (int i = 0; i < getNumCollisionObjects(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->isStaticOrKinematicObject()) continue;
            const int tag = o->getIslandTag();
            inLarge_.push_back(tag >= 0 && islandSize_[static_cast<size_t>(tag)] > kLargestIsland);
            o->setIslandTag(moving++);
        }
        im.initUnionFind(moving);
        btUnionFind& uf = im.getUnionFind();
        held_.clear();
        btOverlappingPairCache* cache = getPairCache();
        for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
            const btBroadphasePair& pair = cache->getOverlappingPairArrayPtr()[i];
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            // Static and kinematic objects never merge islands (and have no number here).
            if (!a || !b || !a->mergesSimulationIslands() || !b->mergesSimulationIslands()) continue;
            const int ta = a->getIslandTag(), tb = b->getIslandTag();
            if (inLarge_[static_cast<size_t>(ta)] && inLarge_[static_cast<size_t>(tb)] && a->isActive() &&
                b->isActive() && OwnerOf(*a) != OwnerOf(*b))
                held_.push_back({ta, tb});
            else
                uf.unite(ta, tb);
        }
        for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
            const btPersistentManifold* m = m_predictiveManifolds[i];
            if (!m->getBody0()->isStaticOrKinematicObject() && !m->getBody1()->isStaticOrKinematicObject())
                uf.unite(m->getBody0()->getIslandTag(), m->getBody1()->getIslandTag());
        }
        for (int i = 0; i < m_constraints.size(); ++i) {
            const btTypedConstraint* c = m_constraints[i];
            if (!c->isEnabled()) continue;
            const btRigidBody& a = c->getRigidBodyA();
            const btRigidBody& b = c->getRigidBodyB();
            if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
                uf.unite(a.getIslandTag(), b.getIslandTag());
        }
        for (const auto& [a, b] : held_) {
            const int ra = uf.find(a), rb = uf.find(b);
            if (ra != rb && uf.getElement(ra).m_sz + uf.getElement(rb).m_sz <= kLargestIsland) uf.unite(a, b);
        }
        im.storeIslandActivationState(this);
    }

    // Contacts between islands kept apart, solved once the islands are: the bodies carry their
    // solved velocities in, so forces and the gyroscopic term, which a solve adds to a body's
    // velocity, are left out of this second one.
    void SolveContactsBetweenIslands(btContactSolverInfo& info) {
        if (betweenIslands_.size() == 0) return;
        betweenBodies_.resize(0);
        betweenFlags_.clear();
        for (int i = 0; i < betweenIslands_.size(); ++i)
            for (const btCollisionObject* o : {betweenIslands_[i]->getBody0(), betweenIslands_[i]->getBody1()}) {
                auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(o));
                if (!rb || betweenBodies_.findLinearSearch(rb) != betweenBodies_.size()) continue;
                betweenBodies_.push_back(rb);
                betweenFlags_.push_back(rb->getFlags());
                rb->clearForces();
                rb->setFlags(rb->getFlags() &
                             ~(BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                               BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY));
            }
        m_constraintSolver->solveGroup(&betweenBodies_[0], betweenBodies_.size(), &betweenIslands_[0],
                                       betweenIslands_.size(), nullptr, 0, info, m_debugDrawer, getDispatcher());
        for (int i = 0; i < betweenBodies_.size(); ++i)
            btRigidBody::upcast(betweenBodies_[i])->setFlags(betweenFlags_[static_cast<size_t>(i)]);
    }

    btConstraintSolver* TakeSolver() {
        std::lock_guard<std::mutex> lock(solverMutex_);
        btConstraintSolver* s = freeSolvers_.back();
        freeSolvers_.pop_back();
        return s;
    }
    void GiveBackSolver(btConstraintSolver* s) {
        std::lock_guard<std::mutex> lock(solverMutex_);
        freeSolvers_.push_back(s);
    }

    IslandSolver islands_;
    std::vector<int> islandStart_, islandCount_;
    static constexpr btScalar kBulletTurnLimit = btScalar(0.5) * SIMD_HALF_PI * btScalar(0.999);
    PhysicsWorld::Impl& owner_;
    // Bodies of the write order turning faster than Bullet allows, by index (in any order: each
    // is turned on its own), and each one's rotation before the step.
    std::vector<int> fastTurners_;
    std::vector<btQuaternion> turnedFrom_;
    std::mutex turnMutex_;
    static constexpr int kLeastParallelBodies = 512, kBodiesPerTask = 128;
    std::vector<btRigidBody*> swept_;
    // One solver per solver thread (Bullet's solvers keep their working arrays in themselves).
    std::vector<std::unique_ptr<btSequentialImpulseConstraintSolver>> solvers_;
    std::vector<btConstraintSolver*> freeSolvers_;
    std::mutex solverMutex_;
    // GroupBatches: batch i's group root while grouping; then the batches of group g are
    // groups_[groupStart_[g], groupStart_[g + 1]).
    std::vector<int> groupOf_, groups_, groupStart_;
    std::unordered_map<const btCollisionObject*, int> lastToucher_; // kinematic body: the last batch touching it
    // Island splitting (calculateSimulationIslands).
    static constexpr int kLargestIsland = 96; // bodies: seven fighters
    bool splitIslands_ = false;
    std::vector<int> islandSize_;                 // bodies per island tag of Bullet's pass
    std::vector<char> inLarge_;  // per moving body (SplitIslands' numbering): in an island over the limit
    std::vector<std::pair<int, int>> held_;       // pairs joined only while within the limit
    btAlignedObjectArray<btPersistentManifold*> betweenIslands_;
    btAlignedObjectArray<btCollisionObject*> betweenBodies_;
    std::vector<int> betweenFlags_;
};

} // namespace

int PhysicsWorld::solverThreads() { return SolverThreads(); }

bool PhysicsWorld::SetSolverThreads(int count) {
    if (count < 1) {
        Log::Error("PhysicsWorld: solver threads are 1 or more, got " + std::to_string(count));
        return false;
    }
    // Bullet's task scheduler is one for the process; made on first use, its workers sleep while
    // no work comes.
    static btITaskScheduler* scheduler = nullptr;
    if (count > 1 && !scheduler) scheduler = btCreateDefaultTaskScheduler();
    if (count > 1 && !scheduler) {
        Log::Error("PhysicsWorld: this Bullet has no task scheduler; islands are solved on one thread");
        return false;
    }
    if (count > 1) {
        count = std::min(count, scheduler->getMaxNumThreads());
        scheduler->setNumThreads(count);
        btSetTaskScheduler(scheduler);
    } else {
        btSetTaskScheduler(btGetSequentialTaskScheduler());
    }
    gSolverThreads.store(count, std::memory_order_relaxed);
    return true;
}

std::unique_ptr<btDiscreteDynamicsWorld> MakeDynamicsWorld(PhysicsWorld::Impl& owner, btDispatcher* dispatcher,
                                                           btBroadphaseInterface* broadphase,
                                                           btConstraintSolver* solver,
                                                           btCollisionConfiguration* configuration) {
    return std::make_unique<BrawloraDynamicsWorld>(owner, dispatcher, broadphase, solver, configuration);
}

} // namespace engine
