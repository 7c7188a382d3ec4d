// The customization screen and its store item buttons.
#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/settings.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "content/catalogs/catalog_content.h"
#include "content/ui/game_ui.h"
#include "game/fighter/player.h"
#include "game/fighter/skin_controller.h"
#include "game/ui/player_customization_panel.h"
#include "game/ui/preview_player.h"
#include "game/ui/store_item_buttons.h"
#include "tests/game/ui/game_ui_fixture.h"

using namespace engine;
using namespace game;
using uitest::GameUiTest;

namespace {

// A test calls Build() and then Open(), which fills panel. Entries found through the panel belong
// to the current scene, so after another Build() a test opens the screen and looks them up again.
class CustomizationTest : public GameUiTest {
protected:
    // Not owned. Null until the first Open(), and out of date between a new Build() and the next
    // Open().
    PlayerCustomizationPanel* panel = nullptr;

    // Goes through the main menu first, so a test can call it again from whatever screen it is on.
    // The mode has to be set before Show(), because the previews, names and map selector depend on
    // it. A failed assertion ends only this helper, not the test that called it.
    void Open(GameMode mode) {
        gm->ShowMainMenu();
        gm->gameMode = mode;
        gm->HideAllPanel();
        panel = PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel);
        ASSERT_NE(panel, nullptr);
        panel->Show();
        Frame();
    }
    // The entry of `T` for item `id` in `player`'s list.
    template <class T>
    T* Entry(PlayerId player, int id) {
        // itemButtons() mixes both players and all item kinds, so an entry is picked by component
        // type, then player, then id. Cleared handles and entries without a definition are
        // skipped. Null means no match, which callers assert against before using the result.
        for (const auto& w : panel->itemButtons())
            if (T* b = w ? w->gameObject().template GetComponent<T>() : nullptr)
                if (b->playerId() == player && b->definition() && b->definition()->ID == id) return b;
        return nullptr;
    }
    // Counts the entries of one kind for both players together.
    template <class T>
    int CountEntries() {
        int n = 0;
        for (const auto& w : panel->itemButtons())
            if (w && w->gameObject().template GetComponent<T>()) ++n;
        return n;
    }
    // A handle that points to nothing counts as inactive, so a button that was never made passes
    // an EXPECT_FALSE.
    static bool Active(const Handle<Button>& b) { return b && b->gameObject().activeSelf(); }
    // Unlike Active, this expects the preview and its label to exist.
    static std::string NameOf(const Handle<PreviewPlayer>& p) { return p->nameLabel->text; }
};

} // namespace

TEST_F(CustomizationTest, EachModeSetsUpThePreviewsNamesAndTheMapSelector) {
    Build();
    Open(GameMode::ONE_PLAYER);
    EXPECT_TRUE(panel->previewPlayerContainer->activeSelf());
    EXPECT_EQ(NameOf(panel->previewPlayer1), "You");
    EXPECT_EQ(NameOf(panel->previewPlayer2), "CPU-Bot");
    EXPECT_TRUE(panel->mapSelectionGO->activeSelf());
    EXPECT_TRUE(Active(panel->right.openWeaponListButton));

    // A map chosen in one-player stays chosen; survival always goes back to the first.
    Click(panel->nextMapButton.get());
    // One step from the first map, index 0, gives 1. The game manager must hold the catalog's own
    // definition, as the match takes its map from there.
    EXPECT_EQ(panel->selectedMapIndex, 1);
    EXPECT_EQ(gm->selectedMapDefinition, MapManager::Instance()->mapDefinitions()[1]);
    Open(GameMode::TWO_PLAYER);
    // Reopening the screen in another mode must not reset the index that the click above left at
    // 1.
    EXPECT_EQ(panel->selectedMapIndex, 1);
    EXPECT_EQ(NameOf(panel->previewPlayer1), "Player 1");
    EXPECT_EQ(NameOf(panel->previewPlayer2), "Player 2");

    Open(GameMode::SURVIVAL);
    EXPECT_EQ(panel->selectedMapIndex, 0);
    EXPECT_FALSE(panel->mapSelectionGO->activeSelf());
    // In survival the zombie takes the place of the second fighter's preview.
    EXPECT_FALSE(panel->previewPlayer2->gameObject().activeSelf());
    EXPECT_TRUE(panel->previewZombie->gameObject().activeSelf());
    EXPECT_EQ(NameOf(panel->previewZombie), "Cute Zombie");
    for (const Handle<Button>* b :
         {&panel->right.openWeaponListButton, &panel->right.openHatListButton, &panel->right.openSkinListButton})
        EXPECT_FALSE(Active(*b)) << "no lists for the zombie";

    // Leaving hides the previews with the screen.
    Click(panel->homeButton.get());
    EXPECT_FALSE(panel->previewPlayerContainer->activeSelf());
    EXPECT_TRUE(Shown(gm->mainMenuPanel));
}

