/*
 * Funnels a release over the button, a submit and a call from code into Click, which runs Clicked,
 * the sound and onClick in that order. Toggle flips in Clicked, so onClick handlers already see
 * its new state. The pressed flag decides the look and whether a release counts.
 */
#include "engine/ui/button.h"

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"

namespace engine {

void Button::Click() {
    if (!interactable || !visible()) return;
    const unsigned long long frame = scene().time().frameCount;
    if (frame == lastClickFrame_) return;
    lastClickFrame_ = frame;
    Clicked();
    Canvas::PlaySound(clickSound);
    onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (interactable) pressed_ = true;
}

void Button::OnPointerUp(const PointerEvent&, bool inside) {
    // Cleared before Click, so handlers find the button released.
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && inside) Click();
}

Rect Button::PressedRect() const {
    const Rect r = rect();
    if (!pressed_) return r;
    // Shrinks about the centre: 200 wide at 0.95 draws 190 wide, moved in by 5.
    const float w = r.width * pressedScale, h = r.height * pressedScale;
    return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

void Button::Draw() {
    const Color tint = !interactable ? disabledTint : pressed_ ? pressedTint : Color::White();
    DrawImage(PressedRect(), tint);
}

void Toggle::Clicked() {
    isOn = !isOn;
    onValueChanged.Invoke(isOn);
}

void Toggle::DrawOverChildren() {
    if (!isOn) return;
    const Rect r = PressedRect();
    const float k = std::min(r.width, r.height) * 0.25f;
    Color c = checkColor;
    c.a *= drawAlpha();
    Draw2D::RoundedRect({r.x + k, r.y + k, r.width - 2 * k, r.height - 2 * k}, k * 0.5f, c);
}

} // namespace engine
