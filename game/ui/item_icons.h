#pragma once
// Icons drawn from the items' own models: the template is built once in a scene of its own, drawn
// on the CPU (engine::RenderIcon) the first time the icon's pixels are read, and kept by name.
#include <string>

#include "engine/render/icon_renderer.h"

namespace engine {
class GameObject;
}

namespace game {

class ItemIcons {
public:
    // The main axes of a model's meshes in the model's own space: the axis it is longest along,
    // pointing to the end that reaches further from its origin (a weapon's head, its grip being
    // the origin), and the axis it is thinnest along (a blade's flat side looks along it).
    struct ModelAxes {
        engine::Vec3 longest{0, 1, 0}, thinnest{0, 0, 1};
    };
    static ModelAxes AxesOf(const engine::GameObject& model);

    // The icon of a template (a weapon, a hair style), seen from the front; none for an empty or
    // unknown name. A template without meshes gives a clear picture.
    static engine::TexturePtr OfTemplate(const std::string& templateName);
    // A long thin model (a weapon) turned to lie across the icon's diagonal, so it fills it, and
    // seen along its thinnest axis, so its shape shows (a hammer's head across its handle).
    static engine::TexturePtr OfLongTemplate(const std::string& templateName);
    // A map's thumbnail: a wide view of its template from the fight's camera side.
    static engine::TexturePtr MapThumbnail(const std::string& templateName);
    static void Clear();

private:
    static engine::TexturePtr Render(const std::string& templateName, const engine::IconOptions& options,
                                     const std::string& key, bool seenAlongThinnest = false);
};

} // namespace game