TEST_F(CustomizationTest, TheComputersDifficultyIsChosenInOnePlayerAndKeptInTheRecord) {
    Build();
    Open(GameMode::ONE_PLAYER);
    ASSERT_TRUE(Active(panel->difficultyButton));
    EXPECT_EQ(panel->difficultyText->text, "CPU: NORMAL");
    const std::pair<AIDifficulty, const char*> cycle[] = {
        {AIDifficulty::HARD, "CPU: HARD"}, {AIDifficulty::EASY, "CPU: EASY"}, {AIDifficulty::NORMAL, "CPU: NORMAL"}};
    // Starts from NORMAL and goes once round the cycle, back to NORMAL. Each step is checked in
    // the live record, in the stored save and on the label, because any of the three could lag
    // behind.
    for (const auto& [difficulty, text] : cycle) {
        Click(panel->difficultyButton.get());
        EXPECT_EQ(gm->gameData()->aiDifficulty, difficulty);
        EXPECT_EQ(Saved().aiDifficulty, difficulty);
        EXPECT_EQ(panel->difficultyText->text, text);
    }
    // One more click leaves HARD, which differs from the starting value. The last check can then
    // tell a kept choice from one that was reset while the other modes were open.
    Click(panel->difficultyButton.get());
    Open(GameMode::TWO_PLAYER);
    EXPECT_FALSE(Active(panel->difficultyButton));  // no computer to choose for
    Open(GameMode::SURVIVAL);
    EXPECT_FALSE(Active(panel->difficultyButton));
    Open(GameMode::ONE_PLAYER);
    EXPECT_EQ(panel->difficultyText->text, "CPU: HARD");
}

TEST_F(CustomizationTest, TheMapSelectorWrapsAroundAtBothEnds) {
    Build();
    Open(GameMode::ONE_PLAYER);
    MapManager* maps = MapManager::Instance();
    ASSERT_NE(maps, nullptr);
    // Makes a definition with only an id and a name, which is all this test reads.
    auto map = [](const char* id, const char* name) {
        auto d = std::make_shared<MapDefinition>();
        d->ID = id;
        d->mapName = name;
        return d;
    };
    // Three known maps replace the shipped catalog, so the expected indexes do not change when
    // maps are added to the game.
    maps->_MapDefinitions = {map("a", "Alpha"), map("b", "Beta"), map("c", "Gamma")};
    panel->selectedMapIndex = 0;
    // The catalog was swapped behind the panel's back, so the selection is applied again before
    // the first click.
    panel->ChangeMap();
    // With three maps, one step back from index 0 lands on 2, and one step forward from 2 lands on
    // 0 again.
    Click(panel->prevMapButton.get());
    EXPECT_EQ(panel->selectedMapIndex, 2);
    EXPECT_EQ(panel->mapNameText->text, "Gamma");
    Click(panel->nextMapButton.get());
    EXPECT_EQ(panel->selectedMapIndex, 0);
    EXPECT_EQ(gm->selectedMapDefinition->ID, "a");

    // An empty catalog leaves the selector as it was.
    maps->_MapDefinitions.clear();
    // With no maps there is no valid index to move to, so the click must leave both the name and
    // the chosen definition alone.
    Click(panel->nextMapButton.get());
    EXPECT_EQ(panel->mapNameText->text, "Alpha");
    EXPECT_EQ(gm->selectedMapDefinition->ID, "a");
}

