// The authored catalogs and maps as the game ships them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/catalogs/catalog_content.h"
#include "content/content.h"
#include "content/maps/map_templates.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/fighter/fall_detector.h"
#include "game/gameflow/game_manager.h"
#include "game/gameflow/map.h"
#include "game/progress/catalogs.h"

using namespace engine;
using namespace game;

namespace {

// Fills the managers with the authored catalogs and checks them against fixed tables, the
// registered templates and scenes built from those templates. SetUp registers all content, creates
// one manager of each kind and lets the authoring functions fill them in. The tests then read the
// definitions, and those on hair and maps also instantiate the prefabs the definitions name.
// Registration has to come before that, because a definition holds only a template's name.
class CatalogContent : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with a new scene and
    // newly filled managers, while RegisterAllContent is called again each time.
    void SetUp() override {
        content::RegisterAllContent();
        gm = scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
        weapons = scene.CreateGameObject("WeaponManager")->AddComponent<WeaponManager>();
        skins = scene.CreateGameObject("SkinManager")->AddComponent<SkinManager>();
        maps = scene.CreateGameObject("MapManager")->AddComponent<MapManager>();
        content::AuthorDefaultOwnedItems(*gm);
        content::AuthorWeaponCatalog(*weapons);
        content::AuthorSkinCatalog(*skins);
        content::AuthorMapCatalog(*maps);
    }
    // The pointers below lead to components created in this scene, so they are of use only while
    // it lives.
    Scene scene;
    GameManager* gm = nullptr;
    WeaponManager* weapons = nullptr;
    SkinManager* skins = nullptr;
    MapManager* maps = nullptr;
};

}  // namespace

TEST_F(CatalogContent, TheWeaponTableLinesUpWithTheWeaponTemplates) {
    struct Row {
        int id;
        const char* name;
        const char* prefab;
        int price;
    };
    // Rows are compared by position, so the order of the catalog counts as well as its contents.
    // The display name and the template name are separate: "Shotgun" is built from "ShotGun". The
    // random entry has no template at all.
    const Row table[] = {{-9999, "Random", "", 0},
                         {1, "Baseball Bat", "BaseballBat", 0},
                         {2, "Hammer", "Hammer", 150},
                         {3, "Sword", "Sword", 200},
                         {4, "Axe", "Axe", 250},
                         {5, "Dagger", "Dagger", 0},
                         {6, "Boomerang", "Boomerang", 300},
                         {7, "Arbalest", "Arbalest", 400},
                         {8, "Shotgun", "ShotGun", 450},
                         {9, "Bomb", "Bomb", 350},
                         {10, "Torch", "Torch", 300}};
    // Must stop the test on a mismatch, because the loop below indexes the catalog by the table's
    // length.
    ASSERT_EQ(weapons->weaponDefinitions().size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        const WeaponDefinition& d = *weapons->weaponDefinitions()[i];
        EXPECT_EQ(d.ID, table[i].id);
        EXPECT_EQ(d.itemName, table[i].name);
        EXPECT_EQ(d.price, table[i].price);
        EXPECT_EQ(d.priceType, PriceType::Coin);
        // "Hammer" becomes "Weapon.Hammer" and "WeaponPreview.Hammer"; an empty name stays empty
        // and gets no prefix, so the random entry must name no template.
        const std::string prefab = *table[i].prefab ? std::string("Weapon.") + table[i].prefab : "";
        const std::string preview = *table[i].prefab ? std::string("WeaponPreview.") + table[i].prefab : "";
        EXPECT_EQ(d.prefab, prefab);
        EXPECT_EQ(d.weaponPreviewPrefab, preview);
        if (!prefab.empty()) {
            // A matching name is not enough: the template must be registered under it, or the
            // weapon could not be built.
            EXPECT_TRUE(Templates::Has(prefab)) << prefab;
            EXPECT_TRUE(Templates::Has(preview)) << preview;
        }
    }
    std::vector<int> zombieIds;
    for (const auto& d : weapons->zombieWeaponDefinitions()) zombieIds.push_back(d->ID);
    EXPECT_EQ(zombieIds, (std::vector<int>{1, 5}));
    // These are the rows priced 0 in the table, so a change to a price or to this list has to keep
    // the two in step.
    EXPECT_EQ(gm->defaultUnlockedWeaponIds, (std::vector<int>{-9999, 1, 5}));
}

