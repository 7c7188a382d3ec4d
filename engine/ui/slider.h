#pragma once
// A horizontal slider: a track, its filled part and a round handle. A finger sets the value where
// it touches and drags it; left / right keys move it by `keyStep` while it has the focus.
#include "engine/core/event.h"
#include "engine/ui/widget.h"

namespace engine {

class Slider : public Widget {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    float keyStep = 0;  // 0: a twentieth of the range (1 for whole numbers)
    bool interactable = true;
    Color trackColor{1, 1, 1, 0.25f};
    Color fillColor{0.25f, 0.7f, 1.0f, 1.0f};
    Color handleColor = Color::White();
    Event<float> onValueChanged;
    // A change is over: the finger that moved the value let go, or a key stepped it (a place to
    // keep the value; onValueChanged fires on every step of a drag).
    Event<float> onRelease;

    float value() const { return value_; }
    // Clamps (and rounds, for whole numbers); raises onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 position of the value in the range.
    float normalizedValue() const;

    void Draw() override;
    bool interactive() const override { return interactable; }
    bool selectable() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override { SetFromPoint(e.position); }
    void OnPointerDrag(const PointerEvent& e) override { SetFromPoint(e.position); }
    void OnPointerUp(const PointerEvent&, bool) override { onRelease.Invoke(value_); }
    void OnPointerCancel() override { onRelease.Invoke(value_); }
    bool OnNavigate(const Vec2& direction) override;

private:
    float Constrain(float v) const;
    void SetFromPoint(const Vec2& p);
    float value_ = 0;
};

} // namespace engine
