/*
 * Builds the basic widgets that screens are put together from and paints small icons for them.
 * Each builder creates a named child under the given parent, attaches one UI component through
 * Add, sets its look and returns a plain pointer, so the caller can go on adjusting it. An icon is
 * a function from a position to a colour; Draw wraps it in a deferred texture, Pixels samples it
 * into bytes when they are needed, and a function-local static keeps the texture for later calls.
 */
#include "content/ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/transform.h"
#include "engine/ui/image.h"

namespace content::ui {

using namespace engine;

Widget* Group(Scene& scene, Transform& parent, const std::string& name) {
    auto* w = Add<Widget>(scene, parent, name);
    w->Stretch();
    return w;
}

// The object's name is fixed to "Label" because LabelOf searches for it. The shadow offset grows
// with the type: size 48 gives 48 * 0.06 = 2.88 units.
Text* Label(Scene& scene, Transform& parent, const std::string& text, float size, const Color& color) {
    auto* t = Add<Text>(scene, parent, "Label");
    t->Stretch();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->effect = Text::Shadow(Vec2(0, size * 0.06f), Color(0, 0, 0, 0.4f));
    return t;
}

Button* MakeButton(Scene& scene, Transform& parent, const std::string& name, const std::string& label,
                   const Color& color, float fontSize) {
    auto* b = Add<Button>(scene, parent, name);
    b->color = color;
    b->cornerRadius = kRadius;
    // The border is the fill at 60% brightness with the same alpha, so it follows whatever colour
    // is passed in.
    b->borderColor = Color(color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, color.a);
    b->borderWidth = 5;
    b->minTouchSize = Vec2(kMinTouch);
    // An empty label creates no text object, and LabelOf then returns null for this button.
    if (!label.empty()) Label(scene, b->transform(), label, fontSize);
    return b;
}

Text* LabelOf(Button& button) {
    Transform* t = button.transform().Find("Label");
    return t ? t->gameObject().GetComponent<Text>() : nullptr;
}

Image* Panel(Scene& scene, Transform& parent, const std::string& name, const Color& color, float radius) {
    auto* p = Add<Image>(scene, parent, name);
    p->color = color;
    p->cornerRadius = radius;
    p->raycastTarget = true;
    return p;
}

Image* Backdrop(Scene& scene, Transform& parent) {
    auto* b = Add<Image>(scene, parent, "Backdrop");
    b->Stretch();
    b->ignoreSafeArea = true;
    b->color = palette::kDim;
    b->raycastTarget = true;
    b->modal = true;
    return b;
}

Image* Picture(Scene& scene, Transform& parent, const std::string& name, const TexturePtr& texture) {
    auto* p = Add<Image>(scene, parent, name);
    p->Stretch();
    p->texture = texture;
    p->preserveAspect = true;
    return p;
}

namespace icons {

namespace {
// Returns n * n RGBA pixels, row by row from the top, each averaged from a 3 by 3 grid of samples.
std::vector<std::uint8_t> Pixels(int n, const std::function<Color(float, float)>& shade) {
    std::vector<std::uint8_t> px(static_cast<size_t>(n) * n * 4);
    constexpr int kSamples = 3;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Color sum(0, 0, 0, 0);
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of the sub-cells, so they stay strictly inside
                    // -1..1: with n = 64 the first is (0 + 0.5 / 3) / 64 * 2 - 1, about -0.995.
                    const float u = (x + (sx + 0.5f) / kSamples) / n * 2 - 1,
                                v = (y + (sy + 0.5f) / kSamples) / n * 2 - 1;
                    const Color c = shade(u, v);
                    // Colour is weighted by alpha so that clear samples don't darken the edges.
                    // With three opaque white samples and six clear ones, the sums are 3, the
                    // colour is 3 / 3 = white and the alpha is 3 / 9.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            const float k = 1.0f / (kSamples * kSamples);
            const Color32 c(Color(sum.a > 0 ? sum.r / sum.a : 0, sum.a > 0 ? sum.g / sum.a : 0,
                                  sum.a > 0 ? sum.b / sum.a : 0, sum.a * k));
            const size_t i = (static_cast<size_t>(y) * n + x) * 4;
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = c.a;
        }
    return px;
}

// A picture from a coverage-and-colour function over -1..1 in both axes (y down), supersampled;
// drawn when its pixels are first read, so a run that never shows it never draws it.
TexturePtr Draw(int n, std::function<Color(float, float)> shade) {
    // The function runs after Draw has returned, so it is moved into the closure and must not
    // refer to the caller's locals.
    return Texture::Deferred(n, n, [n, shade = std::move(shade)] { return Pixels(n, shade); });
}
bool InBox(float u, float v, float x0, float y0, float x1, float y1) {
    return u >= x0 && u <= x1 && v >= y0 && v <= y1;
}
} // namespace

const TexturePtr& Coin() {
    static const TexturePtr t = Draw(96, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        if (r > 0.95f) return Color::Clear();
        if (r > 0.8f) return Color(0.8f, 0.55f, 0.08f);
        const bool mark = InBox(u, v, -0.12f, -0.45f, 0.12f, 0.45f);
        // Zero where u + v = 0.6; about +0.13 at the upper left of the face and -0.04 at the lower
        // right.
        const float shine = 0.15f * (1 - (u + v + 1.4f) * 0.5f);
        return mark ? Color(0.85f, 0.6f, 0.1f) : Color(1.0f, 0.84f + shine, 0.25f + shine);
    });
    return t;
}

