// The AI's timers and level draws on a bare controller (no fighter, so it never has a target and
// only stands): when jumps, arm sweeps and special attacks come, and what the levels change.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/ai/ai_controller.h"

using namespace engine;
using game::AIController;

namespace {

constexpr float kFrame = 1.0f / 100.0f;

// Times are in game seconds; armChanges and armValues grow together, so equal indices describe the
// same sweep.
struct Recorder {
    std::vector<float> jumps, specials, armChanges, armValues;
    int stands = 0, runs = 0;
};

class BareAI : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new scene with one controller, and an empty record.
    void Fresh() {
        // Seeded before the controller exists, so every test and every level starts from the same
        // sequence of draws.
        Random::InitState(11);
        rec = Recorder{};
        now = 0;
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        ai = scene->CreateGameObject("Zombie 7")->AddComponent<AIController>();
        // `now` advances only after the tick, so a request is stamped with the start of its frame,
        // while an arm change is stamped with the end.
        ai->requestJump += [this] { rec.jumps.push_back(now); };
        ai->requestSpecialAttack += [this] { rec.specials.push_back(now); };
        ai->requestStand += [this] { ++rec.stands; };
        ai->requestRun += [this](Vec2) { ++rec.runs; };
    }
    // Runs `seconds` of frames of 10 ms, noting (in game time) when the arm axis changed.
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame; plain truncation could drop one when the
        // division lands just under a whole number.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            const float arm = ai->movementDirection.y;
            scene->Tick(kFrame);
            now += kFrame * scene->time().timeScale;
            if (ai->movementDirection.y != arm) {
                rec.armChanges.push_back(now);
                rec.armValues.push_back(ai->movementDirection.y);
            }
        }
    }
    static std::vector<float> Gaps(const std::vector<float>& times) {
        std::vector<float> gaps;
        // Starting at 1 gives no gaps for an empty list or a single time.
        for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        return gaps;
    }

    std::unique_ptr<Scene> scene;
    AIController* ai = nullptr;
    Recorder rec;
    float now = 0;
};

} // namespace

TEST_F(BareAI, SetUpSwitchesControlAndNeverDrawsSmart) {
    ai->SetUp(false);
    // Three seconds is past the first jump at 2 s, so a controller that was still on would show up
    // here.
    Run(3);
    EXPECT_EQ(rec.stands + rec.runs, 0);
    EXPECT_TRUE(rec.jumps.empty());

    int normal = 0, stupid = 0;
    // With 400 draws the tolerance of 0.08 accepts 268 to 332 NORMAL results around the expected
    // 300.
    for (int i = 0; i < 400; ++i) {
        ai->SetUp(true);
        EXPECT_TRUE(ai->enableControl);
        EXPECT_NE(ai->aiLevel, AIController::AILevel::SMART);
        (ai->aiLevel == AIController::AILevel::NORMAL ? normal : stupid) += 1;
    }
    // Three chances in four of NORMAL.
    EXPECT_NEAR(normal / 400.0, 0.75, 0.08);
    EXPECT_EQ(normal + stupid, 400);
}

