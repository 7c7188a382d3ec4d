/*
 * Keeps a value inside a range and turns touches and key steps into changes of it. Both go through
 * SetValue, which notifies only when the constrained value differs. Touch mapping and drawing use
 * the same inset of half the height, so the two have to change together.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::Constrain(float v) const {
    // std::clamp would let a NaN through, and a NaN never equals itself, so each SetValue would
    // notify.
    if (!std::isfinite(v)) v = minValue;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) { value_ = Constrain(v); }

void Slider::SetValue(float v) {
    const float next = Constrain(v);
    if (next == value_) return;
    value_ = next;
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    const float span = maxValue - minValue;
    // Also works for a reversed range: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return span == 0 ? 0.0f : std::clamp((value_ - minValue) / span, 0.0f, 1.0f);
}

void Slider::SetFromPoint(const Vec2& p) {
    if (!interactable) return;
    const Rect r = rect();
    const float inset = r.height * 0.5f; // the handle's centre never leaves the track
    const float width = std::max(1.0f, r.width - 2 * inset);
    // On a slider 300 wide and 40 high at x 0, a touch at 150 gives (150 - 20) / 260 = 0.5.
    const float t = std::clamp((p.x - r.x - inset) / width, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

bool Slider::OnNavigate(const Vec2& d) {
    if (d.x == 0 || !interactable) return false;
    const float step = keyStep > 0 ? keyStep : wholeNumbers ? 1.0f : (maxValue - minValue) / 20.0f;
    SetValue(value_ + (d.x > 0 ? step : -step));
    // Fires even if the value was already at its end and did not move.
    onRelease.Invoke(value_);
    return true;
}

void Slider::Draw() {
    const Rect r = rect();
    const float a = drawAlpha() * (interactable ? 1.0f : 0.5f);
    const float inset = r.height * 0.5f;
    const float trackH = r.height * 0.32f;
    const Rect track{r.x + inset, r.y + (r.height - trackH) * 0.5f, r.width - 2 * inset, trackH};
    auto faded = [a](Color c) {
        c.a *= a;
        return c;
    };
    Draw2D::RoundedRect(track, trackH * 0.5f, faded(trackColor));
    const float hx = track.x + track.width * normalizedValue();
    // The fill runs half a track height past the handle's centre, which hides its rounded end
    // under the handle.
    Draw2D::RoundedRect({track.x, track.y, hx - track.x + trackH * 0.5f, trackH}, trackH * 0.5f, faded(fillColor));
    const float hr = r.height * 0.45f;
    Draw2D::RoundedRect({hx - hr - 2, r.center().y - hr + 3, 2 * hr + 4, 2 * hr}, hr, Color(0, 0, 0, 0.25f * a));
    Draw2D::RoundedRect({hx - hr, r.center().y - hr, 2 * hr, 2 * hr}, hr, faded(handleColor));
}

} // namespace engine
