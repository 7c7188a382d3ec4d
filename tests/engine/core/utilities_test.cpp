#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <math.h>
#include <set>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/pool.h"
#include "engine/core/random.h"

using namespace engine;

TEST(Events, HandlersRunInOrderAndMayChangeTheListWhileRaised) {
    Event<int> e;
    std::vector<std::string> calls;
    EventToken second = 0;
    e.Add([&](int v) {
        calls.push_back("first" + std::to_string(v));
        e.Remove(second);                                        // removed before it would run
        e.Add([&](int) { calls.push_back("added"); });         // runs from the next raise on
    });
    second = e.Add([&](int) { calls.push_back("second"); });
    e.Add([&](int) { calls.push_back("third"); });
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third"}));
    calls.clear();
    e.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first2", "third", "added"}));
}

TEST(Events, RemovalByObjectAndMember) {
    struct Listener {
        int hits = 0;
        void On() { ++hits; }
        void Other() { hits += 100; }
    } a, b;
    Event<> e;
    e.Add(&a, &Listener::On);
    e.Add(&a, &Listener::Other);
    e.Add(&b, &Listener::On);
    e.Remove(&a, &Listener::On);
    e.Invoke();
    EXPECT_EQ(a.hits, 100);
    EXPECT_EQ(b.hits, 1);
    // A handler that removes itself during the raise is harmless.
    Event<> self;
    EventToken t = 0;
    int n = 0;
    t = self.Add([&] { ++n; self.Remove(t); });
    self.Invoke();
    self.Invoke();
    EXPECT_EQ(n, 1);
}

TEST(RandomSource, BoundsAndRepeatability) {
    Random::InitState(7);
    std::set<int> seen;
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        const int v = Random::Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3); // upper bound excluded
        seen.insert(v);
        const float f = Random::Range(0.6f, 1.2f);
        ASSERT_GE(f, 0.6f);
        ASSERT_LE(f, 1.2f);
        sawLow |= f < 0.601f;
        sawHigh |= f > 1.199f;
        ASSERT_LE(glm::length(Random::InsideUnitSphere()), 1.0f + 1e-6f);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(Random::Range(5, 5), 5);

    Random::InitState(42);
    const int a = Random::Range(0, 1000000);
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

// The generator (mt19937) is fixed by the C++ standard and the mapping to a range is ours, so a
// seed draws these numbers on every platform and C++ library (the browser build included).
TEST(RandomSource, ASeedDrawsTheSameWholeNumbersEverywhere) {
    struct Case { std::uint32_t seed; int lo, hi; std::vector<int> draws; };
    const Case cases[] = {
        {1, 0, 10, {5, 9, 4, 8, 3, 3}},
        {42, -5, 5, {-3, 2, 1, -1, 1, 0}},
        {3, 1, 4, {2, 3, 2, 1, 2, 1}},
        {7, INT_MIN, INT_MAX, {-1819742033, -1171069756, 1202242073, -777508362, -264530365, 2053951699}},
        // A span just past 2^31: about half the raw numbers are thrown away to keep it uniform.
        {5, -2, INT_MAX, {1592283116, 1423042234, 1797920141, 2059200582, 479936228, 1142065560}},
    };
    for (const Case& c : cases) {
        Random::InitState(c.seed);
        std::vector<int> draws;
        for (std::size_t i = 0; i < c.draws.size(); ++i) draws.push_back(Random::Range(c.lo, c.hi));
        EXPECT_EQ(draws, c.draws) << "seed " << c.seed << ", [" << c.lo << ", " << c.hi << ")";
    }
}

TEST(Pool, ReusesReleasedObjectsAndDestroysBeyondTheMaximum) {
    int created = 0, destroyed = 0, got = 0, released = 0;
    ObjectPool<int*> pool([&] { ++created; return new int(created); }, [&](int*) { ++got; },
                          [&](int*) { ++released; }, [&](int* p) { ++destroyed; delete p; }, true, 4, 2);
    std::vector<int*> out;
    for (int i = 0; i < 3; ++i) out.push_back(pool.Get());
    EXPECT_EQ(created, 3);
    EXPECT_EQ(pool.CountActive(), 3);
    for (int* p : out) pool.Release(p);
    EXPECT_EQ(released, 3);
    EXPECT_EQ(destroyed, 1); // the third release found the maximum of 2 already kept
    EXPECT_EQ(pool.CountInactive(), 2);
    EXPECT_EQ(pool.CountAll(), 2);

    int* again = pool.Get();
    EXPECT_EQ(created, 3); // reused
    EXPECT_EQ(got, 4);
    {
        LogCapture log;
        pool.Release(again);
        pool.Release(again); // already in the pool: refused
        EXPECT_EQ(log.Count(LogLevel::Error, "already been released"), 1);
    }
    EXPECT_EQ(pool.CountInactive(), 2);
    pool.Clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(pool.CountAll(), 0);
}

TEST(LogSink, CapturesEveryLevel) {
    LogCapture log;
    Log::Info("hello");
    Log::Warning("careful");
    Log::Error("broken thing");
    EXPECT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.Count(LogLevel::Error, "broken"), 1);
    EXPECT_TRUE(log.Contains("careful"));
}

// Every build links the same C math (musl's, compiled in): these inputs are ones where the system
// libraries round differently, so a build that fell back to its own libm fails here.
TEST(PortableMath, TranscendentalsRoundAsTheCompiledInLibraryDoes) {
    volatile float x1 = 0x1.9a6p-5f, x2 = 0x1.90006p-1f, x3 = -0x1.c4fa2p-2f;
    volatile float y4 = 0x1.134b5p+0f, x4 = 0x1.fec308p+1f;
    EXPECT_EQ(std::sin(x1), 0x1.9a341p-5f);
    EXPECT_EQ(std::sin(x2), 0x1.6888eap-1f);
    EXPECT_EQ(std::acos(x3), 0x1.03b718p+1f);
    EXPECT_EQ(std::atan2(y4, x4), 0x1.0d8ec2p-2f);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's runtime intercepts sincosf (to check what it writes) and hands the call on
    // to the system's libm: in that build only, sincosf is not ours.
    float s = 0, c = 0;
    sincosf(x2, &s, &c);
    EXPECT_EQ(s, std::sin(x2));
    EXPECT_EQ(c, std::cos(x2));
#endif
}

// The draws of a point in the sphere come in one order whatever order the compiler evaluates a
// call's arguments in (gcc and clang differ): x first.
TEST(RandomSource, APointInTheSphereTakesItsDrawsInOrder) {
    Random::InitState(11);
    const std::uint64_t before = Random::DrawCount();
    float x = 0, y = 0, z = 0;
    do {
        x = Random::Range(-1.0f, 1.0f);
        y = Random::Range(-1.0f, 1.0f);
        z = Random::Range(-1.0f, 1.0f);
    } while (x * x + y * y + z * z > 1.0f);
    const std::uint64_t drawn = Random::DrawCount() - before;
    Random::InitState(11);
    const Vec3 p = Random::InsideUnitSphere();
    EXPECT_EQ(p, Vec3(x, y, z));
    EXPECT_EQ(Random::DrawCount(), drawn);
}
