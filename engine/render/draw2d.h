#pragma once
// Screen-space 2D drawing for the user interface: filled rectangles, images and text, in reference
// units (see Screen) with the origin at the top left and y down. Calls made during a frame (the
// OnGUI pass, or UI code before it) are drawn over the 3D scene in call order, then forgotten.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

class Draw2D {
public:
    static void FillRect(const Rect& rect, const Color& color);
    // `uv` picks part of the texture (0..1, origin top left).
    static void Image(const Rect& rect, const TexturePtr& texture, const Color& tint = Color::White(),
                      const Rect& uv = {0, 0, 1, 1});
    // Text whose first line's top edge is at `position.y`; x is the left edge, the centre or the
    // right edge by `align`. `size` is the line height in reference units.
    static void Text(const std::string& text, const Vec2& position, float size, const Color& color,
                     TextAlign align = TextAlign::Left, const FontPtr& font = nullptr);
    static Vec2 MeasureText(const std::string& text, float size, const FontPtr& font = nullptr);

    // What was recorded this frame (for renderers).
    struct Command {
        enum class Kind { Rect, Image, Text } kind = Kind::Rect;
        Rect rect;
        Color color;
        TexturePtr texture;
        Rect uv;
        std::string text;
        float size = 0;
        TextAlign align = TextAlign::Left;
        FontPtr font;
    };
    static const std::vector<Command>& commands();
    static void Clear();
};

} // namespace engine
