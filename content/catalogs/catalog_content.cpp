/*
 * Holds constant tables of weapons, hair styles and skins and turns them into the game's catalog
 * definitions, default-owned lists and engine templates. The author functions clear a manager's
 * lists and refill them in table order, with maps taken from Maps() instead of a table here.
 * Definitions carry template names, not objects, so the register functions derive their names from
 * the same rows to keep both sides matching. Weapon rows only get empty placeholder objects here,
 * while hair rows get real models assembled from primitive meshes.
 */
#include "content/catalogs/catalog_content.h"

#include <memory>

#include "content/maps/map_templates.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "game/gameflow/game_manager.h"
#include "game/progress/catalogs.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using game::PriceType;

namespace {

constexpr int kRandom = game::WeaponDefinition::kRandomWeaponId;
constexpr int kNoHair = game::HairStyleDefinition::kNoHairId;

struct WeaponRow {
    int id;
    const char* name;
    // An empty string, not null, marks a row without templates; the helpers below dereference this
    // pointer.
    const char* prefab; // the preview template is the same name under "WeaponPreview."
    int price;
};
// The weapon templates are registered by the weapon code under these names.
const WeaponRow kWeapons[] = {
    {kRandom, "Random", "", 0},           {1, "Baseball Bat", "BaseballBat", 0}, {2, "Hammer", "Hammer", 150},
    {3, "Sword", "Sword", 200},           {4, "Axe", "Axe", 250},                {5, "Dagger", "Dagger", 0},
    {6, "Boomerang", "Boomerang", 300},   {7, "Arbalest", "Arbalest", 400},      {8, "Shotgun", "ShotGun", 450},
    {9, "Bomb", "Bomb", 350},             {10, "Torch", "Torch", 300},
};
// Ids from kWeapons. These are exactly the rows priced 0, so a change to a free item's price or id
// belongs here too.
const std::vector<int> kOwnedWeapons = {kRandom, 1, 5};
const std::vector<int> kZombieWeapons = {1, 5};

// Gives "Weapon.BaseballBat" for the bat and an empty string for the random entry. Both the
// catalog and the holder registration use this, so the names cannot drift apart.
std::string WeaponTemplate(const WeaponRow& w) { return *w.prefab ? std::string("Weapon.") + w.prefab : ""; }
std::string PreviewTemplate(const WeaponRow& w) { return *w.prefab ? std::string("WeaponPreview.") + w.prefab : ""; }

// ---- Hair ----

struct HairPiece {
    engine::MeshPtr mesh;
    Vec3 position;     // in the hair container, which sits on the crown (the face looks along +z)
    Vec3 euler{0};     // degrees
    Vec3 scale{1};
};
struct HairRow {
    int id;
    const char* name;
    // Full template name, with no prefix added later; empty means that no model is registered for
    // the row.
    const char* prefab;
    int price;
    Color color;
    std::vector<HairPiece> pieces;
};

// A sphere squashed in height that covers the crown: at the default 0.6 its half-height is 0.16 ×
// 0.6 = 0.096. Most styles start from it and add pieces.
HairPiece Cap(float flatten = 0.6f) {
    return {engine::Primitives::Sphere(0.16f), Vec3(0, 0.02f, -0.03f), Vec3(0), Vec3(1.05f, flatten, 1.0f)};
}

std::vector<HairPiece> Spikes() {
    std::vector<HairPiece> pieces = {Cap(0.5f)};
    const Vec3 tips[] = {
        {0, 0.1f, 0}, {0.08f, 0.07f, -0.04f}, {-0.08f, 0.07f, -0.04f}, {0, 0.07f, -0.1f}, {0, 0.06f, 0.07f}};
    // Each cone leans away from the centre in proportion to its offset, 300 degrees per unit. The
    // tip at x 0.08, z -0.04 gets Euler(-12, 0, -24), so it points sideways and back, while the
    // middle one stays upright.
    for (const Vec3& t : tips)
        pieces.push_back({engine::Primitives::Cone(0.045f, 0.16f), t, Vec3(t.z * 300, 0, -t.x * 300)});
    return pieces;
}

std::vector<HairPiece> Crest() {
    std::vector<HairPiece> pieces;
    for (int i = 0; i < 5; ++i) {
        // Five cones run from front to back at z 0.1, 0.04, -0.02, -0.08 and -0.14. The height
        // drops by 0.12 × |z| to follow the skull (0.088 at the front), and the pitch of z × 200
        // fans them from 20 degrees forward to 28 back.
        const float z = 0.1f - 0.06f * static_cast<float>(i);
        pieces.push_back({engine::Primitives::Cone(0.04f, 0.18f), Vec3(0, 0.1f - 0.012f * std::abs(z) * 10, z),
                          Vec3(z * 200, 0, 0)});
    }
    return pieces;
}

// Built on the first call and never changed afterwards. The hair templates keep references to
// these rows, so the vector must stay static and must not grow or be reordered at run time.
const std::vector<HairRow>& HairRows() {
    static const std::vector<HairRow> rows = {
        {kNoHair, "No Hair", "", 0, Color::Black(), {}},
        {0, "Short", "Hair.Short", 0, Color(0.12f, 0.1f, 0.08f), {Cap()}},
        {1, "Spiky", "Hair.Spiky", 0, Color(0.05f, 0.05f, 0.06f), Spikes()},
        {2, "Mohawk", "Hair.Mohawk", 100, Color(0.85f, 0.1f, 0.1f), Crest()},
        {3, "Afro", "Hair.Afro", 150, Color(0.16f, 0.1f, 0.06f),
         {{engine::Primitives::Sphere(0.24f), Vec3(0, 0.04f, -0.04f), Vec3(0), Vec3(1.05f, 0.9f, 1.0f)}}},
        {4, "Ponytail", "Hair.Ponytail", 150, Color(0.93f, 0.78f, 0.35f),
         {Cap(), {engine::Primitives::Capsule(0.05f, 0.3f), Vec3(0, -0.08f, -0.2f), Vec3(-30, 0, 0)}}},
        {5, "Bun", "Hair.Bun", 200, Color(0.4f, 0.24f, 0.12f),
         {Cap(), {engine::Primitives::Sphere(0.08f), Vec3(0, 0.12f, -0.07f)}}},
        {6, "Long", "Hair.Long", 250, Color(0.6f, 0.25f, 0.1f),
         {Cap(0.7f), {engine::Primitives::Box(Vec3(0.34f, 0.34f, 0.07f)), Vec3(0, -0.13f, -0.15f), Vec3(-8, 0, 0)}}},
    };
    return rows;
}
const std::vector<int> kOwnedHair = {kNoHair, 0, 1};

// Every piece takes the row's single colour. The root keeps its default transform, because piece
// positions are already relative to the hair container.
GameObject* BuildHair(Scene& scene, const HairRow& row) {
    GameObject* root = scene.CreateGameObject(row.name);
    for (const HairPiece& piece : row.pieces) {
        GameObject* go = scene.CreateGameObject("HairPiece", &root->transform());
        go->transform().SetLocalPosition(piece.position);
        go->transform().SetLocalRotation(engine::Euler(piece.euler));
        go->transform().SetLocalScale(piece.scale);
        go->AddComponent<engine::MeshRenderer>(piece.mesh, row.color);
    }
    return root;
}

// ---- Skins ----

struct SkinRow {
    int id;
    const char* name;
    Color color;
    PriceType priceType;
    // Counted in the currency of priceType: Lime costs 100 coins, Turquoise 2 gems.
    int price;
};
// Hues far apart, so two fighters are told apart at a glance.
const SkinRow kSkins[] = {
    {1, "Crimson", Color(0.85f, 0.12f, 0.12f), PriceType::Coin, 0},
    {2, "Ocean", Color(0.12f, 0.35f, 0.92f), PriceType::Coin, 0},
    {3, "Lime", Color(0.35f, 0.82f, 0.15f), PriceType::Coin, 100},
    {4, "Sunflower", Color(0.96f, 0.8f, 0.1f), PriceType::Coin, 100},
    {5, "Violet", Color(0.56f, 0.2f, 0.82f), PriceType::Coin, 150},
    {6, "Tangerine", Color(1.0f, 0.5f, 0.05f), PriceType::Coin, 150},
    {7, "Snow", Color(0.93f, 0.93f, 0.93f), PriceType::Coin, 200},
    {8, "Coal", Color(0.1f, 0.1f, 0.12f), PriceType::Coin, 200},
    {9, "Bubblegum", Color(1.0f, 0.45f, 0.72f), PriceType::Coin, 250},
    {10, "Turquoise", Color(0.1f, 0.8f, 0.82f), PriceType::Gem, 2},
};
const std::vector<int> kOwnedSkins = {1, 2};

} // namespace

