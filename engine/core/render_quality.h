#pragma once
// The player's choice of render quality, "quality: auto / high / low" in the settings, kept in the
// settings store. The browser build follows it (engine/platform/web_window.cpp): how many device
// pixels per CSS pixel it draws and whether it multisamples. The native builds draw at the
// window's own size and leave the control out of their settings.
#include "engine/core/settings.h"

namespace engine {

enum class RenderQuality : int { Auto = 0, High = 1, Low = 2 };

inline constexpr const char* kRenderQualityKey = "RenderQuality";

// Whether this build follows the setting (and so shows it).
inline constexpr bool RenderQualityAdjustable() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

inline RenderQuality GetRenderQuality() {
    const int stored = PlayerPrefs::GetInt(kRenderQualityKey, 0);
    return stored == 1 ? RenderQuality::High : stored == 2 ? RenderQuality::Low : RenderQuality::Auto;
}

inline void SetRenderQuality(RenderQuality quality) {
    PlayerPrefs::SetInt(kRenderQualityKey, static_cast<int>(quality));
    PlayerPrefs::Save();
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