TEST_F(BareAI, EachLevelTimesJumpsArmSweepsAndSpecialAttacks) {
    struct Level {
        AIController::AILevel level;
        float jumpMin, jumpMax, armRange, sweep, specialMin, specialMax;
    };
    const Level levels[] = {{AIController::AILevel::STUPID, 5, 10, 0.7f, 1.2f, 15, 30},
                            {AIController::AILevel::NORMAL, 8, 15, 0.4f, 0.8f, 8, 12},
                            {AIController::AILevel::SMART, 10, 20, 0.1f, 0.5f, 5, 10}};
    const float slack = 2 * kFrame;  // a timer fires on the first frame strictly past its period
    for (const Level& l : levels) {
        SCOPED_TRACE(static_cast<int>(l.level));
        Fresh();
        ai->SetUp(true);
        // Must follow SetUp, which draws a level of its own and would replace this one.
        ai->SetAILevel(l.level);
        LogCapture log;
        // Long enough for the slowest case: STUPID specials at 5, 35 and 65 s at the latest, and
        // SMART jumps at 2, 22, 42, 62 and 82 s, give or take some frames.
        Run(95);

        ASSERT_GE(rec.jumps.size(), 5u);
        // The first jump comes at 2 s on every level; the level's own range shows from the first
        // gap on. Specials (5 s) and arm sweeps (1 s) start the same way.
        EXPECT_NEAR(rec.jumps[0], 2, slack);
        for (float gap : Gaps(rec.jumps)) {
            // No slack below: a timer that waits until it is past its period can fire late but not
            // early.
            EXPECT_GE(gap, l.jumpMin);
            EXPECT_LE(gap, l.jumpMax + slack);
        }
        ASSERT_GE(rec.specials.size(), 3u);
        EXPECT_NEAR(rec.specials[0], 5, slack);
        for (float gap : Gaps(rec.specials)) {
            EXPECT_GE(gap, l.specialMin);
            EXPECT_LE(gap, l.specialMax + slack);
        }
        EXPECT_EQ(log.Count(LogLevel::Info, "Zombie 7 requestSpecialAttack?.Invoke();"),
                  static_cast<int>(rec.specials.size()));

        ASSERT_GE(rec.armChanges.size(), 10u);
        EXPECT_NEAR(rec.armChanges[0], 1, slack);
        for (float gap : Gaps(rec.armChanges)) EXPECT_NEAR(gap, l.sweep, slack);
        float lowest = 1, highest = -1;
        for (float v : rec.armValues) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        EXPECT_GE(lowest, -l.armRange);
        EXPECT_LE(highest, l.armRange);
        // For STUPID the values may span 1.4, from -0.7 to 0.7, and must cover more than half of
        // that.
        EXPECT_GT(highest - lowest, l.armRange);  // the draws spread over the range
        // Without a target the AI only ever stands.
        EXPECT_EQ(rec.runs, 0);
        EXPECT_GT(rec.stands, 0);
    }
}

TEST_F(BareAI, TimersFollowScaledTimeAndStopWhileOff) {
    ai->SetUp(true);
    scene->time().timeScale = 0.5f;
    Run(3.9f);  // 1.95 s of game time
    EXPECT_TRUE(rec.jumps.empty());
    // Another 0.1 s of game time makes 2.05 s, just past the first jump and far from a second.
    Run(0.2f);
    ASSERT_EQ(rec.jumps.size(), 1u);

    scene->time().timeScale = 1;
    ai->enableControl = false;
    // Compared exactly after 20 s: switching control off freezes the timers where they are instead
    // of resetting them or letting them run on.
    const float jumpTimer = ai->jumpTimer, specialTimer = ai->specialAttackTimer;
    Run(20);
    EXPECT_EQ(rec.jumps.size(), 1u);
    EXPECT_EQ(ai->jumpTimer, jumpTimer);
    EXPECT_EQ(ai->specialAttackTimer, specialTimer);
}

TEST_F(BareAI, AnUnknownLevelKeepsItsIntervals) {
    ai->SetUp(true);
    ai->SetAILevel(static_cast<AIController::AILevel>(7));
    // Jumps fall near 2, 4, 6, 8 and 10 s, and the sixth would need 12. The arm's 1 s interval
    // passes many times too, yet without a known level the axis stays at 0.
    Run(11);
    EXPECT_EQ(ai->jumpTime, 2);
    EXPECT_EQ(ai->specialAttackTime, 5);
    EXPECT_EQ(ai->rightArmYAxisTime, 1);
    EXPECT_EQ(ai->movementDirection.y, 0);
    EXPECT_EQ(rec.jumps.size(), 5u);  // still every 2 s
}
