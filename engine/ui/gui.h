#pragma once
// The immediate-mode pass: components draw from OnGUI in screen pixels (origin top left), over
// the canvas. `depth` orders such drawing: lower depths draw over higher ones.
#include <string>

#include "engine/core/color.h"
#include "engine/render/draw2d.h"

namespace engine {

class GUI {
public:
    static constexpr int kBaseLayer = 1000; // above every canvas layer

    static int depth();
    static void SetDepth(int depth);
    // Tint of what follows.
    static Color color();
    static void SetColor(const Color& color);

    // `pixels`: x, y, width, height in screen pixels.
    static void DrawTexture(const Rect& pixels, const TexturePtr& texture);
    // Text at `fontSize` pixels, left aligned and centred vertically in the rectangle.
    static void Label(const Rect& pixels, const std::string& text, int fontSize);
    // A mid-grey texture for backgrounds.
    static const TexturePtr& greyTexture();
};

} // namespace engine
