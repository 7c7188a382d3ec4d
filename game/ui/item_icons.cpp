#include "game/ui/item_icons.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"

namespace game {

namespace {
std::unordered_map<std::string, engine::TexturePtr>& Cache() {
    static std::unordered_map<std::string, engine::TexturePtr> cache;
    return cache;
}
} // namespace

engine::TexturePtr ItemIcons::Render(const std::string& templateName, const engine::IconOptions& options,
                                     const std::string& key) {
    if (templateName.empty() || !engine::Templates::Has(templateName)) return nullptr;
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    // Drawn when first shown, not when asked for: the screens ask for every icon as they are set
    // up, before the first frame, and most are not seen until a list opens. The model is built
    // from the random sequence as it stands now, so the picture is the one it would be now, and
    // the game's sequence is left as it is then.
    const std::string drawsNow = engine::Random::State();
    engine::TexturePtr icon = engine::Texture::Deferred(
        std::max(1, options.width), std::max(1, options.height), [templateName, options, drawsNow] {
            const std::string draws = engine::Random::State();
            engine::Random::SetState(drawsNow);
            std::vector<std::uint8_t> pixels;
            {
                // A scene of its own, so the model never joins the game's physics or scripts; the
                // game's scene is current again once it is gone.
                engine::Scene scratch;
                if (engine::GameObject* model = scratch.Instantiate(templateName))
                    pixels = engine::RenderIcon(*model, options)->pixels();
            }
            engine::Random::SetState(draws);
            return pixels; // a template without any mesh leaves the picture clear
        });
    Cache()[key] = icon;
    return icon;
}

engine::TexturePtr ItemIcons::OfTemplate(const std::string& templateName) {
    engine::IconOptions o;
    o.width = o.height = 128;
    o.viewDirection = engine::Vec3(0.25f, -0.2f, 1.0f);
    return Render(templateName, o, "item:" + templateName);
}

engine::TexturePtr ItemIcons::OfLongTemplate(const std::string& templateName) {
    engine::IconOptions o;
    o.width = o.height = 128;
    o.viewDirection = engine::Vec3(0.25f, -0.2f, 1.0f);
    o.up = engine::Vec3(-1, 1, 0); // the model's vertical shows at 45°
    o.margin = 0.1f;
    return Render(templateName, o, "long:" + templateName);
}

engine::TexturePtr ItemIcons::MapThumbnail(const std::string& templateName) {
    engine::IconOptions o;
    o.width = 320;
    o.height = 180;
    o.viewDirection = engine::Vec3(0, -0.3f, 1.0f);
    o.margin = 0;
    o.ambient = 0.55f;
    // The middle of the fight plane, where the fighters meet, under a daylight sky.
    o.frameMin = engine::Vec3(-9, -1, -3);
    o.frameMax = engine::Vec3(9, 6, 3);
    o.background = engine::Color(0.55f, 0.72f, 0.95f);
    return Render(templateName, o, "map:" + templateName);
}

void ItemIcons::Clear() { Cache().clear(); }

} // namespace game
