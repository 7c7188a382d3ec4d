#pragma once
// Keyboard and gamepad play: the in-match sticks from keys and gamepad sticks, and the keys that
// go back, pause and resume on every screen.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Canvas;
class Joystick;
}

namespace game {

// Drives the two in-match sticks: W/A/S/D with Space (release while pushed out) and the arrows
// with Return, and the first two gamepads' left sticks with A. A key set or gamepad whose stick is
// hidden (the computer's fighter) drives the other one, so one player may use either hand.
class JoystickKeys : public engine::Component {
public:
    engine::Handle<engine::Joystick> left, right;
    float gamepadDeadZone = 0.2f;

    void Update() override;
};

// Escape / gamepad B goes back: closes the settings, the shop, resumes from the pause, leaves the
// customization or end screen for the main menu, and pauses a match. Gamepad Start pauses and
// resumes. While a match runs the arrow keys steer a fighter, so the canvas's focus keys are off.
class PanelKeys : public engine::Component {
public:
    engine::Handle<engine::Canvas> canvas;
    engine::Handle<engine::GameObject> consent; // the consent screen's content: back does nothing over it

    void Back();
    void TogglePause();

    void Start() override;
    void Update() override;

private:
    bool InMatch() const;
    // One key press acts once: Escape reaches both the canvas (back) and the match (pause).
    bool HandledThisFrame();
    unsigned long long handledFrame_ = ~0ull;
};

} // namespace game
