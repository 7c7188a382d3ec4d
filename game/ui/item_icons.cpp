#include "game/ui/item_icons.h"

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
    engine::TexturePtr icon;
    const std::string draws = engine::Random::State(); // the game's random sequence stays as it was
    {
        // A scene of its own, so the model never joins the game's physics or scripts; the game's
        // scene is current again once it is gone.
        engine::Scene scratch;
        if (engine::GameObject* model = scratch.Instantiate(templateName)) icon = engine::RenderIcon(*model, options);
    }
    engine::Random::SetState(draws);
    // A template without any mesh (a holder waiting for its model) gives no icon.
    if (icon) {
        bool drawn = false;
        for (size_t i = 3; i < icon->pixels().size() && !drawn; i += 4) drawn = icon->pixels()[i] != 0;
        if (!drawn) icon = nullptr;
    }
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
