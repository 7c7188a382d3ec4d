// The browser back end's mapping of DOM keyboard codes and Gamepad API samples onto Input.
#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/platform/web_input.h"

using namespace engine;

namespace {

class WebInputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }

    // A standard-layout pad with every button up and the sticks centred.
    static web::GamepadSample Pad(const char* name = "Xbox Wireless Controller (STANDARD GAMEPAD)") {
        web::GamepadSample s;
        s.connected = true;
        s.name = name;
        s.pressed.assign(17, false);
        s.values.assign(17, 0.0);
        s.axes.assign(4, 0.0);
        return s;
    }
};

} // namespace

TEST_F(WebInputTest, KeyboardCodesNameThePhysicalKeys) {
    const std::pair<const char*, Key> cases[] = {
        {"KeyA", Key::A},          {"KeyW", Key::W},         {"KeyZ", Key::Z},       {"Digit0", Key::Num0},
        {"Digit9", Key::Num9},     {"Space", Key::Space},    {"Enter", Key::Return}, {"NumpadEnter", Key::Return},
        {"ArrowLeft", Key::Left},  {"ArrowUp", Key::Up},     {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftCtrl}, {"AltRight", Key::RightAlt}, {"Escape", Key::Escape}, {"F11", Key::F11},
        // Not ours, or not a key name at all.
        {"KeyAA", Key::Unknown},   {"Keya", Key::Unknown},   {"Digit", Key::Unknown}, {"F1", Key::Unknown},
        {"Numpad4", Key::Unknown}, {"", Key::Unknown}};
    for (const auto& [code, key] : cases) EXPECT_EQ(web::KeyFromCode(code), key) << code;
}

TEST_F(WebInputTest, AGamepadSampleBecomesButtonEdgesAndAxes) {
    web::GamepadFeed feed;
    Input::BeginFrame();
    feed.Sample(0, Pad());
    ASSERT_EQ(Input::gamepads().size(), 1u);
    const int id = Input::gamepads()[0];
    EXPECT_EQ(Input::GamepadName(id), "Xbox Wireless Controller (STANDARD GAMEPAD)");

    // Frame 2: A and the pad's left pressed, left stick pushed up-left, right trigger half in.
    web::GamepadSample s = Pad();
    s.pressed[0] = s.pressed[14] = true;
    s.axes = {-0.5, -1.0, 0.25, 0.0};
    s.values[7] = 0.5;
    Input::BeginFrame();
    feed.Sample(0, s);
    EXPECT_TRUE(Input::GetButtonDown(id, GamepadButton::A));
    EXPECT_TRUE(Input::GetButton(id, GamepadButton::DpadLeft));
    EXPECT_FLOAT_EQ(Input::GetAxis(id, GamepadAxis::LeftX), -0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis(id, GamepadAxis::LeftY), -1.0f); // up is negative, as SDL reads it
    EXPECT_FLOAT_EQ(Input::GetAxis(id, GamepadAxis::RightX), 0.25f);
    EXPECT_FLOAT_EQ(Input::GetAxis(id, GamepadAxis::TriggerRight), 0.5f);
    // The triggers are axes, never buttons.
    EXPECT_FALSE(Input::GetButton(id, GamepadButton::LeftShoulder));

    // Frame 3: the same sample again reports no new edge; then A is let go.
    Input::BeginFrame();
    feed.Sample(0, s);
    EXPECT_FALSE(Input::GetButtonDown(id, GamepadButton::A));
    EXPECT_TRUE(Input::GetButton(id, GamepadButton::A));
    s.pressed[0] = false;
    Input::BeginFrame();
    feed.Sample(0, s);
    EXPECT_TRUE(Input::GetButtonUp(id, GamepadButton::A));

    // A short sample (a pad with fewer buttons and axes) reads the missing ones as released.
    web::GamepadSample small = Pad("tiny");
    small.pressed = {true};
    small.values = {1.0};
    small.axes = {0.3};
    Input::BeginFrame();
    feed.Sample(0, small);
    EXPECT_TRUE(Input::GetButtonDown(id, GamepadButton::A));
    EXPECT_TRUE(Input::GetButtonUp(id, GamepadButton::DpadLeft));
    EXPECT_FLOAT_EQ(Input::GetAxis(id, GamepadAxis::LeftY), 0.0f);
}

TEST_F(WebInputTest, APadThatComesBackGetsANewIdAndTwoPadsAreApart) {
    web::GamepadFeed feed;
    feed.Sample(0, Pad("first"));
    feed.Sample(1, Pad("second"));
    ASSERT_EQ(Input::gamepads().size(), 2u);
    const int first = Input::gamepads()[0], second = Input::gamepads()[1];
    EXPECT_NE(first, second);

    web::GamepadSample pressed = Pad("second");
    pressed.pressed[1] = true;
    feed.Sample(1, pressed);
    EXPECT_TRUE(Input::GetButton(second, GamepadButton::B));
    EXPECT_FALSE(Input::GetButton(first, GamepadButton::B));

    feed.Sample(0, web::GamepadSample{}); // unplugged
    EXPECT_FALSE(Input::HasGamepad(first));
    feed.Sample(0, Pad("first"));
    ASSERT_EQ(Input::gamepads().size(), 2u);
    for (const int id : Input::gamepads()) EXPECT_NE(id, first) << "ids are not reused";

    feed.DisconnectAll();
    EXPECT_TRUE(Input::gamepads().empty());
}