TEST_F(CustomizationTest, ListsOpenAndCloseOnePlayersHalfAndChoicesStayWithThatPlayer) {
    Build();
    Open(GameMode::TWO_PLAYER);
    // Each weapon has one entry per player, and the entries exist before a list is opened.
    EXPECT_EQ(CountEntries<WeaponSelectionButton>(),
              2 * static_cast<int>(WeaponManager::Instance()->weaponDefinitions().size()));

    Click(panel->left.openSkinListButton.get());
    EXPECT_TRUE(panel->left.skinList->activeSelf());
    // An open list takes the place of that player's preview and hides the buttons that open the
    // lists of the same half.
    EXPECT_FALSE(panel->previewPlayer1->gameObject().activeSelf());
    EXPECT_FALSE(Active(panel->left.openWeaponListButton));
    EXPECT_TRUE(Active(panel->right.openWeaponListButton)) << "the other half is untouched";

    // Choosing an owned skin for player 1 (not player 2's, which would set player 2's shade
    // apart): the preview comes back in that colour, saved at once.
    const int p2Skin = gm->gameData()->selectedSkinId_2;
    // Picks whichever of skins 1 and 2 player 2 is not wearing: if player 2 has 2 the pick is 1,
    // otherwise it is 2.
    const int pick = p2Skin == 2 ? 1 : 2;
    SkinSelectionButton* owned = Entry<SkinSelectionButton>(PlayerId::PLAYER_1, pick);
    ASSERT_NE(owned, nullptr);
    // Taken before the click, to show below that player 1's choice does not recolour the other
    // preview.
    const Color p2Before = panel->previewPlayer2->segments[0]->color();
    Click(owned->selectButton.get());
    EXPECT_FALSE(panel->left.skinList->activeSelf());
    EXPECT_TRUE(panel->previewPlayer1->gameObject().activeSelf());
    EXPECT_EQ(panel->previewPlayer1->segments[0]->color(), owned->definition()->color);
    EXPECT_EQ(panel->previewPlayer2->segments[0]->color(), p2Before);
    EXPECT_EQ(gm->gameData()->selectedSkinId_1, pick);
    EXPECT_EQ(Saved().selectedSkinId_1, pick);
    EXPECT_EQ(gm->gameData()->selectedSkinId_2, p2Skin);

    // A weapon is remembered for the run only: not in the save.
    const GameData savedBefore = Saved();
    // The entry can be looked up while its list is closed, but the list has to be open before its
    // button is clicked.
    WeaponSelectionButton* dagger = Entry<WeaponSelectionButton>(PlayerId::PLAYER_2, 5);
    ASSERT_NE(dagger, nullptr);
    Click(panel->right.openWeaponListButton.get());
    Click(dagger->selectButton.get());
    EXPECT_EQ(WeaponManager::Instance()->selectedWeapon_2, 5);
    EXPECT_NE(WeaponManager::Instance()->selectedWeapon_1, 5);
    EXPECT_EQ(Saved(), savedBefore);

    // A locked item is not chosen.
    SkinSelectionButton* lime = Entry<SkinSelectionButton>(PlayerId::PLAYER_1, 3);
    ASSERT_NE(lime, nullptr);
    Click(panel->left.openSkinListButton.get());
    // Starts after the list is opened, so the message found can only come from the click on the
    // locked skin.
    LogCapture log;
    Click(lime->selectButton.get());
    EXPECT_EQ(gm->gameData()->selectedSkinId_1, pick);
    EXPECT_TRUE(log.Contains("the Skin Not Unlocked..."));

    // No hair: always owned, named like every entry, and the preview goes bare-headed.
    HairStyleSelectionButton* bald =
        Entry<HairStyleSelectionButton>(PlayerId::PLAYER_1, HairStyleDefinition::kNoHairId);
    ASSERT_NE(bald, nullptr);
    EXPECT_TRUE(bald->isUnlocked());
    EXPECT_EQ(bald->nameText->text, "No Hair");
    // The refused choice left the skin list open, and an open list hides this half's other open
    // buttons. It must be closed before the hat list can be reached.
    Click(panel->left.closeSkinListButton.get());
    Click(panel->left.openHatListButton.get());
    Click(bald->selectButton.get());
    // The hair model hangs under this holder, so no children means a bare head.
    EXPECT_EQ(panel->previewPlayer1->hairHolder->transform().childCount(), 0);
    EXPECT_EQ(Saved().selectedHairId_1, HairStyleDefinition::kNoHairId);
}

