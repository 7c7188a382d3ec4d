#pragma once
// Input devices: several fingers at once (touch), the mouse as one more finger, the keyboard and
// hot-plugged gamepads. Positions are screen pixels with the origin at the top left; Screen
// (engine/render/screen.h) converts them to the reference canvas of the user interface.
//
// State is per frame: the window loop calls BeginFrame() and then feeds the frame's events, so
// game code reading Input during the frame sees each finger's Began / Moved / Stationary / Ended
// phase and each key's down / up edge exactly once. Tests and replays feed events the same way.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    long long fingerId = 0;   // stable while the finger is down; the mouse is Input::kMouseFingerId
    Vec2 position{0};         // pixels, origin top left
    Vec2 deltaPosition{0};    // movement since the last frame
    Vec2 startPosition{0};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key {
    Unknown, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Return, Escape, Tab, Backspace, Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, F11, Count
};

enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

class Input {
public:
    static constexpr long long kMouseFingerId = -1;

    // Touch (and the mouse's left button as a finger while simulateTouchWithMouse is on).
    static int touchCount();
    static const Touch& GetTouch(int index); // index in 0..touchCount()-1
    static const std::vector<Touch>& touches();
    static const Touch* FindTouch(long long fingerId);
    static bool simulateTouchWithMouse();
    static void SetSimulateTouchWithMouse(bool on);

    // Mouse.
    static Vec2 mousePosition();
    static bool GetMouseButton(int button); // 0 left, 1 right, 2 middle
    // Wheel clicks this frame (y: away from the user is +; x: right is +).
    static Vec2 mouseWheel();

    // Keyboard.
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key); // went down this frame
    static bool GetKeyUp(Key key);   // went up this frame

    // Gamepads, by the id they got when plugged in (ids are not reused while running).
    static std::vector<int> gamepads();
    static bool HasGamepad(int id);
    static std::string GamepadName(int id);
    static bool GetButton(int gamepad, GamepadButton button);
    static bool GetButtonDown(int gamepad, GamepadButton button);
    static bool GetButtonUp(int gamepad, GamepadButton button);
    static float GetAxis(int gamepad, GamepadAxis axis); // sticks -1..1 (y down is +), triggers 0..1

    // Feeding. BeginFrame drops fingers that ended last frame, marks the others stationary and
    // clears the per-frame edges. A finger that goes down and up within one frame reports Began in
    // that frame and Ended in the next, so a quick tap is never lost.
    static void BeginFrame();
    static void TouchDown(long long fingerId, const Vec2& position);
    static void TouchMove(long long fingerId, const Vec2& position);
    static void TouchUp(long long fingerId, const Vec2& position);
    static void TouchCancel(long long fingerId);
    static void MouseMove(const Vec2& position);
    static void MouseButton(int button, bool down, const Vec2& position);
    static void MouseWheel(const Vec2& clicks);
    static void KeyChange(Key key, bool down);
    static void GamepadConnected(int id, const std::string& name);
    static void GamepadDisconnected(int id);
    static void GamepadButtonChange(int id, GamepadButton button, bool down);
    static void GamepadAxisChange(int id, GamepadAxis axis, float value);
    // Lifts every finger, key and button (focus lost) and forgets all state.
    static void ReleaseAll();
    static void Reset();
};

} // namespace engine
