/*
 * Rounds stick directions to signed bytes and back: 0.5 scales to 63.5, is stored as 64 and
 * returns as 64/127, about 0.504.
 */
#include "game/replay/match_input.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

std::int8_t Quantize(float v) {
    // Caught before the cast below, because converting NaN to an integer is undefined.
    if (!(v == v)) return 0; // NaN reads centred
    const float scaled = std::round(std::clamp(v, -1.0f, 1.0f) * static_cast<float>(StickInput::kScale));
    return static_cast<std::int8_t>(scaled);
}

} // namespace

StickInput QuantizeStick(engine::Vec2 direction, bool held) {
    return StickInput{Quantize(direction.x), Quantize(direction.y), held};
}

engine::Vec2 StickDirection(StickInput input) {
    constexpr float scale = static_cast<float>(StickInput::kScale);
    return engine::Vec2(static_cast<float>(input.x) / scale, static_cast<float>(input.y) / scale);
}

} // namespace game
