#pragma once
// Icons drawn from the items' own models: the template is built once in a scene of its own, drawn
// on the CPU (engine::RenderIcon) the first time the icon's pixels are read, and kept by name.
#include <string>

#include "engine/render/icon_renderer.h"

namespace game {

class ItemIcons {
public:
    // The icon of a template (a weapon, a hair style), seen from the front; none for an empty or
    // unknown name. A template without meshes gives a clear picture.
    static engine::TexturePtr OfTemplate(const std::string& templateName);
    // A long thin model (a weapon) turned to lie across the icon's diagonal, so it fills it.
    static engine::TexturePtr OfLongTemplate(const std::string& templateName);
    // A map's thumbnail: a wide view of its template from the fight's camera side.
    static engine::TexturePtr MapThumbnail(const std::string& templateName);
    static void Clear();

private:
    static engine::TexturePtr Render(const std::string& templateName, const engine::IconOptions& options,
                                     const std::string& key);
};

} // namespace game