const TexturePtr& Gem() {
    static const TexturePtr t = Draw(96, [](float u, float v) {
        // A cut stone: a flat top band over a point.
        const float top = -0.55f, girdle = -0.2f;
        if (v < top || v > 0.9f) return Color::Clear();
        // Half the stone's width at this height: 0.55 at the top, widening to 0.9 at the girdle,
        // then narrowing to 0 at v = 0.9. Both branches give 0.9 at the girdle, so the outline has
        // no step.
        const float half =
            v < girdle ? 0.55f + (v - top) / (girdle - top) * 0.35f : 0.9f * (0.9f - v) / (0.9f - girdle);
        if (std::abs(u) > half) return Color::Clear();
        const bool facet = v < girdle ? std::abs(u) < half * 0.45f : std::abs(u) < half * 0.35f;
        return facet ? Color(0.55f, 0.95f, 1.0f) : Color(0.2f, 0.7f, 0.95f);
    });
    return t;
}

const TexturePtr& Lock() {
    static const TexturePtr t = Draw(96, [](float u, float v) {
        const Color body(0.98f, 0.8f, 0.25f), dark(0.35f, 0.25f, 0.05f);
        if (InBox(u, v, -0.6f, -0.05f, 0.6f, 0.85f)) {
            const bool hole = (u * u + (v - 0.3f) * (v - 0.3f) < 0.02f) || InBox(u, v, -0.05f, 0.3f, 0.05f, 0.6f);
            return hole ? dark : body;
        }
        const float r = std::sqrt(u * u + (v + 0.05f) * (v + 0.05f));
        // The shackle is the upper half of a ring centred on the body's top edge, v = -0.05, so
        // its ends meet the body.
        if (v < -0.05f && r < 0.48f && r > 0.3f) return Color(0.85f, 0.85f, 0.9f);
        return Color::Clear();
    });
    return t;
}

const TexturePtr& Pause() {
    static const TexturePtr t = Draw(64, [](float u, float v) {
        const bool bar = InBox(u, v, -0.5f, -0.6f, -0.15f, 0.6f) || InBox(u, v, 0.15f, -0.6f, 0.5f, 0.6f);
        return bar ? Color::White() : Color::Clear();
    });
    return t;
}

const TexturePtr& Check() {
    static const TexturePtr t = Draw(64, [](float u, float v) {
        // Two strokes: down-right from the left, then up to the top right.
        auto segment = [&](float ax, float ay, float bx, float by) {
            const float dx = bx - ax, dy = by - ay;
            // Position of the nearest point along the stroke; the clamp keeps it between the ends,
            // which rounds them off. The two ends must differ, or this divides by zero.
            const float k = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            const float ex = u - ax - k * dx, ey = v - ay - k * dy;
            // Compares squared distance, so the stroke reaches about 0.17 to either side of its
            // line.
            return ex * ex + ey * ey < 0.03f;
        };
        return segment(-0.6f, 0.0f, -0.15f, 0.5f) || segment(-0.15f, 0.5f, 0.65f, -0.55f) ? Color::White()
                                                                                          : Color::Clear();
    });
    return t;
}

const TexturePtr& Play() {
    static const TexturePtr t = Draw(64, [](float u, float v) {
        // The half-height shrinks from 0.63 at the left edge to 0 at u = 0.6, a triangle pointing
        // right.
        return (u > -0.45f && u < 0.6f && std::abs(v) < (0.6f - u) * 0.6f) ? Color::White() : Color::Clear();
    });
    return t;
}

} // namespace icons

} // namespace content::ui
