// Input as the game sees it: fingers, the mouse as a finger, keys and gamepads, fed through the
// same SDL translation the window loop uses.
#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/platform/sdl_input.h"

using namespace engine;

namespace {

// Hand-built SDL events go through FeedSdlEvent, and the outcome is read back from Input's static
// queries. That state is global, so the fixture resets it before and after each test. A test opens
// a frame with BeginFrame, feeds the frame's events and then checks phases and edges; the next
// BeginFrame ages them, so a Began or Moved finger turns Stationary and an Ended one disappears.
// Events carry window fractions or pixels, but the expected positions are in pixels of a kW by kH
// window.
constexpr int kW = 1000, kH = 500;

// Takes pixels and divides them by the window size, because SDL finger events carry fractions:
// (100, 400) is sent as (0.1, 0.8) and should come back as 100 and 400.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / kW;
    e.tfinger.y = y / kH;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    // ASSERT_TRUE returns from this helper only, so a refused event marks the test failed but the
    // test body runs on.
    static void Feed(const SDL_Event& e) { ASSERT_TRUE(FeedSdlEvent(e, kW, kH)); }
    // A missing finger is recorded as a failure and a default Touch is returned, so the
    // expectations that follow can still run without a null dereference.
    static const Touch& T(long long id) {
        const Touch* t = Input::FindTouch(id);
        EXPECT_NE(t, nullptr) << "finger " << id;
        static Touch none;
        return t ? *t : none;
    }
};

} // namespace

TEST_F(InputTest, TwoSimultaneousFingersAreIndependentPointers) {
    // Frame 1: both fingers go down (left and right halves, as two players on one phone).
    Input::BeginFrame();
    Feed(Finger(SDL_FINGERDOWN, 7, 100, 400));
    Feed(Finger(SDL_FINGERDOWN, 9, 900, 400));
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(T(7).phase, TouchPhase::Began);
    EXPECT_EQ(T(9).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(T(7).position.x, 100);
    EXPECT_FLOAT_EQ(T(9).position.x, 900);

    // Frame 2: only the left one moves.
    Input::BeginFrame();
    Feed(Finger(SDL_FINGERMOTION, 7, 150, 380));
    EXPECT_EQ(T(7).phase, TouchPhase::Moved);
    // The delta is taken from the previous position: 150 - 100 = 50 and 380 - 400 = -20. The start
    // position stays where the finger went down.
    EXPECT_EQ(T(7).deltaPosition, Vec2(50, -20));
    EXPECT_EQ(T(7).startPosition, Vec2(100, 400));
    EXPECT_EQ(T(9).phase, TouchPhase::Stationary);
    EXPECT_EQ(T(9).deltaPosition, Vec2(0));

    // Frame 3: the right one lifts while the left keeps moving.
    Input::BeginFrame();
    Feed(Finger(SDL_FINGERMOTION, 7, 160, 380));
    Feed(Finger(SDL_FINGERUP, 9, 905, 400));
    EXPECT_EQ(T(7).phase, TouchPhase::Moved);
    EXPECT_EQ(T(9).phase, TouchPhase::Ended);
    // The up event's own coordinates count, so the finger ends at 905 and not at its last held
    // 900.
    EXPECT_EQ(T(9).position, Vec2(905, 400));

    // Frame 4: the lifted finger is gone, the other is still held.
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, AQuickTapWithinOneFrameIsStillSeenDownThenUp) {
    Input::BeginFrame();
    Feed(Finger(SDL_FINGERDOWN, 3, 10, 10));
    Feed(Finger(SDL_FINGERUP, 3, 10, 10));
    // The lift is held back for a frame. Showing Ended at once would hide the press from code that
    // polls once per frame.
    EXPECT_EQ(T(3).phase, TouchPhase::Began);
    Input::BeginFrame();
    EXPECT_EQ(T(3).phase, TouchPhase::Ended);
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseIsOneMoreFingerUnlessSynthesisedFromTouch) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 40;
    down.button.y = 30;
    Input::BeginFrame();
    Feed(down);
    EXPECT_EQ(T(Input::kMouseFingerId).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButton(0));

    // A mouse event SDL made up from a finger is not a second pointer.
    SDL_Event fake = down;
    fake.button.which = SDL_TOUCH_MOUSEID;
    // Feed expects true here as well: the event counts as handled even though it adds no pointer.
    Feed(fake);
    EXPECT_EQ(Input::touchCount(), 1);

    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Input::BeginFrame();
    Feed(up);
    EXPECT_EQ(T(Input::kMouseFingerId).phase, TouchPhase::Ended);

    Input::SetSimulateTouchWithMouse(false);
    // Moves past the frame in which the mouse finger was Ended, so the count below starts without
    // it.
    Input::BeginFrame();
    Input::BeginFrame();
    Feed(down);
    EXPECT_EQ(Input::touchCount(), 0);
    // The button state is kept apart from the simulated finger and still follows the mouse with
    // simulation off.
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The setting is static, so it is switched on again for later tests.
    Input::SetSimulateTouchWithMouse(true);
}

TEST_F(InputTest, KeysHaveOneDownAndOneUpEdgeAndIgnoreRepeats) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    Input::BeginFrame();
    Feed(e);
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    Input::BeginFrame();
    e.key.repeat = 1;
    Feed(e);
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    e.type = SDL_KEYUP;
    // The release arrives in the same frame as the repeat, and its up edge is visible at once,
    // without a BeginFrame.
    Feed(e);
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));
}

TEST_F(InputTest, GamepadsComeAndGoWithTheirButtonsAndAxes) {
    // The pad is registered directly under id 4; the events below reach it because their "which"
    // field holds the same id.
    Input::GamepadConnected(4, "Pad");
    ASSERT_EQ(Input::gamepads(), std::vector<int>{4});
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 4;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Input::BeginFrame();
    Feed(e);
    EXPECT_TRUE(Input::GetButtonDown(4, GamepadButton::A));
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = 4;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The lowest 16-bit value must read as exactly -1. Dividing by 32767 without a clamp would
    // give about -1.00003.
    axis.caxis.value = -32768;
    Feed(axis);
    EXPECT_FLOAT_EQ(Input::GetAxis(4, GamepadAxis::LeftX), -1.0f);

    // Focus loss lifts everything held.
    Input::ReleaseAll();
    EXPECT_FALSE(Input::GetButton(4, GamepadButton::A));
    // The release leaves an up edge as a real one would, even in the frame of the press.
    EXPECT_TRUE(Input::GetButtonUp(4, GamepadButton::A));
    EXPECT_FLOAT_EQ(Input::GetAxis(4, GamepadAxis::LeftX), 0.0f);

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 4;
    Feed(removed);
    EXPECT_TRUE(Input::gamepads().empty());
    EXPECT_FALSE(Input::GetButton(4, GamepadButton::A)); // unknown pads read as released
}
