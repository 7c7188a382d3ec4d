// The hard fighter's decisions on plain numbers: where it runs, when it swings, backs off, fires
// its special and jumps, and that it never runs itself over the ground's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "game/ai/tactical_fighter.h"

using game::Decision;
using game::Situation;
using game::SpecialUse;
using game::TacticalFighter;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

Situation At(float self, float enemy) {
    Situation s;
    s.deltaTime = kFrame;
    s.self = {self, 1};
    s.enemy = {enemy, 1};
    s.groundMinX = -40;
    s.groundMaxX = 40;
    s.weapon.reach = 1.3f;
    return s;
}

// Steps `seconds` with the same situation, `change` applied before each step; the decisions.
std::vector<Decision> Steps(TacticalFighter& f, Situation s, float seconds,
                            const std::function<void(Situation&)>& change = {}) {
    std::vector<Decision> out;
    for (float t = 0; t < seconds; t += kFrame) {
        if (change) change(s);
        out.push_back(f.Step(s));
    }
    return out;
}

// The sign of the running force a decision asks for (0: standing).
float Push(const Decision& d) { return !d.run ? 0.0f : d.direction.x > 0 ? 1.0f : -1.0f; }

} // namespace

TEST(TacticalFighter, RunsAtAFarEnemyAndSweepsItsWeaponOnceInReach) {
    for (const float side : {1.0f, -1.0f}) {
        TacticalFighter f;
        const Decision far = f.Step(At(0, 6 * side));
        EXPECT_TRUE(far.run);
        EXPECT_EQ(far.direction.x, side);  // full stick, towards it
        EXPECT_EQ(f.phase(), TacticalFighter::Phase::APPROACH);

        const std::vector<Decision> near = Steps(f, At(0, 1.1f * side), 0.6f);
        EXPECT_EQ(f.phase(), TacticalFighter::Phase::STRIKE);
        float lo = 1, hi = -1;
        for (const Decision& d : near) {
            EXPECT_EQ(Push(d), side);  // still forward: the facing stays on the enemy
            lo = std::min(lo, d.direction.y);
            hi = std::max(hi, d.direction.y);
        }
        // The arm swept from raised to low and back within the strike.
        EXPECT_GT(hi, 0.9f);
        EXPECT_LT(lo, -0.5f);
    }
}

TEST(TacticalFighter, BacksOffAfterALandedBlowTurningOnlyFromAnEnemyThatStays) {
    // The fighter runs off towards −x at 3 units/s; the enemy stays, chases as fast, or faster.
    struct Case {
        float enemySpeed;  // units/s towards the fighter
        float x;           // |x| of the run direction: 1 turns away, the dead band keeps the face
    };
    const Case cases[] = {{0, 1}, {3, TacticalFighter::kBackStick}, {5, TacticalFighter::kBackStick}};
    for (const Case& c : cases) {
        TacticalFighter f;
        Steps(f, At(0, 1.0f), 0.2f);
        Situation hit = At(0, 1.0f);
        hit.hitLanded = hit.ownWeaponLocked = true;
        f.Step(hit);
        EXPECT_EQ(f.phase(), TacticalFighter::Phase::RETREAT);
        const std::vector<Decision> back = Steps(f, hit, 0.4f, [&](Situation& s) {
            s.hitLanded = false;
            s.self.x -= 3 * kFrame;
            s.enemy.x = std::max(s.enemy.x - c.enemySpeed * kFrame, s.self.x + 0.3f);
        });
        EXPECT_EQ(Push(back.back()), -1) << c.enemySpeed;  // away from the enemy either way
        EXPECT_FLOAT_EQ(std::abs(back.back().direction.x), c.x) << c.enemySpeed;
    }
}

