/*
 * Turns a quality choice and a window's logical size into a drawing scale and sample count,
 * keeping no state between calls.
 */
#include "engine/platform/render_budget.h"

#include <algorithm>
#include <cmath>

namespace engine {

RenderBudget BudgetFor(RenderQuality quality, double deviceRatio, double logicalWidth, double logicalHeight) {
    deviceRatio = deviceRatio > 0 && std::isfinite(deviceRatio) ? deviceRatio : 1;
    RenderBudget b;
    switch (quality) {
    case RenderQuality::High: b.scale = std::min(deviceRatio, 3.0); b.samples = 4; break;
    case RenderQuality::Low: b.scale = std::min(deviceRatio, 1.0); b.samples = 0; break;
    case RenderQuality::Auto: {
        const double logical = std::max(1.0, logicalWidth * logicalHeight);
        // At ratio 3 a 1280x720 window gets sqrt(2.25) = 1.5, which is no longer below 1.5, so no
        // MSAA.
        b.scale = std::min({deviceRatio, 2.0, std::sqrt(kAutoRenderPixels / logical)});
        // 2560x1440 at ratio 1 comes out at 0.75 and is raised to 1.
        b.scale = std::max(b.scale, std::min(deviceRatio, 1.0));
        b.samples = b.scale < 1.5 && logical * b.scale * b.scale <= kAutoRenderPixels ? 4 : 0;
        break;
    }
    }
    return b;
}

} // namespace engine
