/*
 * Draws textures and text given in screen pixels by dividing them by the reference scale and
 * recording them through Draw2D. Depth and tint are shared by all callers and stay set until
 * changed, so set them before the draw they should affect.
 */
#include "engine/ui/gui.h"

#include "engine/render/screen.h"

namespace engine {

namespace {
struct State {
    int depth = 0;
    Color color = Color::White();
} g_gui;

Rect ToReference(const Rect& px) {
    const float s = Screen::referenceScale();
    return {px.x / s, px.y / s, px.width / s, px.height / s};
}

// Records into the layer of the current depth, leaving the caller's layer as it was.
template <class F>
void InDepthLayer(F draw) {
    const int previous = Draw2D::layer();
    // Lower depths get higher layers: depth 5 records into layer 995, depth -1 into 1001.
    Draw2D::SetLayer(GUI::kBaseLayer - g_gui.depth);
    draw();
    Draw2D::SetLayer(previous);
}
} // namespace

int GUI::depth() { return g_gui.depth; }
void GUI::SetDepth(int depth) { g_gui.depth = depth; }
Color GUI::color() { return g_gui.color; }
void GUI::SetColor(const Color& color) { g_gui.color = color; }

void GUI::DrawTexture(const Rect& pixels, const TexturePtr& texture) {
    InDepthLayer([&] { Draw2D::Image(ToReference(pixels), texture, g_gui.color); });
}

void GUI::Label(const Rect& pixels, const std::string& text, int fontSize) {
    InDepthLayer([&] {
        // The text is centred by its size: a 60-unit-high rectangle with size 20 starts it 20
        // units down.
        const Rect r = ToReference(pixels);
        const float size = static_cast<float>(fontSize) / Screen::referenceScale();
        Draw2D::Text(text, Vec2(r.x, r.y + (r.height - size) * 0.5f), size, g_gui.color);
    });
}

const TexturePtr& GUI::greyTexture() {
    static const TexturePtr grey = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{128, 128, 128, 255});
    return grey;
}

} // namespace engine
