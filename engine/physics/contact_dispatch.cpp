// The narrowphase: the contacts of every overlapping pair, found on the solver threads when there
// are several. Pairs are independent (each has its own algorithms and manifolds), but the
// dispatcher's list of manifolds is one, and its order is the order the islands and the solver
// meet the contacts in. So while the pairs run in parallel, manifolds made and dropped are only
// noted with the pair that made or dropped them; afterwards they join and leave the list pair by
// pair, exactly as on one thread.
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <LinearMath/btPoolAllocator.h>
#include <LinearMath/btThreads.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

class ContactDispatcher final : public btCollisionDispatcher {
public:
    explicit ContactDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}

    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override {
        if (!parallel_) return btCollisionDispatcher::getNewManifold(b0, b1);
        // Bullet's own making of a manifold, but for its place in the list (Merge).
        const btScalar breaking =
            (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
                ? btMin(b0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                        b1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
                : gContactBreakingThreshold;
        const btScalar processing = btMin(b0->getContactProcessingThreshold(), b1->getContactProcessingThreshold());
        void* memory =
            m_persistentManifoldPoolAllocator->allocate(sizeof(btPersistentManifold));  // locks in BT_THREADSAFE
        if (!memory) memory = btAlignedAlloc(sizeof(btPersistentManifold), 16);
        auto* manifold = new (memory) btPersistentManifold(b0, b1, 0, breaking, processing);
        Note(manifold, true);
        return manifold;
    }

    void releaseManifold(btPersistentManifold* manifold) override {
        if (!parallel_) return btCollisionDispatcher::releaseManifold(manifold);
        Note(manifold, false);
    }

    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        const int pairs = cache->getNumOverlappingPairs();
        // Bullet's pass visits the pairs in the cache's order, unless asked to sort them first.
        if (PhysicsWorld::solverThreads() <= 1 || pairs < kLeastParallelPairs || info.m_deterministicOverlappingPairs) {
            btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, dispatcher);
            return;
        }
        PairPass pass;
        pass.owner = this;
        pass.pairs = cache->getOverlappingPairArrayPtr();
        pass.info = &info;
        parallel_ = true;
        btParallelFor(0, pairs, kPairsPerTask, pass);
        parallel_ = false;
        Merge();
    }

private:
    static constexpr int kLeastParallelPairs = 256;
    static constexpr int kPairsPerTask = 64;

    // A manifold made or dropped while the pair at `pair` was being processed, `order` counting
    // the notes of that thread (one pair's notes are all on one thread, in the order they came).
    struct ManifoldNote {
        int pair, order;
        bool made;
        btPersistentManifold* manifold;
    };
    struct alignas(64) ThreadNotes {
        int pair = 0;
        std::vector<ManifoldNote> notes;
    };

    struct PairPass : btIParallelForBody {
        ContactDispatcher* owner = nullptr;
        btBroadphasePair* pairs = nullptr;
        const btDispatcherInfo* info = nullptr;
        void forLoop(int begin, int end) const override {
            ThreadNotes& mine = owner->threads_[btGetCurrentThreadIndex()];
            btNearCallback callback = owner->getNearCallback();
            for (int i = begin; i < end; ++i) {
                mine.pair = i;
                callback(pairs[i], *owner, *info);
            }
        }
    };

    void Note(btPersistentManifold* manifold, bool made) {
        ThreadNotes& mine = threads_[btGetCurrentThreadIndex()];
        mine.notes.push_back({mine.pair, static_cast<int>(mine.notes.size()), made, manifold});
    }

    // The notes in pair order: each manifold joins the end of the list as Bullet's getNewManifold
    // puts it there, and leaves as its releaseManifold takes it out (the last one moving into its
    // place), so the list ends as one thread would have left it.
    void Merge() {
        merged_.clear();
        for (ThreadNotes& t : threads_) {
            merged_.insert(merged_.end(), t.notes.begin(), t.notes.end());
            t.notes.clear();
        }
        if (merged_.empty()) return;
        std::sort(merged_.begin(), merged_.end(), [](const ManifoldNote& a, const ManifoldNote& b) {
            return a.pair != b.pair ? a.pair < b.pair : a.order < b.order;
        });
        for (const ManifoldNote& n : merged_) {
            if (n.made) {
                n.manifold->m_index1a = m_manifoldsPtr.size();
                m_manifoldsPtr.push_back(n.manifold);
            } else {
                btCollisionDispatcher::releaseManifold(n.manifold);
            }
        }
    }

    bool parallel_ = false;
    ThreadNotes threads_[BT_MAX_THREAD_COUNT];
    std::vector<ManifoldNote> merged_;
};

} // namespace

std::unique_ptr<btCollisionDispatcher> MakeContactDispatcher(btCollisionConfiguration* configuration) {
    return std::make_unique<ContactDispatcher>(configuration);
}

} // namespace engine
