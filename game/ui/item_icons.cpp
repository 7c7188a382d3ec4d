#include "game/ui/item_icons.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace game {

namespace {
std::unordered_map<std::string, engine::TexturePtr>& Cache() {
    static std::unordered_map<std::string, engine::TexturePtr> cache;
    return cache;
}
} // namespace

ItemIcons::ModelAxes ItemIcons::AxesOf(const engine::GameObject& model) {
    const engine::Mat4 toModel = glm::inverse(model.transform().localToWorldMatrix());
    engine::Vec3 lo(1e30f), hi(-1e30f);
    std::vector<const engine::Transform*> open{&model.transform()};
    while (!open.empty()) {
        const engine::Transform* t = open.back();
        open.pop_back();
        for (const engine::Transform* child : t->children()) open.push_back(child);
        const auto* renderer = t->gameObject().GetComponent<engine::MeshRenderer>();
        if (!renderer || !renderer->mesh()) continue;
        const engine::Mat4 m = toModel * t->localToWorldMatrix();
        const engine::Vec3 a = renderer->mesh()->boundsMin(), b = renderer->mesh()->boundsMax();
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 p(corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z);
            const engine::Vec3 q(m * engine::Vec4(p, 1));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
    ModelAxes axes;
    if (lo.x > hi.x) return axes; // no mesh: the defaults
    const engine::Vec3 extent = hi - lo;
    int longest = 0, thinnest = 0;
    for (int i = 1; i < 3; ++i) {
        if (extent[i] > extent[longest]) longest = i;
        if (extent[i] < extent[thinnest]) thinnest = i;
    }
    if (thinnest == longest) thinnest = (longest + 1) % 3; // a cube: any other axis
    axes.longest = engine::Vec3(0);
    axes.longest[longest] = std::abs(hi[longest]) >= std::abs(lo[longest]) ? 1.0f : -1.0f;
    axes.thinnest = engine::Vec3(0);
    axes.thinnest[thinnest] = 1;
    return axes;
}

engine::TexturePtr ItemIcons::Render(const std::string& templateName, const engine::IconOptions& options,
                                     const std::string& key, bool seenAlongThinnest) {
    if (templateName.empty() || !engine::Templates::Has(templateName)) return nullptr;
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    // Drawn when first shown, not when asked for: the screens ask for every icon as they are set
    // up, before the first frame, and most are not seen until a list opens. The model is built
    // from the random sequence as it stands now, so the picture is the one it would be now, and
    // the game's sequence is left as it is then.
    const std::string drawsNow = engine::Random::State();
    engine::TexturePtr icon = engine::Texture::Deferred(
        std::max(1, options.width), std::max(1, options.height), [templateName, options, drawsNow, seenAlongThinnest] {
            const std::string draws = engine::Random::State();
            engine::Random::SetState(drawsNow);
            std::vector<std::uint8_t> pixels;
            {
                // A scene of its own, so the model never joins the game's physics or scripts; the
                // game's scene is current again once it is gone.
                engine::Scene scratch;
                if (engine::GameObject* model = scratch.Instantiate(templateName)) {
                    engine::IconOptions o = options;
                    if (seenAlongThinnest) {
                        // The long axis across the diagonal, the view along the thinnest one and
                        // a little off it, as the fixed view does for a model standing up.
                        const ModelAxes axes = AxesOf(*model);
                        const engine::Vec3 middle = glm::cross(axes.thinnest, axes.longest);
                        o.viewDirection = axes.thinnest + 0.25f * middle - 0.2f * axes.longest;
                        o.up = axes.longest - middle;
                    }
                    pixels = engine::RenderIcon(*model, o)->pixels();
                }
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
    return Render(templateName, o, "long:" + templateName, true);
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