void AuthorWeaponCatalog(game::WeaponManager& catalog) {
    // Clearing first lets the function run again without doubling the entries.
    catalog._WeaponDefinitions.clear();
    catalog._ZombieWeaponDefinitions.clear();
    for (const WeaponRow& w : kWeapons) {
        auto d = std::make_shared<game::WeaponDefinition>();
        d->ID = w.id;
        d->itemName = w.name;
        d->price = w.price;
        d->prefab = WeaponTemplate(w);
        d->weaponPreviewPrefab = PreviewTemplate(w);
        catalog._WeaponDefinitions.push_back(d);
        // Zombie weapons share the same definition object as the main list, so a change to one
        // shows in both. Their order follows kWeapons, not kZombieWeapons.
        for (int z : kZombieWeapons)
            if (z == w.id) catalog._ZombieWeaponDefinitions.push_back(d);
    }
}

void AuthorSkinCatalog(game::SkinManager& catalog) {
    catalog._HairStyleDefinitions.clear();
    catalog._SkinDefinitions.clear();
    for (const HairRow& h : HairRows()) {
        auto d = std::make_shared<game::HairStyleDefinition>();
        d->ID = h.id;
        d->itemName = h.name;
        d->price = h.price;
        // The definition has no colour set from the row; hair colour reaches the game only through
        // the template built under this name.
        d->prefab = h.prefab;
        catalog._HairStyleDefinitions.push_back(d);
    }
    for (const SkinRow& s : kSkins) {
        auto d = std::make_shared<game::SkinDefinition>();
        d->ID = s.id;
        d->itemName = s.name;
        d->color = s.color;
        d->priceType = s.priceType;
        d->price = s.price;
        catalog._SkinDefinitions.push_back(d);
    }
}

