/*
 * Draws a widget as a picture or as a flat rounded rectangle, cut off on the right by the fill
 * amount. The picture branch returns early, so corners and borders apply to flat colours only.
 */
#include "engine/ui/image.h"

#include <algorithm>

namespace engine {

namespace {
Color Times(const Color& a, const Color& b, float alpha) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a * alpha};
}
} // namespace

void Image::Draw() { DrawImage(rect(), Color::White()); }

void Image::DrawImage(const Rect& full, const Color& tint) const {
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill <= 0) return;
    const Color c = Times(color, tint, drawAlpha());
    Rect r = full;
    if (texture) {
        if (preserveAspect && texture->height() > 0 && r.height > 0) {
            const float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
            // A 200×100 picture in a 300×100 rectangle becomes 200 wide with 50 free on either
            // side.
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
            } else {
                const float h = r.width / aspect;
                r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
            }
        }
        // The source is cut by the same fraction as the target, so a partial fill reveals the
        // picture without squeezing it.
        Draw2D::Image({r.x, r.y, r.width * fill, r.height}, texture, c, {0, 0, fill, 1});
        return;
    }
    const float s = scale();
    if (borderWidth > 0 && borderColor.a > 0) {
        const float b = borderWidth * s;
        // The border is a full shape with the fill drawn over it, so it keeps its whole width at a
        // partial fill.
        Draw2D::RoundedRect(r, cornerRadius * s, Times(borderColor, tint, drawAlpha()));
        r = {r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b};
        if (r.width <= 0 || r.height <= 0) return;
        Draw2D::RoundedRect({r.x, r.y, r.width * fill, r.height}, std::max(0.0f, cornerRadius * s - b), c);
        return;
    }
    Draw2D::RoundedRect({r.x, r.y, r.width * fill, r.height}, cornerRadius * s, c);
}

} // namespace engine