TEST_F(CustomizationTest, APurchaseNeedsTheWholePriceIsPaidOnceAndUnlocksBothPlayersEntries) {
    Build();
    Open(GameMode::TWO_PLAYER);
    SkinSelectionButton* lime1 = Entry<SkinSelectionButton>(PlayerId::PLAYER_1, 3);
    SkinSelectionButton* lime2 = Entry<SkinSelectionButton>(PlayerId::PLAYER_2, 3);
    SkinSelectionButton* violet1 = Entry<SkinSelectionButton>(PlayerId::PLAYER_1, 5);
    ASSERT_TRUE(lime1 && lime2 && violet1);
    // Read from the catalog instead of written as a number, so the amounts below follow a price
    // change.
    const int price = lime1->definition()->price;
    // Buttons in a closed list take no taps: both players open their skin lists.
    lime1->buyButton->Click();
    EXPECT_FALSE(lime1->isUnlocked());
    Click(panel->left.openSkinListButton.get());
    Click(panel->right.openSkinListButton.get());
    EXPECT_FALSE(lime1->isUnlocked());
    EXPECT_TRUE(lime1->buyButton->gameObject().activeSelf());
    EXPECT_TRUE(lime1->lockedIconImage->gameObject().activeSelf());

    // One coin short: nothing spent, nothing unlocked, the save untouched.
    gm->gameData()->coinAmount = price - 1;
    // Stores the reduced amount now, so that the saved copy taken below is the state just before
    // the failed purchase.
    gm->SaveGameData();
    // Copies the record by value; holding the pointer would compare the record with itself.
    const GameData before = *gm->gameData();
    const GameData savedBefore = Saved();
    Click(lime1->buyButton.get());
    EXPECT_EQ(*gm->gameData(), before);
    EXPECT_EQ(Saved(), savedBefore);
    EXPECT_FALSE(lime1->isUnlocked());

    // Both players' buy buttons in the same frame with the price twice over: paid once.
    gm->gameData()->coinAmount = 2 * price;
    // Both clicks come before the next frame, so the second one runs before any per-frame refresh.
    // With twice the price in hand, one payment leaves price and a double payment would leave 0,
    // so the coin check below tells them apart.
    lime1->buyButton->Click();
    lime2->buyButton->Click();
    Frame();
    EXPECT_EQ(gm->gameData()->coinAmount, price);
    EXPECT_TRUE(lime1->isUnlocked());
    EXPECT_TRUE(lime2->isUnlocked()) << "the other player's entry unlocks at once";
    // Once the skin is owned, its buy button goes away for the player who did not pay as well.
    EXPECT_FALSE(lime2->buyButton->gameObject().activeSelf());
    EXPECT_FALSE(violet1->isUnlocked()) << "other items stay as they were";

    // Exactly the price: bought, 0 left. A gem-priced skin costs its price in coins.
    SkinSelectionButton* turquoise = Entry<SkinSelectionButton>(PlayerId::PLAYER_2, 10);
    ASSERT_NE(turquoise, nullptr);
    // Keeps the case honest: if the catalog priced this skin in coins, the checks below would pass
    // without covering a gem price.
    ASSERT_EQ(turquoise->definition()->priceType, PriceType::Gem);
    gm->gameData()->coinAmount = turquoise->definition()->price;
    // With no gems at all, the purchase can succeed only if coins are what it takes.
    gm->gameData()->gemAmount = 0;
    Click(turquoise->buyButton.get());
    EXPECT_TRUE(turquoise->isUnlocked());
    EXPECT_EQ(gm->gameData()->coinAmount, 0);
    EXPECT_EQ(Saved().coinAmount, 0);

    // The next start shows the purchases and the coins spent.
    Build();
    Open(GameMode::TWO_PLAYER);
    EXPECT_TRUE(Entry<SkinSelectionButton>(PlayerId::PLAYER_1, 3)->isUnlocked());
    EXPECT_TRUE(Entry<SkinSelectionButton>(PlayerId::PLAYER_2, 10)->isUnlocked());
    EXPECT_EQ(gm->gameData()->coinAmount, 0);
}

