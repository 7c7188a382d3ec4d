#pragma once
// The player's choice of render quality, "quality: auto / high / low" in the settings, kept in the
// settings store. The windows follow it, the browser's canvas and the native window alike: how many
// device pixels per logical pixel they draw and whether they multisample
// (engine/platform/render_budget.h).
#include "engine/core/settings.h"

namespace engine {

enum class RenderQuality : int { Auto = 0, High = 1, Low = 2 };

inline constexpr const char* kRenderQualityKey = "RenderQuality";

// Whether this build follows the setting (and so shows it): every build does.
inline constexpr bool RenderQualityAdjustable() { return true; }

inline RenderQuality GetRenderQuality() {
    const int stored = PlayerPrefs::GetInt(kRenderQualityKey, 0);
    return stored == 1 ? RenderQuality::High : stored == 2 ? RenderQuality::Low : RenderQuality::Auto;
}

// Counts the changes SetRenderQuality made, so a window can follow them without reading the
// settings every frame.
inline unsigned& RenderQualityChanges() {
    static unsigned changes = 0;
    return changes;
}

inline void SetRenderQuality(RenderQuality quality) {
    PlayerPrefs::SetInt(kRenderQualityKey, static_cast<int>(quality));
    PlayerPrefs::Save();
    ++RenderQualityChanges();
}

// auto, high, low, auto, ...
inline RenderQuality NextRenderQuality(RenderQuality quality) {
    return quality == RenderQuality::Auto ? RenderQuality::High
           : quality == RenderQuality::High ? RenderQuality::Low
                                            : RenderQuality::Auto;
}

inline const char* RenderQualityName(RenderQuality quality) {
    return quality == RenderQuality::High ? "HIGH" : quality == RenderQuality::Low ? "LOW" : "AUTO";
}

} // namespace engine
