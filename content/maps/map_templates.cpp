// The maps. Each is built from one Theme: a plateau of solid ground for the fight (its top at
// kMapGroundTop, tagged "Ground"), set in a valley whose floor and hills or mountains fill the
// horizon, with trees and props placed behind the fight plane (+z, away from the camera) and a
// fall volume far below. Nothing but the plateau and the fall volume collides.
#include "content/maps/map_templates.h"

#include <cstdint>
#include <string>

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/tag_controller.h"
#include "game/fighter/fall_detector.h"
#include "game/gameflow/map.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;

namespace {

enum class TreeKind { Broadleaf, Pine, Cactus };
enum class BackdropKind { Hills, Mountains, Mesas };

// kThemes fills this by position, so a field moved or inserted here must move in every entry of
// that table too. A Pine theme also needs a real backdropCap whatever its backdrop, since AddTree
// paints the snow on the branches with it. A Cactus theme leaves trunk unused: stem and arms take
// the crown colour.
struct Theme {
    MapEntry entry;
    engine::SkyMaterial sky;
    Color groundTop, groundSide, valley;
    BackdropKind backdrop;
    Color backdropColor, backdropCap; // the cap tops mountains (snow); unused for hills and mesas
    TreeKind tree;
    Color trunk, crown;
    Color rock, bush;
    std::uint32_t layoutSeed;
};

const Theme kThemes[] = {
    {{"meadow", "Green Meadow", "Map.Meadow"},
     {Color(0.22f, 0.47f, 0.9f), Color(0.8f, 0.9f, 0.97f), Color(0.42f, 0.52f, 0.32f)},
     Color(0.42f, 0.66f, 0.28f), Color(0.45f, 0.32f, 0.2f), Color(0.36f, 0.58f, 0.26f),
     BackdropKind::Hills, Color(0.3f, 0.5f, 0.25f), Color(0, 0, 0),
     TreeKind::Broadleaf, Color(0.4f, 0.26f, 0.14f), Color(0.2f, 0.5f, 0.18f),
     Color(0.55f, 0.55f, 0.52f), Color(0.26f, 0.55f, 0.2f), 11u},
    {{"desert", "Dusty Canyon", "Map.Desert"},
     {Color(0.3f, 0.52f, 0.85f), Color(0.98f, 0.82f, 0.58f), Color(0.7f, 0.55f, 0.36f)},
     Color(0.86f, 0.72f, 0.46f), Color(0.66f, 0.42f, 0.25f), Color(0.8f, 0.64f, 0.4f),
     BackdropKind::Mesas, Color(0.72f, 0.4f, 0.24f), Color(0, 0, 0),
     TreeKind::Cactus, Color(0.25f, 0.5f, 0.22f), Color(0.25f, 0.5f, 0.22f),
     Color(0.6f, 0.45f, 0.32f), Color(0.55f, 0.55f, 0.3f), 23u},
    {{"snow", "Frozen Peaks", "Map.Snow"},
     {Color(0.4f, 0.55f, 0.78f), Color(0.88f, 0.91f, 0.96f), Color(0.8f, 0.83f, 0.88f)},
     Color(0.9f, 0.93f, 0.97f), Color(0.55f, 0.6f, 0.68f), Color(0.84f, 0.88f, 0.94f),
     BackdropKind::Mountains, Color(0.45f, 0.5f, 0.6f), Color(0.96f, 0.97f, 1.0f),
     TreeKind::Pine, Color(0.35f, 0.24f, 0.16f), Color(0.12f, 0.34f, 0.24f),
     Color(0.62f, 0.72f, 0.82f), Color(0.92f, 0.94f, 0.98f), 37u},
};

// The plateau: wide enough for the zombies' entry points, deep enough to lie under the camera.
constexpr float kGroundHeight = 6;                      // the valley floor is this far below the top
// Together these make the ground 90 deep with its centre at z = 5, not at the fight plane z = 0.
constexpr float kGroundNearZ = -40, kGroundFarZ = 50;   // the camera looks along +z from z < 0
constexpr float kFallVolumeY = -30;                     // a body part reaching it is out of the fight
constexpr float kValleyY = kMapGroundTop - kGroundHeight;

// A fixed layout per map (independent of the match's random numbers).
class Layout {
public:
    // The multiplication wraps modulo 2^32, which is well defined for unsigned numbers, and
    // spreads nearby seeds such as 11 and 23 far apart.
    explicit Layout(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    float Range(float lo, float hi) {
        // One step of a linear congruential generator. Its low bits repeat with short periods, so
        // the lowest 8 are dropped; the 24 left fit a float exactly. A state of 0x80000000 becomes
        // 8388608 / 16777216 = 0.5, so Range(-2, 2) gives 0.
        state_ = state_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }

private:
    std::uint32_t state_;
};

// The colour lightened (k > 1) or darkened (k < 1).
Color Shade(const Color& c, float k) {
    // Each channel is capped at 1, so 0.5 at k = 1.12 becomes 0.56 while 0.96 stops at 1. Alpha
    // passes through unchanged.
    auto f = [k](float v) { return v * k > 1 ? 1.0f : v * k; };
    return Color(f(c.r), f(c.g), f(c.b), c.a);
}

// Position, rotation and scale are relative to the parent, so pieces shrink and grow with it. A
// null mesh makes a bare node to hang other parts on, as AddTree does for its root. No collider is
// added here, which keeps scenery out of the physics.
GameObject* Part(Scene& scene, const std::string& name, GameObject* parent, engine::MeshPtr mesh, const Color& color,
                 const Vec3& position, const Vec3& scale = Vec3(1), const Vec3& euler = Vec3(0)) {
    GameObject* go = scene.CreateGameObject(name, &parent->transform());
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalRotation(engine::Euler(euler));
    go->transform().SetLocalScale(scale);
    if (mesh) go->AddComponent<engine::MeshRenderer>(std::move(mesh), color);
    return go;
}

void AddGround(Scene& scene, GameObject* root, const Theme& t) {
    const Vec3 size(2 * kMapGroundHalfWidth, kGroundHeight, kGroundFarZ - kGroundNearZ);
    GameObject* ground = scene.CreateGameObject("Ground", &root->transform());
    ground->SetTag("Ground");
    // The object's origin is the centre of the box: with a top of 0 and a height of 6 it sits at y
    // = -3, so the collider spans -6 to 0 and z from -40 to 50. The two meshes below are placed
    // from that centre.
    ground->transform().SetLocalPosition(Vec3(0, kMapGroundTop - kGroundHeight / 2, (kGroundNearZ + kGroundFarZ) / 2));
    ground->AddComponent<engine::BoxCollider>()->SetSize(size);
    ground->AddComponent<game::TagController>()->defaultTags = {"ground"};  // arrows stick in it
    // The sides in the earth's colour, a thin top layer in the ground's.
    Part(scene, "GroundBody", ground, engine::Primitives::Box(size - Vec3(0.02f, 0.3f, 0.02f)), t.groundSide,
         Vec3(0, -0.15f, 0));
    // The body is 5.7 high and shifted down by 0.15, so it ends at local y = 2.7, just where this
    // 0.3 layer begins; the layer ends at 3, level with the collider's top. The body is also 0.01
    // narrower on each side, so the two side faces don't lie in one plane.
    Part(scene, "GroundTop", ground, engine::Primitives::Box(Vec3(size.x, 0.3f, size.z)), t.groundTop,
         Vec3(0, kGroundHeight / 2 - 0.15f, 0));
}

void AddFallVolume(Scene& scene, GameObject* root) {
    GameObject* fall = scene.CreateGameObject("FallVolume", &root->transform());
    fall->transform().SetLocalPosition(Vec3(0, kFallVolumeY, 0));
    auto* box = fall->AddComponent<engine::BoxCollider>();
    // Centred on y = -30 and 10 high, the volume is first met at y = -25. Its 2000 by 2000 extent
    // reaches far past the plateau, so a body flung well off the edge still falls into it.
    box->SetSize(Vec3(2000, 10, 2000));
    // A trigger reports the overlap without stopping the body, so nothing comes to rest on it.
    box->SetIsTrigger(true);
    fall->AddComponent<game::FallDetector>();
}

// `at` is the foot of the tree and `size` scales the whole. The pieces below are laid out for size
// 1, with y = 0 at the ground, so their numbers need no change for bigger or smaller trees.
GameObject* AddTree(Scene& scene, GameObject* parent, const Theme& t, const Vec3& at, float size) {
    GameObject* tree = Part(scene, "Tree", parent, nullptr, Color::White(), at, Vec3(size));
    tree->AddComponent<game::Tree>();
    switch (t.tree) {
    case TreeKind::Broadleaf:
        Part(scene, "Trunk", tree, engine::Primitives::UnitCylinder(), t.trunk, Vec3(0, 1.0f, 0),
             Vec3(0.35f, 1.0f, 0.35f));
        Part(scene, "Crown", tree, engine::Primitives::UnitSphere(), t.crown, Vec3(0, 2.6f, 0), Vec3(2.2f, 1.9f, 2.2f));
        Part(scene, "Crown", tree, engine::Primitives::UnitSphere(), Shade(t.crown, 1.12f), Vec3(0.5f, 3.3f, -0.2f),
             Vec3(1.4f));
        break;
    case TreeKind::Pine:
        Part(scene, "Trunk", tree, engine::Primitives::UnitCylinder(), t.trunk, Vec3(0, 0.6f, 0),
             Vec3(0.3f, 0.6f, 0.3f));
        for (int i = 0; i < 3; ++i) {
            // Three tiers, each higher and narrower than the last: needles at y 1.6, 2.5 and 3.4
            // with widths 2.4, 1.8 and 1.2. Each tier's snow sits 0.45 above its needles and is
            // less than half as wide, so green shows below it.
            const float k = static_cast<float>(i);
            Part(scene, "Needles", tree, engine::Primitives::UnitCone(), t.crown, Vec3(0, 1.6f + 0.9f * k, 0),
                 Vec3(2.4f - 0.6f * k, 1.6f, 2.4f - 0.6f * k));
            Part(scene, "Snow", tree, engine::Primitives::UnitCone(), t.backdropCap, Vec3(0, 2.05f + 0.9f * k, 0),
                 Vec3(1.1f - 0.3f * k, 0.7f, 1.1f - 0.3f * k));
        }
        break;
    case TreeKind::Cactus:
        Part(scene, "Stem", tree, engine::Primitives::UnitCapsule(), t.crown, Vec3(0, 1.2f, 0),
             Vec3(0.45f, 1.2f, 0.45f));
        Part(scene, "ArmLeft", tree, engine::Primitives::UnitCapsule(), t.crown, Vec3(-0.45f, 1.4f, 0),
             Vec3(0.28f, 0.45f, 0.28f));
        Part(scene, "ArmRight", tree, engine::Primitives::UnitCapsule(), t.crown, Vec3(0.45f, 1.8f, 0),
             Vec3(0.26f, 0.4f, 0.26f));
        break;
    }
    return tree;
}

void AddDecoration(Scene& scene, GameObject* root, const Theme& t) {
    GameObject* deco = scene.CreateGameObject("Decoration", &root->transform());
    // The trees, rocks and bushes below share this one sequence, so adding or removing a single
    // draw moves everything placed after it.
    Layout layout(t.layoutSeed);
    // Trees in two rows behind the fight, and a few in the valley.
    for (float x = -kMapGroundHalfWidth + 3; x < kMapGroundHalfWidth - 2; x += 7.5f) {
        // x runs from -37 to 30.5 in steps of 7.5, ten trees to a row. With the shift of up to 2
        // either way they stay within the plateau's edges at -40 and 40, and z from 6 keeps them
        // behind the fighters at z = 0.
        AddTree(scene, deco, t, Vec3(x + layout.Range(-2, 2), kMapGroundTop, layout.Range(6, 10)),
                layout.Range(0.8f, 1.1f));
        // The back row shifts only to the right, by up to 5, which tends to put its trees in the
        // gaps of the front row. At most x reaches 35.5, still on the ground.
        AddTree(scene, deco, t, Vec3(x + layout.Range(0, 5), kMapGroundTop, layout.Range(16, 28)),
                layout.Range(1.0f, 1.4f));
    }
    // z from 60 is past the plateau's far edge at 50, so these stand on the valley floor, 6 below
    // the fight. They are larger to stay visible at that distance.
    for (int i = 0; i < 14; ++i)
        AddTree(scene, deco, t, Vec3(layout.Range(-90, 90), kValleyY, layout.Range(60, 95)), layout.Range(1.6f, 2.4f));
    // Rocks and bushes (snow mounds on snow), half sunk into the ground.
    for (int i = 0; i < 18; ++i) {
        // Even turns make rocks and odd ones bushes, nine of each.
        const bool rock = i % 2 == 0;
        const float s = layout.Range(0.4f, 1.1f);
        Part(scene, rock ? "Rock" : "Bush", deco, engine::Primitives::UnitDome(), rock ? t.rock : t.bush,
             Vec3(layout.Range(-kMapGroundHalfWidth + 1, kMapGroundHalfWidth - 1), kMapGroundTop,
                  layout.Range(2.5f, 14)),
             Vec3(s * layout.Range(1.2f, 2.0f), s, s * layout.Range(1.0f, 1.6f)), Vec3(0, layout.Range(0, 180), 0));
    }
}

void AddBackdrop(Scene& scene, GameObject* root, const Theme& t) {
    GameObject* backdrop = scene.CreateGameObject("Backdrop", &root->transform());
    // The slab is 1 thick and centred half a unit below kValleyY, so its top lies exactly at the
    // valley level, -6. It is pushed out to z = 350 because the camera looks along +z: it covers z
    // from -250 to 950.
    Part(scene, "ValleyFloor", backdrop, engine::Primitives::Box(Vec3(1600, 1, 1200)), t.valley,
         Vec3(0, kValleyY - 0.5f, 350));
    // The offset gives the backdrop a sequence of its own, so changes to the number of trees or
    // rocks don't move the horizon.
    Layout layout(t.layoutSeed + 101);
    for (float x = -260; x <= 260; x += 26) {
        // Twenty-one shapes stand 26 apart from x = -260 to 260. The four draws come before the
        // switch and are the same for every kind, so changing a theme's backdrop keeps places and
        // sizes.
        const float z = layout.Range(110, 170), h = layout.Range(22, 45), w = layout.Range(30, 48);
        const Color shade = Shade(t.backdropColor, layout.Range(0.85f, 1.1f));
        switch (t.backdrop) {
        case BackdropKind::Hills:
            // Half sunk into the valley floor: only the upper half is ever seen.
            Part(scene, "Hill", backdrop, engine::Primitives::UnitDome(), shade, Vec3(x, kValleyY, z),
                 Vec3(w, h, w * 0.7f));
            break;
        case BackdropKind::Mountains:
            Part(scene, "Mountain", backdrop, engine::Primitives::UnitCone(), shade, Vec3(x, kValleyY + h / 2, z),
                 Vec3(w, h, w));
            // The cap is the mountain's own cone at 0.3 of its size, centred at 0.85 of the
            // height, so both tips meet. For h = 30 it covers y from 15 to 24 and the mountain
            // ends at 24 too. The slopes would coincide, so the cap moves 0.3 towards the camera
            // to be drawn in front.
            Part(scene, "SnowCap", backdrop, engine::Primitives::UnitCone(), t.backdropCap,
                 Vec3(x, kValleyY + h * 0.85f, z - 0.3f), Vec3(w * 0.3f, h * 0.3f, w * 0.3f));
            break;
        case BackdropKind::Mesas:
            Part(scene, "Mesa", backdrop, engine::Primitives::UnitCylinder(), shade, Vec3(x, kValleyY + h * 0.25f, z),
                 Vec3(w * 0.5f, h * 0.25f, w * 0.4f));
            // A slab a little wider than the mesa and lighter than its already varied shade, which
            // gives a rim that juts out.
            Part(scene, "MesaTop", backdrop, engine::Primitives::UnitCylinder(), Shade(shade, 1.12f),
                 Vec3(x, kValleyY + h * 0.5f + 0.4f, z), Vec3(w * 0.52f, 0.8f, w * 0.42f));
            break;
        }
    }
}

void AddSpawnPoints(Scene& scene, GameObject* root, game::Map& map) {
    auto point = [&](const char* name, float x) {
        GameObject* go = scene.CreateGameObject(name, &root->transform());
        // The points hang 5 above the ground's top, on the fight plane z = 0.
        go->transform().SetLocalPosition(Vec3(x, kMapGroundTop + 5, 0));
        return go;
    };
    map.spawnPointLeft = point("SpawnPointLeft", -4);
    map.spawnPointRight = point("SpawnPointRight", 4);
    map.spawnPointCenter = point("SpawnPointCenter", 0);
}

// The root stays at the origin, so local positions of its children are also heights and distances
// in the map. The Map component must exist before AddSpawnPoints, which stores the three points in
// it.
GameObject* BuildMap(Scene& scene, const Theme& t) {
    GameObject* root = scene.CreateGameObject(t.entry.templateName);
    auto* map = root->AddComponent<game::Map>();
    map->skyboxMaterial = t.sky;
    AddSpawnPoints(scene, root, *map);
    AddGround(scene, root, t);
    AddDecoration(scene, root, t);
    AddBackdrop(scene, root, t);
    AddFallVolume(scene, root);
    return root;
}

} // namespace

const std::vector<MapEntry>& Maps() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference. The order is that of kThemes.
    static const std::vector<MapEntry> maps = [] {
        std::vector<MapEntry> out;
        for (const Theme& t : kThemes) out.push_back(t.entry);
        return out;
    }();
    return maps;
}

void RegisterMapTemplates() {
    // The check lets this run more than once, as other registrations call it too. The builder
    // keeps a reference to its theme, which works because kThemes lives as long as the program; a
    // local table would leave it dangling.
    for (const Theme& t : kThemes)
        if (!engine::Templates::Has(t.entry.templateName))
            engine::Templates::Register(t.entry.templateName, [&t](Scene& scene) { return BuildMap(scene, t); });
}

} // namespace content
