#pragma once
// The fixed on-screen joystick's look and touch: a round pad (this widget's rectangle) with a
// handle, drawn and fed by the canvas. The Joystick component sits on the same object, so showing
// and hiding the joystick shows and hides its pad. The finger that presses the pad drives it
// until it is lifted, whatever other fingers do.
#include "engine/ui/joystick.h"
#include "engine/ui/widget.h"

namespace engine {

class JoystickView : public Widget {
public:
    Color padColor{1, 1, 1, 0.18f};
    Color rimColor{1, 1, 1, 0.35f};
    Color handleColor{1, 1, 1, 0.55f};
    Color heldHandleColor{1, 1, 1, 0.85f};
    float handleFraction = 0.4f; // handle diameter over pad diameter
    float rangeFraction = 0.8f;  // how far the handle travels, over the pad radius

    Joystick* joystick() const;
    // Reference units (y down) to the joystick's units (y up).
    static Vec2 ToStick(const Vec2& p) { return {p.x, -p.y}; }

    void ArrangeChildren() override; // keeps the joystick's centre and range on the pad
    void Draw() override;
    bool interactive() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool inside) override;
    void OnPointerCancel() override;
};

} // namespace engine