TEST_F(CustomizationTest, AWeaponTooDearClosesTheListsAndOpensTheShop) {
    Build();
    Open(GameMode::ONE_PLAYER);
    Click(panel->left.openWeaponListButton.get());
    WeaponSelectionButton* sword = Entry<WeaponSelectionButton>(PlayerId::PLAYER_1, 3);
    ASSERT_NE(sword, nullptr);
    // Changes only the record in memory, which is enough for the purchase to be refused.
    gm->gameData()->coinAmount = 0;
    LogCapture log;
    Click(sword->buyButton.get());
    EXPECT_FALSE(sword->isUnlocked());
    // The refused purchase closes the list and brings the preview back before the shop is seen, so
    // the screen is not left half open behind it.
    EXPECT_FALSE(panel->left.weaponList->activeSelf());
    EXPECT_TRUE(panel->previewPlayer1->gameObject().activeSelf());
    EXPECT_TRUE(Shown(gm->shopPanel));
    // The message is matched letter for letter, so rewording it in the panel means changing it
    // here too.
    EXPECT_TRUE(log.Contains("Not enought coin to buy => Show Dialog Shop/ watch ads"));

    // The random entry has no template: it can be neither bought nor chosen.
    WeaponSelectionButton* random = Entry<WeaponSelectionButton>(PlayerId::PLAYER_1, WeaponDefinition::kRandomWeaponId);
    ASSERT_NE(random, nullptr);
    EXPECT_FALSE(random->buyButton->gameObject().activeSelf());
    EXPECT_FALSE(random->selectButton->interactable);
}

TEST_F(CustomizationTest, AScreenThatStartsBeforeTheRecordHasLoadedWaitsForItThenBuildsItsListsOnce) {
    // A save in which player 1 wears skin 2.
    Build();
    // This first scene only serves to write the save that the second one loads.
    SkinManager::Instance()->StoreSelectedSkin(PlayerId::PLAYER_1, SkinManager::Instance()->GetSkinDefinitionById(2));
    // Copies the colour, because the definition should not be relied on once the scene is gone.
    const Color ocean = SkinManager::Instance()->GetSkinDefinitionById(2)->color;
    // Removes the old scene and its managers before new ones are made. gm and panel point to
    // nothing valid from here on; gm is set again below, and this test leaves panel alone.
    scene.reset();

    // The screen is created before the game manager, so its start step runs before the record
    // is loaded.
    scene = std::make_unique<Scene>();
    // A minimal screen put together by hand: one item prefab, one list and one preview. The panel
    // has to cope with its other lists, buttons and labels being unset.
    auto* late = scene->CreateGameObject("Customization")->AddComponent<PlayerCustomizationPanel>();
    late->skinSelectButtonPrefab = content::kSkinItemButton;
    GameObject* list = scene->CreateGameObject("Skins");
    late->left.skinListContent = list;
    GameObject* previewGo = scene->CreateGameObject("Preview");
    auto* preview = previewGo->AddComponent<PreviewPlayer>();
    auto* body =
        scene->CreateGameObject("Body", &previewGo->transform())->AddComponent<MeshRenderer>(Primitives::UnitBox());
    // The first segment is the part whose colour shows the worn skin, so one mesh is enough.
    preview->segments[0] = body;
    late->previewPlayer1 = preview;
    gm = scene->CreateGameObject("GameManager")->AddComponent<GameManager>();
    gm->testing = true;
    content::AuthorDefaultOwnedItems(*gm);
    // The default items and the skin catalog are filled in before Frame(), so the list has its
    // definitions by the time the loaded record reaches the waiting screen.
    content::AuthorSkinCatalog(*scene->CreateGameObject("SkinManager")->AddComponent<SkinManager>());
    Frame();
    ASSERT_TRUE(gm->isLoadedGameData());
    EXPECT_EQ(body->color(), ocean) << "the preview shows the loaded choice";
    // Only the left list has a content object, so one child per skin is expected, not two.
    const int built = list->transform().childCount();
    EXPECT_EQ(built, static_cast<int>(SkinManager::Instance()->skinDefinitions().size()));
    // Announces the load a second time and also calls the set-up directly, the two ways in which
    // the list could be filled again. The child count must stay at built.
    gm->onLoadedGameData.Invoke();
    late->SetUpSkin();
    Frame();
    EXPECT_EQ(list->transform().childCount(), built) << "never a second set";
}

