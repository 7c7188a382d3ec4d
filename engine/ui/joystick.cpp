/*
 * Turns pointer positions or an axis pair into one clamped stick direction. The first source to
 * press becomes the holder, and the other is ignored until release or reset. Both sources go
 * through the same press, move and release steps, so listeners get the same notifications from
 * either.
 */
#include "engine/ui/joystick.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace engine {
namespace {
Vec2 ClampLength(const Vec2& v, float maxLength) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero length returns here, so the division below is safe from it. With a limit of 1, (3, 4)
    // has length 5 and becomes (0.6, 0.8).
    if (!(len > maxLength)) return v;
    return v * (maxLength / len);
}
Vec2 Finite(const Vec2& v) {
    return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f};
}
} // namespace

Vec2 Joystick::ToDirection(const Vec2& handle) const {
    const float len = std::sqrt(handle.x * handle.x + handle.y * handle.y);
    // Outside the dead zone the value is not rescaled: with a dead zone of 0.2, a handle at 0.25
    // reads 0.25 at once.
    if (len == 0.0f || len < deadZone) return {0, 0};
    return handle;
}

void Joystick::ResetJoystick() {
    holder_ = Holder::None;
    pointerId_ = -1;
    handle_ = {0, 0};
    direction_ = {0, 0};
}

void Joystick::Show() { gameObject().SetActive(true); }
void Joystick::Hide() { gameObject().SetActive(false); }

bool Joystick::Contains(const Vec2& screenPoint) const {
    const Vec2 d = screenPoint - center;
    return d.x * d.x + d.y * d.y <= handleRange * handleRange;
}

void Joystick::Press(const Vec2& handle) {
    MoveHandle(handle);
    onPointerDown.Invoke();
}

void Joystick::MoveHandle(const Vec2& handle) {
    // Non-finite components become 0 before clamping, so they never reach the stored direction.
    handle_ = ClampLength(Finite(handle), 1.0f);
    direction_ = ToDirection(handle_);
}

void Joystick::Release() {
    // Listeners see the direction the stick had when it was let go; only then is it recentred.
    onPointerUp.Invoke();
    ResetJoystick();
}

void Joystick::PointerDown(const Vec2& screenPoint, int pointerId) {
    if (!isActiveAndEnabled() || holder_ != Holder::None) return;
    holder_ = Holder::Pointer;
    pointerId_ = pointerId;
    // A range of zero or less counts as 1, which avoids dividing by zero. With a range of 80, a
    // touch 40 units right of the centre gives (0.5, 0).
    const float range = handleRange > 0 ? handleRange : 1.0f;
    Press((screenPoint - center) / range);
}

void Joystick::Drag(const Vec2& screenPoint, int pointerId) {
    if (!isActiveAndEnabled() || holder_ != Holder::Pointer || pointerId != pointerId_) return;
    const float range = handleRange > 0 ? handleRange : 1.0f;
    MoveHandle((screenPoint - center) / range);
}

void Joystick::PointerUp(int pointerId) {
    if (holder_ != Holder::Pointer || pointerId != pointerId_) return;
    Release();
}

void Joystick::SetAxis(const Vec2& axis) {
    if (!isActiveAndEnabled() || holder_ == Holder::Pointer) return;
    const Vec2 a = Finite(axis);
    const bool centred = a.x == 0.0f && a.y == 0.0f;
    if (holder_ == Holder::None) {
        // A centred axis must not take the stick, or it would lock pointers out.
        if (centred) return;
        holder_ = Holder::Axis;
        Press(a);
        return;
    }
    if (!centred) {
        MoveHandle(a);
        return;
    }
    // Letting go of the keys returns the stick to the centre first: that is not the
    // release-while-pushed-out gesture.
    handle_ = {0, 0};
    direction_ = {0, 0};
    Release();
}

void Joystick::ReleasePushedOut() {
    if (holder_ == Holder::None) return;
    Release();
}

void Joystick::OnDisable() { ResetJoystick(); }

} // namespace engine
