#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/joystick.h"
#include "game/fighter/input_controller.h"

using namespace engine;
using namespace game;

namespace {

// An input controller and a stick centred at (0, 0) whose handle range is 100 screen units, so a
// finger at (25, 20) reads (0.25, 0.20). Every request is recorded with the frame it came in.
struct Rig {
    Scene scene;
    Joystick* stick = nullptr;
    InputController* input = nullptr;
    std::vector<std::string> requests;

    explicit Rig(bool isAI = false, bool withStick = true) {
        GameObject* stickGo = scene.CreateGameObject("LeftJoystick");
        stick = stickGo->AddComponent<Joystick>();
        stick->handleRange = 100;
        stickGo->SetActive(false);  // the screen's sticks start hidden
        input = scene.CreateGameObject("Player_1")->AddComponent<InputController>();
        input->requestRun += [this](Vec2 d) {
            char b[48];
            std::snprintf(b, sizeof b, "run (%.2f, %.2f)", d.x, d.y);
            requests.push_back(b);
        };
        input->requestStand += [this] { requests.push_back("stand"); };
        input->requestJump += [this] { requests.push_back("jump"); };
        input->requestSpecialAttack += [this] { requests.push_back("special"); };
        input->SetUp(withStick ? stick : nullptr, isAI);
    }
    // Runs one frame and returns the requests raised by it (including pointer notifications given
    // before it).
    std::vector<std::string> Frame() {
        scene.Tick(0.016f);
        auto out = requests;
        requests.clear();
        return out;
    }
    using V = std::vector<std::string>;
};

}  // namespace

TEST(InputController, AHumanStickIsShownRecentredAndSendsRunOrStandEveryFrame) {
    Rig r;
    EXPECT_TRUE(r.stick->gameObject().activeSelf());
    EXPECT_TRUE(r.input->enableJoystickControl);
    EXPECT_EQ(r.Frame(), Rig::V{"stand"});
    // The touch frame has one run from the pointer-down and one from the every-frame step.
    r.stick->PointerDown({50, -10});
    EXPECT_EQ(r.Frame(), (Rig::V{"run (0.50, -0.10)", "run (0.50, -0.10)"}));
    EXPECT_EQ(r.Frame(), Rig::V{"run (0.50, -0.10)"});
}

TEST(InputController, JumpsOnlyAboveNinetyPercentUp) {
    struct Case {
        float y;
        Rig::V frame;
    };
    for (const Case& c : {Case{95, {"run (0.00, 0.95)", "jump"}}, Case{90, {"run (0.00, 0.90)"}}}) {
        Rig r;
        r.stick->PointerDown({0, c.y});
        r.Frame();
        EXPECT_EQ(r.Frame(), c.frame) << c.y;
        EXPECT_EQ(r.Frame(), c.frame) << c.y;
    }
}

TEST(InputController, LettingGoPushedOutFiresTheSpecialAttackElseStands) {
    struct Case {
        Vec2 point;
        const char* onRelease;
    };
    // Lengths 0.32 and 0.28 either side of the 0.3 threshold. The let-go counts in the next frame
    // the stick is read, from where it was held in the frame before.
    for (const Case& c : {Case{{25, 20}, "special"}, Case{{20, 20}, "stand"}}) {
        Rig r;
        r.stick->PointerDown(c.point);
        r.Frame();
        r.stick->PointerUp();
        EXPECT_TRUE(r.requests.empty()) << c.onRelease;
        EXPECT_EQ(r.Frame(), (Rig::V{c.onRelease, "stand"})) << c.onRelease;
        EXPECT_EQ(r.Frame(), Rig::V{"stand"});
    }
}

TEST(InputController, KeyboardDrivesTheSameRules) {
    Rig r;
    r.stick->SetAxis({1, 0});
    EXPECT_EQ(r.Frame(), (Rig::V{"run (1.00, 0.00)", "run (1.00, 0.00)"}));
    r.stick->SetAxis({0, 0});  // letting go of the keys stands, never fires
    EXPECT_EQ(r.Frame(), (Rig::V{"stand", "stand"}));
    r.stick->SetAxis({-1, 0});
    r.Frame();
    r.stick->ReleasePushedOut();
    EXPECT_EQ(r.Frame(), (Rig::V{"special", "stand"}));
    // Let go and taken again by the still-pushed keys before the next read: the special fires,
    // and the press follows a frame later.
    r.stick->SetAxis({1, 0});
    r.Frame();
    r.stick->ReleasePushedOut();
    r.stick->SetAxis({1, 0});
    EXPECT_EQ(r.Frame(), (Rig::V{"special", "stand"}));
    EXPECT_EQ(r.Frame(), (Rig::V{"run (1.00, 0.00)", "run (1.00, 0.00)"}));
}