TEST_F(CustomizationTest, EachPlayersChoicesAreMarkedInTheirOwnListsAndTheChosenWeaponOutlivesARestart) {
    Build();
    Open(GameMode::TWO_PLAYER);
    // Returns the ids of all marked weapon entries of one player. Comparing that with a
    // one-element list checks two things at once: the right entry is marked and no other is. It
    // reads panel at the time of the call, so it still works after the rebuild below.
    auto marked = [&](PlayerId player) {
        std::vector<int> ids;
        for (const auto& w : panel->itemButtons()) {
            auto* b = w->gameObject().GetComponent<WeaponSelectionButton>();
            if (b && b->playerId() == player && b->isMarkedChosen()) ids.push_back(b->definition()->ID);
        }
        return ids;
    };
    const int start1 = WeaponManager::Instance()->selectedWeapon_1;
    EXPECT_EQ(marked(PlayerId::PLAYER_1), std::vector<int>{start1});
    EXPECT_EQ(marked(PlayerId::PLAYER_2), std::vector<int>{WeaponManager::Instance()->selectedWeapon_2});
    Click(panel->right.openWeaponListButton.get());
    Click(Entry<WeaponSelectionButton>(PlayerId::PLAYER_2, 5)->selectButton.get());
    EXPECT_EQ(marked(PlayerId::PLAYER_2), std::vector<int>{5});
    EXPECT_EQ(marked(PlayerId::PLAYER_1), std::vector<int>{start1}) << "the other player's mark stays";
    const int skin1 = gm->gameData()->selectedSkinId_1;
    EXPECT_TRUE(Entry<SkinSelectionButton>(PlayerId::PLAYER_1, skin1)->isMarkedChosen());
    // Takes a skin other than the chosen one: 2 if player 1 wears 1, otherwise 1.
    EXPECT_FALSE(Entry<SkinSelectionButton>(PlayerId::PLAYER_1, skin1 == 1 ? 2 : 1)->isMarkedChosen());

    // A restart: the settings as stored, a new scene. A weapon no longer owned is not taken back.
    const int locked = 8;
    // The case needs a weapon that is not owned, so a catalog or default change that unlocks it
    // stops the test here.
    ASSERT_FALSE(WeaponManager::Instance()->IsWeaponUnlocked(locked));
    // Puts the locked weapon in player 1's stored choice, as if it had been owned when chosen.
    // Player 2's stored choice of 5 is left as the click above made it.
    engine::PlayerPrefs::SetInt(PlayerCustomizationPanel::kChosenWeaponKeys[0], locked);
    engine::PlayerPrefs::Save();
    // Reads the settings back from storage, so the rebuilt screen sees what was really saved and
    // not values still held in memory.
    engine::SettingsStore::Global().Reload();
    Build();
    Open(GameMode::TWO_PLAYER);
    // The weapon is not part of the progress save, so it can only come back through the settings.
    EXPECT_EQ(WeaponManager::Instance()->selectedWeapon_2, 5);
    EXPECT_EQ(marked(PlayerId::PLAYER_2), std::vector<int>{5});
    EXPECT_NE(WeaponManager::Instance()->selectedWeapon_1, locked);
}

