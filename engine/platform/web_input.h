#pragma once
// Private to engine/platform: the browser's keyboard codes and gamepads mapped onto Input. Plain
// C++ (no emscripten), so the native tests check the mapping; web_window.cpp feeds it from
// emscripten's html5.h events.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/input.h"

namespace engine::web {

// KeyboardEvent.code ("KeyA", "Digit1", "ArrowLeft", "ShiftLeft", ...): the physical key, so the
// W/A/S/D and arrow sticks sit in the same place on every layout. Key::Unknown for other keys.
Key KeyFromCode(std::string_view code);

// One gamepad slot as the Gamepad API reports it in a frame, buttons and axes in the browser's
// "standard" layout (button 0 the bottom face button, 6/7 the analogue triggers, 12-15 the pad,
// 16 the guide button; axes 0/1 the left stick, 2/3 the right one, down and right positive).
struct GamepadSample {
    bool connected = false;
    std::string name;
    std::vector<bool> pressed;
    std::vector<double> values; // 0..1 per button
    std::vector<double> axes;   // -1..1
};

// Turns the per-frame samples of the gamepad slots into Input's connect, button and axis calls.
// A slot that connects (again) gets a fresh id: Input's ids are not reused while running.
class GamepadFeed {
public:
    void Sample(int slot, const GamepadSample& sample);
    void DisconnectAll();

private:
    struct Pad {
        int id = 0;
        std::vector<bool> held;  // by GamepadButton
        std::vector<float> axes; // by GamepadAxis
    };
    std::map<int, Pad> pads_; // by slot
    int nextId_ = 0;
};

} // namespace engine::web
