#pragma once
// The screen's size and the reference canvas the user interface is laid out on (1920×1080,
// scaled uniformly to the screen). Both pointer input and 2D drawing use these conversions.
#include "engine/core/math.h"

namespace engine {

class Screen {
public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;

    // Drawable size in pixels (the window loop keeps it current; 1920×1080 when headless).
    static int width();
    static int height();
    static void SetSize(int width, int height);

    // 0 scales with the width, 1 with the height, values between blend the two logarithmically.
    static float matchWidthOrHeight();
    static void SetMatchWidthOrHeight(float match);
    // Screen pixels per reference unit.
    static float referenceScale();
    // The whole screen in reference units (1920×1080 on a 16:9 screen).
    static Vec2 referenceSize();
    // Pixels (origin top left) to reference units (origin top left) and back.
    static Vec2 ScreenToReference(const Vec2& pixels);
    static Vec2 ReferenceToScreen(const Vec2& reference);
};

} // namespace engine
