#pragma once
// A damage number that pops up over a struck fighter: it appears large, settles to its size,
// rises and fades out. It runs on real time, so it shows through a hit-stop, and holds while the
// game is paused. Taken from a pool; each activation starts it over, Show sets what it says.
#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class TextLabel;
}

namespace game {

class DamageNumber : public engine::Component {
public:
    engine::Handle<engine::TextLabel> label;   // the number
    engine::Handle<engine::TextLabel> shadow;  // a dark copy just behind it, for contrast (may be none)
    float lifetime = 0.9f;       // s of real time on screen
    float rise = 0.5f;           // world units it climbs over its life
    float popScale = 1.7f;       // its size at the pop, relative to its settled size
    float popSeconds = 0.12f;    // s to settle from the pop
    float fadeShare = 0.35f;     // last share of its life over which it fades out

    // Shows `amount` at `position` (world), in `color`, `scale` times the authored size.
    void Show(std::int32_t amount, const engine::Vec3& position, const engine::Color& color, float scale);
    bool isShowing() const { return age_ < lifetime; }

    void OnEnable() override;
    void Update() override;

private:
    void Apply();

    float age_ = 0;
    float scale_ = 1;
    engine::Vec3 start_{0};
    engine::Color color_ = engine::Color::White();
};

} // namespace game
