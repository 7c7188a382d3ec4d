#pragma once
// Screen-space 2D drawing for the user interface: filled rectangles, rounded panels, images and
// text, in reference units (see Screen) with the origin at the top left and y down. Calls made
// during a frame (the OnGUI pass, or UI code before it) are drawn over the 3D scene in layer
// order, then call order within a layer, and then forgotten.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // The overlap of two rectangles (zero-sized where they do not meet).
    Rect Intersect(const Rect& o) const;
};

// How text stands out from what is behind it: an outline around every glyph and/or a drop shadow.
struct TextEffect {
    Color outlineColor = Color::Clear();
    float outlineWidth = 0;      // reference units; 0: no outline
    Color shadowColor = Color::Clear();
    Vec2 shadowOffset{0, 0};     // reference units, y down; (0, 0): no shadow
};

class Draw2D {
public:
    static void FillRect(const Rect& rect, const Color& color);
    // A rectangle with rounded corners of `radius` reference units (cut to half the shorter side),
    // with a smooth edge.
    static void RoundedRect(const Rect& rect, float radius, const Color& color);
    // `uv` picks part of the texture (0..1, origin top left).
    static void Image(const Rect& rect, const TexturePtr& texture, const Color& tint = Color::White(),
                      const Rect& uv = {0, 0, 1, 1});
    // Text whose first line's top edge is at `position.y`; x is the left edge, the centre or the
    // right edge by `align`. `size` is the line height in reference units.
    static void Text(const std::string& text, const Vec2& position, float size, const Color& color,
                     TextAlign align = TextAlign::Left, const FontPtr& font = nullptr, const TextEffect& effect = {});
    static Vec2 MeasureText(const std::string& text, float size, const FontPtr& font = nullptr);

    // Clipping: what is drawn until the matching PopClip shows only inside `rect` (and inside the
    // clip around it). Pushes and pops pair up within one layer.
    static void PushClip(const Rect& rect);
    static void PopClip();

    // Commands recorded from now on go to `layer` (0 by default; higher layers draw on top).
    static void SetLayer(int layer);
    static int layer();

    // What was recorded this frame (for renderers), in drawing order.
    struct Command {
        enum class Kind { Rect, Image, Text, Clip } kind = Kind::Rect;
        Rect rect;             // Clip: the clip rectangle; width < 0 ends clipping
        Color color;
        TexturePtr texture;
        Rect uv;
        std::string text;
        float size = 0;
        TextAlign align = TextAlign::Left;
        FontPtr font;
        TextEffect effect;
        int layer = 0;
    };
    static const std::vector<Command>& commands();
    static void Clear();
};

} // namespace engine