TEST(InputController, AnAIFighterHidesItsStickAndNeverListens) {
    Rig r(/*isAI=*/true);
    EXPECT_FALSE(r.stick->gameObject().activeSelf());
    EXPECT_FALSE(r.input->enableJoystickControl);
    r.stick->Show();  // even when the stick is shown and touched again
    r.stick->PointerDown({0, 95});
    r.Frame();
    r.stick->PointerUp();
    EXPECT_TRUE(r.Frame().empty());
}

TEST(InputController, ClearedControlRaisesNothingWhateverTheStickDoes) {
    Rig r;
    r.input->enableJoystickControl = false;  // what defeat does
    r.stick->PointerDown({0, 95});
    r.Frame();
    r.stick->PointerUp();
    EXPECT_TRUE(r.Frame().empty());
}

TEST(InputController, SetUpOnceAndLeavesTheStickWhenDestroyed) {
    Rig r;
    Scene& scene = r.scene;
    auto* other = scene.CreateGameObject("RightJoystick")->AddComponent<Joystick>();
    r.input->SetUp(other, false);  // ignored
    EXPECT_EQ(r.input->joystick(), r.stick);
    EXPECT_EQ(other->onPointerUp.Count(), 0u);
    EXPECT_EQ(r.stick->onPointerUp.Count(), 1u);
    scene.Destroy(&r.input->gameObject());
    scene.Tick(0.016f);
    EXPECT_EQ(r.stick->onPointerUp.Count(), 0u);
    r.stick->PointerDown({0, 50});  // the stick outlives the fighter
    r.stick->PointerUp();
}

TEST(InputController, AHumanWithoutAStickRaisesNothing) {
    Rig r(/*isAI=*/false, /*withStick=*/false);
    EXPECT_TRUE(r.input->isInitialized());
    EXPECT_FALSE(r.input->enableJoystickControl);
    EXPECT_TRUE(r.Frame().empty());
}

namespace {
// Keeps every frame it hears, and gives them back by index.
struct Tape : IMatchInputSource, IMatchInputSink {
    std::vector<StickInput> frames;
    void Record(int seat, std::uint32_t frame, StickInput input) override {
        EXPECT_EQ(seat, 1);
        EXPECT_EQ(frame, frames.size());
        frames.push_back(input);
    }
    std::optional<StickInput> InputAt(int, std::uint32_t frame) override {
        if (frame >= frames.size()) return std::nullopt;
        return frames[frame];
    }
};
} // namespace

TEST(InputController, FramesRecordedFromTheStickReplayToTheSameRequests) {
    Tape tape;
    Rig live;
    live.input->SetInputSink(&tape, 1);
    std::vector<Rig::V> heard;
    const auto frame = [&] { heard.push_back(live.Frame()); };
    frame();
    live.stick->PointerDown({30, 95});  // rounded: 0.95 * 127 = 120.65 -> 121 -> 0.953
    frame();
    frame();
    live.stick->Drag({-60, 10});
    frame();
    live.stick->PointerUp();
    frame();
    frame();
    ASSERT_EQ(tape.frames.size(), 6u);
    EXPECT_EQ(tape.frames[1], (StickInput{38, 121, true}));
    EXPECT_EQ(heard[1], (Rig::V{"run (0.30, 0.95)", "run (0.30, 0.95)", "jump"}));
    EXPECT_EQ(tape.frames[4], (StickInput{-76, 13, false}));  // let go there: the special
    EXPECT_EQ(heard[4], (Rig::V{"special", "stand"}));

    Rig replayed;
    replayed.input->SetInputSource(&tape, 1);
    replayed.stick->PointerDown({90, 0});  // the stick is not read while a source feeds the fighter
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(replayed.Frame(), heard[i]) << "frame " << i;
    // Beyond the source's frames the stick is free.
    EXPECT_EQ(replayed.Frame(), Rig::V{"stand"});
}

TEST(InputController, StickRoundingIsSymmetricAndClamped) {
    EXPECT_EQ(QuantizeStick({1, -1}, true), (StickInput{127, -127, true}));
    EXPECT_EQ(QuantizeStick({2, -3}, false), (StickInput{127, -127, false}));
    EXPECT_EQ(QuantizeStick({0.5f, -0.5f}, true), (StickInput{64, -64, true}));
    EXPECT_EQ(QuantizeStick({std::nanf(""), 0}, true), (StickInput{0, 0, true}));
    EXPECT_EQ(StickDirection({127, -127, true}), Vec2(1, -1));
}
