/*
 * Show records the starting state and writes the text once; Apply then works out position, size
 * and colour from age_ alone. Update only advances age_ and calls Apply again, so no rounding
 * builds up in the transform between frames.
 */
#include "game/presentation/damage_number.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/text_label.h"

namespace game {

void DamageNumber::Show(std::int32_t amount, const engine::Vec3& position, const engine::Color& color, float scale) {
    age_ = 0;
    start_ = position;
    color_ = color;
    scale_ = scale;
    const std::string text = std::to_string(amount);
    if (engine::TextLabel* l = label.get()) l->text = text;
    if (engine::TextLabel* s = shadow.get()) s->text = text;
    Apply();
}

void DamageNumber::OnEnable() { age_ = 0; }

void DamageNumber::Update() {
    // The frame that crosses the lifetime still reaches Apply, which leaves the labels fully faded
    // when fadeShare is above zero.
    if (age_ >= lifetime) return;
    // Real time, so it reads during a hit-stop; paused, it waits.
    if (engine::Time::timeScale() > 0) age_ += engine::Time::unscaledDeltaTime();
    Apply();
}

void DamageNumber::Apply() {
    const float life = lifetime > 0 ? std::min(age_ / lifetime, 1.0f) : 1.0f;
    // Halfway through its life this gives 1 - 0.5 × 0.5 = 0.75, three quarters of the rise.
    const float climb = 1 - (1 - life) * (1 - life);  // quick at first, slowing near the top
    transform().SetPosition(start_ + engine::Vec3(0, rise * climb, 0));
    const float settle = popSeconds > 0 ? engine::Clamp01(age_ / popSeconds) : 1.0f;
    const float size = scale_ * (popScale + (1 - popScale) * settle);
    transform().SetLocalScale(engine::Vec3(size));
    const float fadeFrom = 1 - engine::Clamp01(fadeShare);
    // With fadeShare 0.35 fading starts at life 0.65; at 0.825 alpha is 0.175 / 0.35 = 0.5.
    const float alpha = life <= fadeFrom ? 1.0f : engine::Clamp01((1 - life) / std::max(1 - fadeFrom, 1e-3f));
    if (engine::TextLabel* l = label.get()) {
        l->color = color_;
        l->color.a = color_.a * alpha;
    }
    if (engine::TextLabel* s = shadow.get()) s->color.a = 0.75f * alpha;
}

} // namespace game
