#pragma once
// The on-screen joystick: a round pad with a handle that a finger drags. It reports a direction
// (components in -1..1, length at most 1, (0, 0) while untouched, inside the dead zone or
// released) and two notifications:
//  - onPointerDown, raised when a finger touches the pad, AFTER the direction has been updated to
//    the touch point (a handler sees where the stick was touched);
//  - onPointerUp, raised when the finger leaves, BEFORE the direction is reset to (0, 0) (a handler
//    still sees where the stick was let go: releasing while pushed out is a gesture of its own).
//
// Showing and hiding the control activates and deactivates its scene object. Hiding drops a held
// pointer silently (no notification) and recentres the handle.
//
// The control knows nothing of windows or rendering: the pointer router (or a test) feeds it
// pointer positions in screen units with y pointing up, and keyboards or gamepads feed it an axis
// pair through SetAxis / ReleasePushedOut, so every rule of the touch control holds for them too.
// Drawing comes with the UI toolkit; HandleOffset() tells it where to put the handle.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {

class Joystick : public Component {
public:
    // Layout, in screen units: the pad's centre and the distance at which the handle is fully out.
    Vec2 center{0, 0};
    float handleRange = 100.0f;
    // Fraction of handleRange within which the stick reads (0, 0).
    float deadZone = 0.0f;

    // Raised after the direction was updated to the touch point.
    Event<> onPointerDown;
    // Raised before the direction is reset to (0, 0).
    Event<> onPointerUp;

    // The stick direction.
    Vec2 Direction() const { return direction_; }
    float Horizontal() const { return direction_.x; }
    float Vertical() const { return direction_.y; }
    // Offset of the handle from the pad's centre, in screen units (for drawing).
    Vec2 HandleOffset() const { return handle_ * handleRange; }
    // A pointer or an axis currently holds the stick.
    bool isHeld() const { return holder_ != Holder::None; }

    // Handle back to the centre, direction (0, 0); a held pointer is dropped without notification.
    void ResetJoystick();
    // Activates / deactivates the control's scene object.
    void Show();
    void Hide();

    // Whether a screen point lies on the pad (for pointer routing).
    bool Contains(const Vec2& screenPoint) const;

    // Pointer input (touch, mouse, or a test script). Only the pointer that pressed the stick moves
    // and releases it; input is ignored while the control is hidden or disabled.
    void PointerDown(const Vec2& screenPoint, int pointerId = 0);
    void Drag(const Vec2& screenPoint, int pointerId = 0);
    void PointerUp(int pointerId = 0);

    // Keyboard / gamepad input: an axis pair in -1..1 (longer vectors are cut to length 1). Leaving
    // (0, 0) presses the stick (pointer-down after the direction is set), moving drags it, and
    // returning to (0, 0) lets it go from the centre: the direction is (0, 0) when pointer-up is
    // raised, so letting go of the keys is never the "release while pushed out" gesture.
    // Ignored while a pointer holds the stick.
    void SetAxis(const Vec2& axis);
    // The key or button that stands for lifting the finger while the stick is pushed out: raises
    // pointer-up with the current direction, then recentres. A still-held axis presses the stick
    // again at its next SetAxis.
    void ReleasePushedOut();

    void OnDisable() override;

private:
    enum class Holder { None, Pointer, Axis };
    void Press(const Vec2& handle);
    void MoveHandle(const Vec2& handle);
    void Release();
    // Handle position (in units of handleRange, length <= 1) to stick direction (dead zone applied).
    Vec2 ToDirection(const Vec2& handle) const;

    Vec2 direction_{0, 0};
    Vec2 handle_{0, 0};
    Holder holder_ = Holder::None;
    int pointerId_ = -1;
};

} // namespace engine
