/*
 * Checks the managers for weapons, skins, hair styles and maps: look-ups by id, ownership, player
 * choices, random picks and what reaches the save. The fixture adds a weapon and a skin manager to
 * the flow scene but leaves Start to the tests, so they can change definitions or subscribe to
 * events first. Ownership is answered from the game manager's record, which exists only after
 * Start. Weapon choices stay in memory, while hair and skin choices are saved at once.
 */
#include <map>

#include "tests/support/flow_fixture.h"

using namespace engine;
using namespace game;
using flowtest::FlowTest;

namespace {

// An empty prefab stands for a weapon without a template, which can be owned but is never pooled
// for random picks.
WeaponDefinitionPtr Weapon(int id, const std::string& prefab) {
    auto d = std::make_shared<WeaponDefinition>();
    d->ID = id;
    d->prefab = prefab;
    return d;
}

class CatalogTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        for (const char* name : {"flow/Weapon", "flow/Other"})
            Templates::Register(name, [](Scene& s) { return s.CreateGameObject("Weapon"); });
        // Build has to come first, because the scene objects and the game manager settings below
        // rely on it.
        Build();
        weapons = scene->CreateGameObject("WeaponManager")->AddComponent<WeaponManager>();
        skins = scene->CreateGameObject("SkinManager")->AddComponent<SkinManager>();
        // The list covers the special cases: two entries without a template (-9999 and 3), a
        // weapon that is not owned by default (2), and id 1 used twice with different templates.
        weapons->_WeaponDefinitions = {Weapon(-9999, ""), Weapon(1, "flow/Weapon"), Weapon(2, "flow/Weapon"),
                                       Weapon(3, ""), Weapon(1, "flow/Other")};
        weapons->_ZombieWeaponDefinitions = {weapons->_WeaponDefinitions[1]};
        gm->defaultUnlockedWeaponIds = {-9999, 1, 3};
    }
    WeaponManager* weapons = nullptr;
    SkinManager* skins = nullptr;
};

}  // namespace

TEST_F(CatalogTest, TheRandomPoolHoldsTheOwnedWeaponsThatHaveATemplate) {
    int initialized = 0;
    // Subscribed before Start, because the event fires during it and would otherwise be missed.
    weapons->onInitialized += [&] { ++initialized; };
    Start();
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(weapons->isInitialized());
    EXPECT_EQ(weapons->selectedWeapon_1, -9999);
    EXPECT_EQ(weapons->selectedWeapon_2, -9999);
    ASSERT_EQ(weapons->unlockedWpDefinitions.size(), 2u);  // both id-1 entries; not -9999 nor 3
    EXPECT_EQ(weapons->unlockedWpDefinitions[0], weapons->_WeaponDefinitions[1]);
    // Look-ups take the first of equal ids; unknown ids and other players get none.
    EXPECT_EQ(weapons->GetWeaponDefinitionById(1), weapons->_WeaponDefinitions[1]);
    EXPECT_EQ(weapons->GetWeaponDefinitionById(42), nullptr);
    EXPECT_EQ(weapons->GetSelectedWeaponDefinitionByPlayerId(PlayerId::PLAYER_1)->ID, -9999);
    // A choice for PLAYER_3 is dropped, and the null choice further down leaves PLAYER_2's weapon
    // 2 in place.
    weapons->StoreSelectedWeaponToList(PlayerId::PLAYER_3, weapons->_WeaponDefinitions[2]);
    weapons->StoreSelectedWeaponToList(PlayerId::PLAYER_2, weapons->_WeaponDefinitions[2]);
    weapons->StoreSelectedWeaponToList(PlayerId::PLAYER_2, nullptr);
    EXPECT_EQ(weapons->selectedWeapon_2, 2);
    EXPECT_EQ(weapons->GetSelectedWeaponDefinitionByPlayerId(PlayerId::PLAYER_3), nullptr);
    EXPECT_FALSE(SaveExists());  // weapon choices live only while the game runs
}

TEST_F(CatalogTest, UnlockingRecordsOwnershipAndPoolsOnlyWeaponsWithATemplate) {
    Start();
    int unlocked = 0;
    weapons->onWeaponUnlocked += [&] { ++unlocked; };
    // Weapon 8 is not in the catalogue and has no template: ownership is recorded and the event
    // fires, but the random pool stays at two.
    weapons->AddUnlockedWeaponToList(Weapon(8, ""));
    EXPECT_TRUE(weapons->IsWeaponUnlocked(8));
    EXPECT_EQ(weapons->unlockedWpDefinitions.size(), 2u);
    weapons->AddUnlockedWeaponToList(weapons->_WeaponDefinitions[2]);
    EXPECT_EQ(weapons->unlockedWpDefinitions.size(), 3u);
    EXPECT_EQ(unlocked, 2);
    EXPECT_FALSE(SaveExists());  // the store button saves, not the unlock
}