// Copied from Maps() once, on the first call, so later changes to that list would not appear here.
const std::vector<std::string>& MapIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const MapEntry& m : Maps()) out.push_back(m.id);
        return out;
    }();
    return ids;
}

void AuthorMapCatalog(game::MapManager& catalog) {
    catalog._MapDefinitions.clear();
    for (const MapEntry& m : Maps()) {
        auto d = std::make_shared<game::MapDefinition>();
        d->ID = m.id;
        d->mapName = m.name;
        d->prefab = m.templateName;
        catalog._MapDefinitions.push_back(d);
    }
    // Every map is unlocked from the start, so a new entry in Maps() needs no change here.
    catalog.defaultUnlockedMapIds = MapIds();
}

void AuthorDefaultOwnedItems(game::GameManager& manager) {
    manager.defaultUnlockedWeaponIds = kOwnedWeapons;
    manager.defaultUnlockedHairIds = kOwnedHair;
    manager.defaultUnlockedSkinIds = kOwnedSkins;
}

void RegisterHairTemplates() {
    for (const HairRow& h : HairRows()) {
        // Skips the bald row, which has no template, and names already taken, so repeated calls do
        // nothing more.
        if (!*h.prefab || engine::Templates::Has(h.prefab)) continue;
        // Capturing the row by reference is valid because HairRows() returns a static vector that
        // outlives the loop.
        engine::Templates::Register(h.prefab, [&h](Scene& scene) { return BuildHair(scene, h); });
    }
}

// The random row yields two empty names and gets no holder. The lambda copies the name, since the
// string it loops over is gone by the time the template is built.
void RegisterWeaponHolderTemplates() {
    for (const WeaponRow& w : kWeapons)
        for (const std::string& name : {WeaponTemplate(w), PreviewTemplate(w)})
            if (!name.empty() && !engine::Templates::Has(name))
                engine::Templates::Register(name, [name](Scene& scene) { return scene.CreateGameObject(name); });
}

} // namespace content