TEST_F(CustomizationTest, TheFocusKeysStayInsideAnOpenList) {
    Build();
    Open(GameMode::ONE_PLAYER);
    Click(panel->left.openWeaponListButton.get());
    Canvas* canvas = scene->FindObjectOfType<Canvas>();
    const Transform* list = &panel->left.weaponList->transform();
    // Climbs from the widget through its parents until it meets the list. With no widget the loop
    // does not run and the result is false, so losing the focus altogether fails the test too.
    auto inList = [&](const Widget* w) {
        for (const Transform* t = w ? &w->transform() : nullptr; t; t = t->parent())
            if (t == list) return true;
        return false;
    };
    // Goes past the edges on purpose: three times Up after a single Down, and Left twice in a row,
    // where focus could slip out to a button beside the list.
    for (Key k :
         {Key::Down, Key::Up, Key::Up, Key::Up, Key::Left, Key::Left, Key::Right, Key::Up, Key::Down, Key::Down}) {
        // Each key takes two frames, one pressed and one released. Without the release, the
        // repeated Up and Left keys would stay held and not count as new presses.
        Input::BeginFrame();
        Input::KeyChange(k, true);
        scene->Tick(1.0f / 60.0f);
        Input::BeginFrame();
        Input::KeyChange(k, false);
        scene->Tick(1.0f / 60.0f);
        // Checked after every key, because focus that leaves the list and comes back would go
        // unnoticed at the end.
        EXPECT_TRUE(inList(canvas->focused()))
            << "after key " << static_cast<int>(k) << ": "
            << (canvas->focused() ? canvas->focused()->gameObject().name() : "nothing");
    }
}

TEST_F(CustomizationTest, TwoFightersInOneSkinAreStillToldApartOnTheScreenAndInTheMatch) {
    Build();
    Open(GameMode::TWO_PLAYER);
    const int crimson = 1;
    // Player 1 chooses first, so player 2 is the one who picks a skin already worn and gets the
    // other shade.
    for (auto [player, open] : {std::pair{PlayerId::PLAYER_1, panel->left.openSkinListButton.get()},
                                std::pair{PlayerId::PLAYER_2, panel->right.openSkinListButton.get()}}) {
        Click(open);
        Click(Entry<SkinSelectionButton>(player, crimson)->selectButton.get());
    }
    const Color skin = SkinManager::Instance()->GetSkinDefinitionById(crimson)->color;
    EXPECT_EQ(panel->previewPlayer1->segments[0]->color(), skin);
    const Color second = panel->previewPlayer2->segments[0]->color();
    EXPECT_EQ(second, SkinManager::SetApart(skin));
    // Adds up the differences of the three channels. A shift of 0.05 in each gives 0.15 and fails,
    // while 0.15 in each gives 0.45 and passes.
    EXPECT_GT(std::abs(second.r - skin.r) + std::abs(second.g - skin.g) + std::abs(second.b - skin.b), 0.3f);

    // Starts the match from this screen, which carries the choices over to the real fighters.
    Click(panel->fightButton.get());
    ASSERT_EQ(gm->players().size(), 2u);
    const Color worn1 = gm->players()[0]->GetComponent<SkinController>()->skinColor();
    const Color worn2 = gm->players()[1]->GetComponent<SkinController>()->skinColor();
    EXPECT_EQ(worn1, skin);
    // The fighter must wear the very shade the preview showed, not one worked out differently for
    // the match.
    EXPECT_EQ(worn2, second);

    // Both shades of every skin stay apart: light ones darker, dark ones lighter.
    for (const SkinDefinitionPtr& def : SkinManager::Instance()->skinDefinitions()) {
        const Color a = def->color, b = SkinManager::SetApart(a);
        EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.3f) << def->itemName;
    }
}