TEST(TacticalFighter, StrikesBackWhileTheEnemysWeaponIsLockedAfterItsBlow) {
    TacticalFighter f;
    Situation s = At(0, 1.0f);
    s.hitLanded = s.ownWeaponLocked = true;
    f.Step(s);
    s.hitLanded = s.ownWeaponLocked = false;
    f.Step(s);
    ASSERT_EQ(f.phase(), TacticalFighter::Phase::RETREAT);
    s.enemyWeaponLocked = true;  // its blow landed on us
    const Decision d = f.Step(s);
    EXPECT_NE(f.phase(), TacticalFighter::Phase::RETREAT);
    EXPECT_EQ(Push(d), 1);
}

TEST(TacticalFighter, FiresItsSpecialOnlyWhereItLandsAfterLevellingTheArm) {
    struct Case {
        SpecialUse use;
        float min, max;
        float distance;
        bool fires;
    };
    const Case cases[] = {{SpecialUse::RANGED, 2, 8, 5, true},  {SpecialUse::RANGED, 2, 8, 1, false},
                          {SpecialUse::RANGED, 2, 8, 12, false}, {SpecialUse::CLOSE, 0, 2.2f, 1.5f, true},
                          {SpecialUse::CLOSE, 0, 2.2f, 5, false}, {SpecialUse::NONE, 0, 100, 5, false}};
    for (const Case& c : cases) {
        for (const bool ready : {true, false}) {
            TacticalFighter f;
            Situation s = At(0, c.distance);
            s.weapon.special = c.use;
            s.weapon.specialMinRange = c.min;
            s.weapon.specialMaxRange = c.max;
            s.specialReady = ready;
            const std::vector<Decision> ds = Steps(f, s, TacticalFighter::kAimSeconds + 0.1f);
            const auto fired = std::find_if(ds.begin(), ds.end(), [](const Decision& d) { return d.specialAttack; });
            EXPECT_EQ(fired != ds.end(), c.fires && ready) << static_cast<int>(c.use) << " at " << c.distance;
            if (fired == ds.end() || fired == ds.begin()) continue;
            // The frames before the release aim level at the enemy.
            EXPECT_EQ((fired - 1)->direction, (engine::Vec2{1, 0}));
            EXPECT_GE(fired - ds.begin(), static_cast<long>(TacticalFighter::kAimSeconds / kFrame) - 1);
            // Right after a bomb, it gets away from the blast.
            TacticalFighter again;
            while (!again.Step(s).specialAttack) {}
            if (c.use == SpecialUse::CLOSE) {
                EXPECT_EQ(again.phase(), TacticalFighter::Phase::RETREAT);
            }
        }
    }
}

TEST(TacticalFighter, NeverRunsTowardsAnEdgeAndJumpsOverAnEnemyThatCornersIt) {
    // Backing off towards the right end of the ground: it jumps over the enemy instead.
    TacticalFighter f;
    Situation s = At(37, 36);
    s.hitLanded = s.ownWeaponLocked = true;
    const Decision d = f.Step(s);
    EXPECT_TRUE(d.jump);
    EXPECT_EQ(Push(d), -1);

    // An enemy beyond the margin near the edge is not followed over it.
    for (const float edge : {1.0f, -1.0f}) {
        TacticalFighter g;
        const Situation out = At(38.0f * edge, 45.0f * edge);
        for (const Decision& step : Steps(g, out, 2)) EXPECT_NE(Push(step), edge);
    }

    // Over a whole fight 3 units from the end, against an enemy that moves about on both sides
    // and is struck now and then, no step ever pushes towards the end.
    TacticalFighter h;
    float t = 0;
    for (const Decision& step : Steps(h, At(37, 36), 6, [&](Situation& sit) {
             t += kFrame;
             sit.enemy.x = 37 + 2.5f * std::sin(t * 2);
             sit.hitLanded = sit.ownWeaponLocked = std::fmod(t, 1.5f) < kFrame;
         }))
        EXPECT_NE(Push(step), 1);
}

TEST(TacticalFighter, StandsOverADefeatedEnemy) {
    TacticalFighter f;
    Situation s = At(0, 1);
    s.enemyDefeated = true;
    const Decision d = f.Step(s);
    EXPECT_FALSE(d.run);
    EXPECT_FALSE(d.jump);
    EXPECT_FALSE(d.specialAttack);
}
