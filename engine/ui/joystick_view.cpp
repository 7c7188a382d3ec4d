/*
 * Passes pointer events to the Joystick component on the same object and draws rim, pad and handle
 * from its state. Layout writes the joystick's centre and range, the pointer handlers hand it
 * fingers with y flipped, and drawing reads back its handle offset. Without that component, input
 * does nothing and the handle is drawn at rest.
 */
#include "engine/ui/joystick_view.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

Joystick* JoystickView::joystick() const { return gameObject().GetComponent<Joystick>(); }

void JoystickView::ArrangeChildren() {
    Joystick* j = joystick();
    if (!j) return;
    j->center = ToStick(rect().center());
    // Half the shorter side times rangeFraction: a 200 by 300 pad at 0.8 gives 80. The floor of 1
    // keeps the range positive on an empty rectangle.
    j->handleRange = std::max(1.0f, 0.5f * std::min(rect().width, rect().height) * rangeFraction);
}

void JoystickView::OnPointerDown(const PointerEvent& e) {
    if (Joystick* j = joystick()) {
        // The centre and range must match the current rectangle before the press is measured
        // against them.
        ArrangeChildren();
        j->PointerDown(ToStick(e.position), e.pointerId);
    }
}

void JoystickView::OnPointerDrag(const PointerEvent& e) {
    if (Joystick* j = joystick()) j->Drag(ToStick(e.position), e.pointerId);
}

void JoystickView::OnPointerUp(const PointerEvent& e, bool) {
    if (Joystick* j = joystick()) j->PointerUp(e.pointerId);
}

void JoystickView::OnPointerCancel() {
    // A gesture taken away is no release: the stick recentres without a notification.
    if (Joystick* j = joystick(); j && j->isHeld()) j->ResetJoystick();
}

void JoystickView::Draw() {
    const Rect r = rect();
    const float a = drawAlpha();
    const float d = std::min(r.width, r.height);
    const Vec2 c = r.center();
    auto disc = [&](const Vec2& at, float diameter, Color color) {
        color.a *= a;
        Draw2D::RoundedRect({at.x - diameter * 0.5f, at.y - diameter * 0.5f, diameter, diameter}, diameter * 0.5f,
                            color);
    };
    disc(c, d, rimColor);
    disc(c, d - 12 * scale(), padColor);
    Joystick* j = joystick();
    const Vec2 offset = j ? j->HandleOffset() : Vec2(0);
    const Vec2 h = c + Vec2(offset.x, -offset.y);
    disc(h, d * handleFraction, j && j->isHeld() ? heldHandleColor : handleColor);
}

} // namespace engine
