#include "engine/render/draw2d.h"

#include <algorithm>
#include <cmath>

#include "engine/render/screen.h"

namespace engine {

namespace {
std::vector<Draw2D::Command>& List() {
    static std::vector<Draw2D::Command> list;
    return list;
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
    List().push_back(std::move(c));
}

void Draw2D::Image(const Rect& rect, const TexturePtr& texture, const Color& tint, const Rect& uv) {
    Command c;
    c.kind = Command::Kind::Image;
    c.rect = rect;
    c.color = tint;
    c.texture = texture ? texture : Texture::White();
    c.uv = uv;
    List().push_back(std::move(c));
}

void Draw2D::Text(const std::string& text, const Vec2& position, float size, const Color& color, TextAlign align,
                  const FontPtr& font) {
    Command c;
    c.kind = Command::Kind::Text;
    c.rect = {position.x, position.y, 0, 0};
    c.color = color;
    c.text = text;
    c.size = size;
    c.align = align;
    c.font = font ? font : Font::Default();
    List().push_back(std::move(c));
}

Vec2 Draw2D::MeasureText(const std::string& text, float size, const FontPtr& font) {
    return (font ? font : Font::Default())->Measure(text, size);
}

const std::vector<Draw2D::Command>& Draw2D::commands() { return List(); }
void Draw2D::Clear() { List().clear(); }

int Screen::width() { return g_screen.width; }
int Screen::height() { return g_screen.height; }
void Screen::SetSize(int width, int height) {
    g_screen.width = std::max(1, width);
    g_screen.height = std::max(1, height);
}
float Screen::matchWidthOrHeight() { return g_screen.match; }
void Screen::SetMatchWidthOrHeight(float match) { g_screen.match = Clamp01(match); }
float Screen::referenceScale() {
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
