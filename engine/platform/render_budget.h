#pragma once
// How finely a window draws for the player's render quality (engine/core/render_quality.h): drawn
// pixels per logical pixel (a CSS pixel in the browser, a window coordinate natively) and
// multisampling. The browser's canvas and the native window follow the same rule:
//   high: the device's pixels (at most 3 per logical pixel), 4x MSAA;
//   low:  one pixel per logical pixel at most, no MSAA;
//   auto: at most 2 pixels per logical pixel and at most a full-HD frame's pixels (never below one
//         per logical pixel), and 4x MSAA only below 1.5 pixels per logical pixel and within that
//         full-HD budget: on a sharper screen the edges are fine already, a phone at ratio 3 with
//         MSAA drew about 3x slower, and beyond full HD the multisampled target costs more than a
//         phone's or a software GPU's frame can spare.
#include "engine/core/render_quality.h"

namespace engine {

struct RenderBudget {
    double scale = 1; // drawn pixels per logical pixel
    int samples = 0;  // 0: no multisampling
};

inline constexpr double kAutoRenderPixels = 1920.0 * 1080.0;

// `deviceRatio`: the display's pixels per logical pixel (1 on an ordinary desktop screen; not
// positive or not finite reads as 1); `logicalWidth` x `logicalHeight`: the window's or canvas's
// size in logical pixels.
RenderBudget BudgetFor(RenderQuality quality, double deviceRatio, double logicalWidth, double logicalHeight);

} // namespace engine