TEST_F(CatalogContent, HairStylesAreBuiltFromPrimitivesAndNoHairIsOwnedByDefault) {
    const auto& hair = skins->hairStyleDefinitions();
    // Also makes the access to the first entry below valid.
    ASSERT_GE(hair.size(), 7u);
    EXPECT_EQ(hair[0]->ID, HairStyleDefinition::kNoHairId);
    EXPECT_TRUE(hair[0]->prefab.empty());
    EXPECT_EQ(gm->defaultUnlockedHairIds.front(), HairStyleDefinition::kNoHairId);
    std::set<int> ids;
    // Starts at 1 because entry 0 is the no-hair choice, which has no prefab to instantiate.
    for (size_t i = 1; i < hair.size(); ++i) {
        ids.insert(hair[i]->ID);
        GameObject* model = scene.Instantiate(hair[i]->prefab);
        ASSERT_NE(model, nullptr) << hair[i]->prefab;
        EXPECT_FALSE(model->GetComponentsInChildren<MeshRenderer>().empty()) << hair[i]->prefab;
    }
    // The set drops duplicates, so eight entries must give seven different ids besides the no-hair
    // one.
    EXPECT_EQ(ids.size(), hair.size() - 1);
    EXPECT_TRUE(ids.count(0));  // a fresh record selects hair 0 for both players
}

TEST_F(CatalogContent, SkinsAreToldApartAtAGlance) {
    const auto& list = skins->skinDefinitions();
    ASSERT_GE(list.size(), 8u);
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            const Color& a = list[i]->color;
            const Color& b = list[j]->color;
            const float distance =
                std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
            // Straight-line distance in RGB, with each pair taken once. Two skins that differ by
            // 0.25 in one channel alone are too close, while 0.2 in all three gives about 0.35 and
            // passes.
            EXPECT_GT(distance, 0.3f) << list[i]->itemName << " / " << list[j]->itemName;
        }
    // A fresh record dresses the players in skins 1 and 2, both owned.
    EXPECT_NE(skins->GetSkinDefinitionById(1), nullptr);
    EXPECT_NE(skins->GetSkinDefinitionById(2), nullptr);
    EXPECT_EQ(gm->defaultUnlockedSkinIds, (std::vector<int>{1, 2}));
}

TEST_F(CatalogContent, EveryMapHasItsSkyGroundTreesBackdropAndFallVolume) {
    ASSERT_GE(maps->mapDefinitions().size(), 3u);
    EXPECT_EQ(maps->defaultUnlockedMapIds.size(), maps->mapDefinitions().size());
    std::set<float> skyTops;
    for (const MapDefinitionPtr& def : maps->mapDefinitions()) {
        // A scene for each map, so the searches by tag and type below count only what this map
        // brought.
        Scene mapScene;
        GameObject* root = mapScene.Instantiate(def->prefab);
        ASSERT_NE(root, nullptr) << def->prefab;
        const Map* map = root->GetComponent<Map>();
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->skyboxMaterial);
        // Folds two colour channels into one number: a top red of 0.2 and a horizon green of 0.5
        // give 5.2. Maps that share both channels count as one sky, even if their other channels
        // differ.
        skyTops.insert(map->skyboxMaterial->top.r + 10 * map->skyboxMaterial->horizon.g);

        std::vector<GameObject*> grounds = mapScene.FindGameObjectsWithTag("Ground");
        ASSERT_EQ(grounds.size(), 1u) << def->ID;
        const BoxCollider* ground = grounds[0]->GetComponent<BoxCollider>();
        ASSERT_NE(ground, nullptr);
        const Vec3 centre = grounds[0]->transform().position();
        // Zombies enter at x = -25 and 24, and the fighters stand near z = 0.
        EXPECT_LT(centre.x - ground->size().x / 2, -26.0f) << def->ID;
        // The edges are the centre plus or minus half the size: a ground centred on 0 and 60 wide
        // runs from -30 to 30, which leaves room beyond both entry points.
        EXPECT_GT(centre.x + ground->size().x / 2, 25.0f) << def->ID;
        EXPECT_LT(centre.z - ground->size().z / 2, -2.0f) << def->ID;
        // The top face, not the centre, must lie at the shared height, so a thicker ground needs a
        // lower centre.
        EXPECT_NEAR(centre.y + ground->size().y / 2, content::kMapGroundTop, 1e-4f) << def->ID;

        EXPECT_GE(mapScene.FindObjectsOfType<Tree>().size(), 10u) << def->ID;
        EXPECT_NE(mapScene.Find(def->prefab + "/Backdrop"), nullptr) << def->ID;
        const std::vector<FallDetector*> falls = mapScene.FindObjectsOfType<FallDetector>();
        ASSERT_EQ(falls.size(), 1u) << def->ID;
        EXPECT_TRUE(falls[0]->gameObject().GetComponent<BoxCollider>()->isTrigger());
        // The volume's centre lies more than 10 below the ground's top, so a fighter standing on
        // the map is well above it.
        EXPECT_LT(falls[0]->transform().position().y, content::kMapGroundTop - 10);
    }
    EXPECT_EQ(skyTops.size(), maps->mapDefinitions().size());  // each map its own sky
}
