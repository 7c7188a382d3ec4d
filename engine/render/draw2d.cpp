/*
 * Records 2D calls as commands in one process-wide list, which a renderer reads through commands()
 * and Clear() empties; nothing is drawn here. Each command is stamped with the current layer, and
 * the list is sorted only when read. Clips travel in the same list as state changes, so their
 * place among the draws matters. The screen size kept here gives the scale between pixels and
 * reference units. None of this state is locked, so recording and reading must not overlap across
 * threads.
 */
#include "engine/render/draw2d.h"

#include <algorithm>
#include <cmath>

#include "engine/render/screen.h"

namespace engine {

namespace {
struct Recording {
    std::vector<Draw2D::Command> list;
    std::vector<Rect> clips;  // open clips of the current layer, innermost last
    int layer = 0;
    bool sorted = true;
};
Recording& R() {
    static Recording r;
    return r;
}
void Push(Draw2D::Command c) {
    Recording& r = R();
    c.layer = r.layer;
    // Comparing with the last command is enough: while the list is sorted, that one has the
    // highest layer. Layers 0, 5, 0 clear the flag at the third.
    if (!r.list.empty() && r.list.back().layer > c.layer) r.sorted = false;
    r.list.push_back(std::move(c));
}
// A white disc with a one-texel soft rim: the corners of rounded rectangles.
const TexturePtr& Disc() {
    // Built on first use and then shared. Only alpha varies, so the tint alone sets the colour.
    static const TexturePtr disc = [] {
        constexpr int n = 128;
        std::vector<std::uint8_t> px(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                // With a radius of 64, alpha is 255 up to distance 63.5, 127 at 64 and 0 from
                // 64.5.
                px[static_cast<size_t>((y * n + x) * 4 + 3)] =
                    static_cast<std::uint8_t>(255 * Clamp01(n / 2.0f - d + 0.5f));
            }
        return std::make_shared<Texture>(n, n, std::move(px));
    }();
    return disc;
}
struct ScreenState {
    int width = 1920, height = 1080;
    float match = 0.5f;
} g_screen;
} // namespace

void Draw2D::FillRect(const Rect& rect, const Color& color) {
    Command c;
    c.kind = Command::Kind::Rect;
    c.rect = rect;
    c.color = color;
    Push(std::move(c));
}

void Draw2D::RoundedRect(const Rect& r, float radius, const Color& color) {
    // A 100x40 panel with radius 30 gets 20, so opposite corners meet without overlapping.
    const float k = std::clamp(radius, 0.0f, 0.5f * std::min(r.width, r.height));
    if (k <= 0.5f) {
        FillRect(r, color);
        return;
    }
    // Nine pieces: four disc quarters in the corners, the cross between them filled.
    const TexturePtr& disc = Disc();
    // The pieces must not overlap, or a translucent colour would blend twice and show seams.
    Image({r.x, r.y, k, k}, disc, color, {0, 0, 0.5f, 0.5f});
    Image({r.xMax() - k, r.y, k, k}, disc, color, {0.5f, 0, 0.5f, 0.5f});
    Image({r.x, r.yMax() - k, k, k}, disc, color, {0, 0.5f, 0.5f, 0.5f});
    Image({r.xMax() - k, r.yMax() - k, k, k}, disc, color, {0.5f, 0.5f, 0.5f, 0.5f});
    // For 100x40 and radius 10: a full-height column 80 wide, then two side strips of 10x20
    // between the corners.
    FillRect({r.x + k, r.y, r.width - 2 * k, r.height}, color);
    FillRect({r.x, r.y + k, k, r.height - 2 * k}, color);
    FillRect({r.xMax() - k, r.y + k, k, r.height - 2 * k}, color);
}

void Draw2D::Image(const Rect& rect, const TexturePtr& texture, const Color& tint, const Rect& uv) {
    Command c;
    c.kind = Command::Kind::Image;
    c.rect = rect;
    c.color = tint;
    // Without a texture the image becomes a plain rectangle in the tint.
    c.texture = texture ? texture : Texture::White();
    c.uv = uv;
    Push(std::move(c));
}

void Draw2D::Text(const std::string& text, const Vec2& position, float size, const Color& color, TextAlign align,
                  const FontPtr& font, const TextEffect& effect) {
    Command c;
    c.kind = Command::Kind::Text;
    c.rect = {position.x, position.y, 0, 0};
    c.color = color;
    c.text = text;
    c.size = size;
    c.align = align;
    c.font = font ? font : Font::Default();
    c.effect = effect;
    Push(std::move(c));
}

void Draw2D::PushClip(const Rect& rect) {
    Recording& r = R();
    // Each entry is already cut to the ones around it, so the innermost alone describes the whole
    // clip. Rectangles that do not meet give width 0, which still clips; only a negative width
    // ends clipping.
    const Rect clip = r.clips.empty() ? rect : rect.Intersect(r.clips.back());
    r.clips.push_back(clip);
    Command c;
    c.kind = Command::Kind::Clip;
    c.rect = clip;
    Push(std::move(c));
}

void Draw2D::PopClip() {
    Recording& r = R();
    // A pop without a push is ignored.
    if (r.clips.empty()) return;
    r.clips.pop_back();
    Command c;
    c.kind = Command::Kind::Clip;
    // A Clip command replaces the one before, so the enclosing clip has to be issued again.
    c.rect = r.clips.empty() ? Rect{0, 0, -1, -1} : r.clips.back();
    Push(std::move(c));
}

void Draw2D::SetLayer(int layer) {
    Recording& r = R();
    if (layer == r.layer) return;
    while (!r.clips.empty()) PopClip(); // a clip never leaks into another layer
    // Changed only after the pops, so the commands that end clipping carry the old layer and sort
    // behind the draws they clipped.
    r.layer = layer;
}
int Draw2D::layer() { return R().layer; }

Rect Rect::Intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vec2 Draw2D::MeasureText(const std::string& text, float size, const FontPtr& font) {
    return (font ? font : Font::Default())->Measure(text, size);
}

const std::vector<Draw2D::Command>& Draw2D::commands() {
    Recording& r = R();
    if (!r.sorted) {
        // The sort must be stable: call order within a layer decides what covers what and which
        // draws a clip affects.
        std::stable_sort(r.list.begin(), r.list.end(),
                         [](const Command& a, const Command& b) { return a.layer < b.layer; });
        r.sorted = true;
    }
    return r.list;
}
void Draw2D::Clear() {
    Recording& r = R();
    r.list.clear();
    r.clips.clear();
    r.layer = 0;
    r.sorted = true;
}

int Screen::width() { return g_screen.width; }
int Screen::height() { return g_screen.height; }
void Screen::SetSize(int width, int height) {
    // At least 1, so the logarithms in referenceScale() stay finite.
    g_screen.width = std::max(1, width);
    g_screen.height = std::max(1, height);
}
float Screen::matchWidthOrHeight() { return g_screen.match; }
void Screen::SetMatchWidthOrHeight(float match) { g_screen.match = Clamp01(match); }
float Screen::referenceScale() {
    // Blending logarithms makes opposite ratios cancel: width at twice the reference and height at
    // half give 1 and -1, so a match of 0.5 yields scale 1, where a plain average would give 1.25.
    const float logW = std::log2(static_cast<float>(g_screen.width) / kReferenceWidth);
    const float logH = std::log2(static_cast<float>(g_screen.height) / kReferenceHeight);
    return std::exp2(LerpUnclamped(logW, logH, g_screen.match));
}
Vec2 Screen::referenceSize() {
    return Vec2(static_cast<float>(g_screen.width), static_cast<float>(g_screen.height)) / referenceScale();
}
Vec2 Screen::ScreenToReference(const Vec2& pixels) { return pixels / referenceScale(); }
Vec2 Screen::ReferenceToScreen(const Vec2& reference) { return reference * referenceScale(); }

} // namespace engine