TEST_F(CatalogTest, RandomPicksAreUniformAndAnEmptyListGivesNoneWithAnError) {
    Start();
    // Counted by pointer, because both pool entries have id 1 and counting by id would merge them.
    std::map<const WeaponDefinition*, int> counts;
    for (int i = 0; i < 2000; ++i) ++counts[weapons->GetRandomUnlockedWeaponDefinition().get()];
    ASSERT_EQ(counts.size(), 2u);
    // With 2000 even draws the standard deviation is about 22, so a margin of 120 is more than
    // five times that and chance failures are very rare.
    for (const auto& [d, n] : counts) EXPECT_NEAR(n, 1000, 120);

    weapons->unlockedWpDefinitions.clear();
    weapons->_ZombieWeaponDefinitions.clear();
    maps->unlockedMapDefinitions.clear();
    LogCapture log;
    EXPECT_EQ(weapons->GetRandomUnlockedWeaponDefinition(), nullptr);
    EXPECT_EQ(weapons->GetRandomZombieWeaponDefinition(), nullptr);
    EXPECT_EQ(maps->GetRandomWeaponDefinition(), nullptr);
    // One error for each of the three empty lists.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    gm->StartGame();  // no map at all: the match still starts, on no map
    EXPECT_FALSE(gm->currentMap);
    EXPECT_EQ(gm->gameState, GameManager::GameState::PLAYING);
}

TEST_F(CatalogTest, OwnershipQuestionsWithoutARecordAreAnsweredNoWithAnError) {
    // Before the game manager's start step there is no record.
    LogCapture log;
    EXPECT_FALSE(weapons->IsWeaponUnlocked(1));
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "WeaponManager => GameManager.Instance._GameData == null =>  "
                        "GameManager.Instance.isLoadedGameData = False"),
              1);
    scene->Destroy(&gm->gameObject());
    // A tick of zero length lets the destruction go through without moving time on.
    scene->Tick(0.0f);
    EXPECT_FALSE(skins->IsSkinUnlocked(1));
    EXPECT_EQ(log.Count(LogLevel::Error, "SkinManager => (GameManager.Instance == null)"), 1);
}

TEST_F(CatalogTest, HairAndSkinChoicesGoToTheRecordAndAreSaved) {
    auto hair = std::make_shared<HairStyleDefinition>();
    hair->ID = 4;
    auto skin = std::make_shared<SkinDefinition>();
    skin->ID = 7;
    skins->_HairStyleDefinitions = {hair};
    skins->_SkinDefinitions = {skin};
    Start();
    skins->StoreSelectedHairStyle(PlayerId::PLAYER_3, hair);  // stores nothing, still saves
    EXPECT_TRUE(SaveExists());
    // Both slots still hold 0, so the choice for PLAYER_3 did not spill into either player's slot.
    EXPECT_EQ(Saved().selectedHairId_1, 0);
    EXPECT_EQ(Saved().selectedHairId_2, 0);
    skins->StoreSelectedHairStyle(PlayerId::PLAYER_2, hair);
    skins->StoreSelectedSkin(PlayerId::PLAYER_1, skin);
    EXPECT_EQ(Saved().selectedHairId_2, 4);
    EXPECT_EQ(Saved().selectedSkinId_1, 7);
    EXPECT_EQ(skins->GetSelectedHairDefinitionByPlayerId(PlayerId::PLAYER_2), hair);
    EXPECT_EQ(skins->GetSelectedSkinDefinitionByPlayerId(PlayerId::PLAYER_1), skin);
    EXPECT_EQ(skins->GetSelectedSkinDefinitionByPlayerId(PlayerId::OTHER), nullptr);

    int hairUnlocks = 0;
    skins->onHairStyleUnlocked += [&] { ++hairUnlocks; };
    // PLAYER_2 has already selected style 4, yet selecting does not unlock it; only
    // AddUnlockedHairToList does.
    EXPECT_FALSE(skins->IsHairStyleUnlocked(4));
    skins->AddUnlockedHairToList(hair);
    EXPECT_TRUE(skins->IsHairStyleUnlocked(4));
    EXPECT_EQ(hairUnlocks, 1);
}

TEST_F(CatalogTest, AMapOutsideTheDefaultIdsIsListedButNeverRandom) {
    Start();
    EXPECT_TRUE(maps->isInitialized());
    EXPECT_EQ(maps->mapDefinitions().size(), 3u);
    EXPECT_EQ(maps->unlockedMapDefinitions.size(), 2u);
    EXPECT_FALSE(maps->IsMapUnlocked("locked"));
    EXPECT_FALSE(maps->IsMapUnlocked("A"));  // case-sensitive
    // The look-up finds nothing for this map although it is among the three listed ones.
    EXPECT_EQ(maps->GetWeaponDefinitionById("locked"), nullptr);
    // If the locked map were a third equal choice, 200 draws would practically never miss it.
    for (int i = 0; i < 200; ++i) EXPECT_NE(maps->GetRandomWeaponDefinition()->ID, "locked");
}
