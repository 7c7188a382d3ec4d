/*
 * Runs the screen where players pick weapons, hair, skins and a map before a match. Start wires
 * the buttons, then fills the lists and previews, at once or when the managers report their data
 * ready. A click on an item goes to its handler, which asks the catalog whether the item is
 * unlocked, updates the preview, stores the choice in the catalog and has the marks redrawn from
 * there. The catalogs therefore hold the truth, and a choice must be stored before anything that
 * displays it is refreshed. Within a half, either the preview or an item list is meant to be
 * visible, and the buttons that open lists follow the preview.
 */
#include "game/ui/player_customization_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/progress/catalogs.h"
#include "game/ui/item_icons.h"
#include "game/ui/menu_panels.h"
#include "game/ui/preview_player.h"
#include "game/ui/store_item_buttons.h"

namespace game {

namespace {

void SetActive(const engine::Handle<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->SetActive(on);
}
// For a component handle, the object that carries the component is switched, not the component
// alone. An empty handle is skipped, so optional parts of the screen need no test at the call.
template <class T>
void SetActive(const engine::Handle<T>& component, bool on) {
    if (T* c = component.get()) c->gameObject().SetActive(on);
}
void PlaySound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}
// Guards code that indexes or picks by player, since PlayerId values other than these two can be
// passed in.
bool IsPlayer(PlayerId p) { return p == PlayerId::PLAYER_1 || p == PlayerId::PLAYER_2; }

} // namespace

// Null for an id that is neither player, so callers test the result before touching a half.
PlayerCustomizationPanel::Half* PlayerCustomizationPanel::HalfOf(PlayerId p) {
    return p == PlayerId::PLAYER_1 ? &left : p == PlayerId::PLAYER_2 ? &right : nullptr;
}

PreviewPlayer* PlayerCustomizationPanel::PreviewOf(PlayerId p) {
    return p == PlayerId::PLAYER_1 ? previewPlayer1.get() : p == PlayerId::PLAYER_2 ? previewPlayer2.get() : nullptr;
}

// Several branches below can call the same SetUp method. Each of those methods runs its body once,
// guarded by its own flag, so repeated calls add no duplicate buttons.
void PlayerCustomizationPanel::Start() {
    engine::Log::Info(name() + " Start() ..............");
    WireHalf(left, PlayerId::PLAYER_1);
    WireHalf(right, PlayerId::PLAYER_2);
    WireClick(prevMapButton, [this] {
        engine::Log::Info("prevMapButton.onClick");
        // The index may leave the valid range for a moment, here to -1 or below to the map count;
        // ChangeMap wraps it before use.
        --selectedMapIndex;
        ChangeMap();
    });
    WireClick(nextMapButton, [this] {
        engine::Log::Info("nextMapButton.onClick");
        ++selectedMapIndex;
        ChangeMap();
    });
    WireClick(difficultyButton, [this] { ChangeDifficulty(); });
    auto shop = [] {
        if (GameManager* gm = GameManager::Instance()) gm->ShowShopPanel();
    };
    WireClick(buyCoinButton, shop);
    WireClick(buyGemButton, shop);
    WireClick(fightButton, [this] {
        Hide(nullptr);
        if (GameManager* gm = GameManager::Instance()) gm->StartGame();
    });
    WireClick(homeButton, [this] {
        Hide(nullptr);
        if (GameManager* gm = GameManager::Instance()) gm->ShowMainMenu();
    });

    // The selections come from the progress record: shown now when it is ready, else as soon as
    // it is, together with the lists.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->isLoadedGameData()) {
        ShowCurrentSelections();
        SetUpWeapon();
        SetUpMap();
        SetUpHairStyle();
        SetUpSkin();
    } else if (gm) {
        gm->onLoadedGameData.Add(this, &PlayerCustomizationPanel::OnLoadedGameData);
        // Remembered so that OnDisable removes the handler only if it was added.
        subscribedLoaded_ = true;
    }
    if (MapManager* maps = MapManager::Instance()) {
        if (!maps->isInitialized()) {
            maps->onInitialized.Add(this, &PlayerCustomizationPanel::SetUpMap);
            engine::Log::Info("MapManager.Instance != null && !MapManager.Instance.isInitialized)");
        } else {
            SetUpMap();
            engine::Log::Info("MapManager.Instance != null && MapManager.Instance.isInitialized");
        }
    }
    if (SkinManager* skins = SkinManager::Instance()) {
        if (!skins->isInitialized()) {
            skins->onInitialized.Add(this, &PlayerCustomizationPanel::SetUpSkin);
            skins->onInitialized.Add(this, &PlayerCustomizationPanel::SetUpHairStyle);
        } else {
            SetUpSkin();
            SetUpHairStyle();
        }
    }
}

void PlayerCustomizationPanel::OnLoadedGameData() {
    // Comes before the lists are built: it puts the stored weapons back into the catalog, and the
    // marks set at the end of each SetUp method read the selection from there.
    ShowCurrentSelections();
    SetUpWeapon();
    SetUpMap();
    SetUpHairStyle();
    SetUpSkin();
}

// Drops the subscription so that the game manager does not call a disabled panel. Clearing the
// flag makes a second disable do nothing.
void PlayerCustomizationPanel::OnDisable() {
    if (!subscribedLoaded_) return;
    if (GameManager* gm = GameManager::Instance())
        gm->onLoadedGameData.Remove(this, &PlayerCustomizationPanel::OnLoadedGameData);
    subscribedLoaded_ = false;
}

void PlayerCustomizationPanel::ShowCurrentSelections() {
    // Has to come first, because the weapon previews below are read from the catalog this fills.
    RestoreChosenWeapons();
    if (const WeaponManager* weapons = WeaponManager::Instance())
        for (PlayerId p : {PlayerId::PLAYER_1, PlayerId::PLAYER_2})
            UpdateWeaponOnPreviewPlayer(p, weapons->GetSelectedWeaponDefinitionByPlayerId(p));
    if (const SkinManager* skins = SkinManager::Instance()) {
        for (PlayerId p : {PlayerId::PLAYER_1, PlayerId::PLAYER_2})
            UpdateHairStyleOnPreviewPlayer(p, skins->GetSelectedHairDefinitionByPlayerId(p));
        for (PlayerId p : {PlayerId::PLAYER_1, PlayerId::PLAYER_2})
            UpdateSkinOnPreviewPlayer(p, skins->GetSelectedSkinDefinitionByPlayerId(p));
    }
    // Follows the plain skin colours set above, so that a worn colour, where the skin manager
    // gives one, replaces them.
    ShowWornSkins();
    MarkChosenItems();
}

// The player id is captured by value in each handler, so one set of handlers serves both halves
// and each click carries the id of its own half.
void PlayerCustomizationPanel::WireHalf(Half& h, PlayerId p) {
    WireClick(h.openWeaponListButton, [this, p] { ShowWeaponList(p); });
    WireClick(h.closeWeaponListButton, [this, p] { ShowPreviewPlayer(p); });
    WireClick(h.openHatListButton, [this, p] { ShowHairStyleList(p); });
    WireClick(h.closeHatListButton, [this, p] { ShowPreviewPlayer(p); });
    WireClick(h.openSkinListButton, [this, p] { ShowSkinList(p); });
    WireClick(h.closeSkinListButton, [this, p] { ShowPreviewPlayer(p); });
}

// Returns null without a log line when the parent is gone or no template is named, and null with
// an error when the built object lacks the expected button component. Callers skip the item in
// either case.
template <class ButtonType>
ButtonType* PlayerCustomizationPanel::CreateItemButton(const std::string& prefab,
                                                       const engine::Handle<engine::GameObject>& parent) {
    engine::GameObject* under = parent.get();
    if (!under || prefab.empty()) return nullptr;
    engine::GameObject* go = scene().Instantiate(prefab, engine::Vec3(0), engine::Identity(), &under->transform());
    ButtonType* button = go ? go->GetComponent<ButtonType>() : nullptr;
    if (!button) {
        engine::Log::Error(name() + ": the item button template \"" + prefab + "\" builds no item button");
        return nullptr;
    }
    // MarkChosenItems walks this list, so a button whose object has no Widget is never marked.
    if (auto* w = go->GetComponent<engine::Widget>()) itemButtons_.emplace_back(w);
    // Sets the button's own scale to 1, so its size on screen follows from the list it sits in.
    go->transform().SetLocalScale(engine::Vec3(1));
    return button;
}

// Builds one button per weapon and player: 10 definitions give 20 buttons, 10 in each half. The
// player id handed to SetUp comes back with the click, which is how the shared handler knows whose
// weapon to change.
void PlayerCustomizationPanel::SetUpWeapon() {
    if (isSetUpWeaponData) return;
    isSetUpWeaponData = true;
    const WeaponManager* weapons = WeaponManager::Instance();
    if (!weapons) return;
    for (const WeaponDefinitionPtr& def : weapons->weaponDefinitions())
        for (auto [p, parent] : {std::pair{PlayerId::PLAYER_1, &left.weaponListContent},
                                 std::pair{PlayerId::PLAYER_2, &right.weaponListContent}})
            if (auto* b = CreateItemButton<WeaponSelectionButton>(weaponSelectButtonPrefab, *parent)) {
                b->SetUp(p, def);
                b->buttonSelectionClick.Add(this, &PlayerCustomizationPanel::OnWeaponSelectionButtonClick);
            }
    // The new buttons carry no mark from this method until now, so the current selection is
    // applied once they all exist.
    MarkChosenItems();
}

void PlayerCustomizationPanel::SetUpHairStyle() {
    if (isSetUpHairStyleData) return;
    isSetUpHairStyleData = true;
    const SkinManager* skins = SkinManager::Instance();
    if (!skins) return;
    for (const HairStyleDefinitionPtr& def : skins->hairStyleDefinitions())
        for (auto [p, parent] : {std::pair{PlayerId::PLAYER_1, &left.hatListContent},
                                 std::pair{PlayerId::PLAYER_2, &right.hatListContent}})
            if (auto* b = CreateItemButton<HairStyleSelectionButton>(hairSelectButtonPrefab, *parent)) {
                // A null definition counts as locked, and the test keeps its ID from being read.
                // The lock state passed is the one at build time; the click handler asks the
                // catalog again.
                b->SetUp(p, def, def && skins->IsHairStyleUnlocked(def->ID));
                b->buttonSelectionClick.Add(this, &PlayerCustomizationPanel::OnHairStyleSelectionButtonClick);
            }
    MarkChosenItems();
}

void PlayerCustomizationPanel::SetUpSkin() {
    if (isSetUpSkinData) return;
    isSetUpSkinData = true;
    const SkinManager* skins = SkinManager::Instance();
    if (!skins) return;
    for (const SkinDefinitionPtr& def : skins->skinDefinitions())
        for (auto [p, parent] : {std::pair{PlayerId::PLAYER_1, &left.skinListContent},
                                 std::pair{PlayerId::PLAYER_2, &right.skinListContent}})
            if (auto* b = CreateItemButton<SkinSelectionButton>(skinSelectButtonPrefab, *parent)) {
                // As with hair styles, the state given to the button is only a starting value, and
                // a click does not rely on it.
                b->SetUp(p, def, def && skins->IsSkinUnlocked(def->ID));
                b->buttonSelectionClick.Add(this, &PlayerCustomizationPanel::OnSkinSelectionButtonClick);
            }
    MarkChosenItems();
}

// Starts at the first map. The flag also protects the player's choice: a later call returns before
// the index is reset.
void PlayerCustomizationPanel::SetUpMap() {
    if (isSetUpMapData) return;
    isSetUpMapData = true;
    engine::Log::Info("SetUpMap()");
    selectedMapIndex = 0;
    ChangeMap();
}

// Brings the index back into range, then publishes the map and shows it. With 5 maps, -1 becomes 4
// and 5 becomes 0. Any overshoot lands on the opposite end, which suits the arrows' single steps
// but is not a modulo. With no maps, the game manager's current choice stays as it is.
void PlayerCustomizationPanel::ChangeMap() {
    const MapManager* maps = MapManager::Instance();
    if (!maps) return;
    const auto& all = maps->mapDefinitions();
    const int n = static_cast<int>(all.size());
    if (n == 0) return;
    if (selectedMapIndex > n - 1) selectedMapIndex = 0;
    else if (selectedMapIndex < 0) selectedMapIndex = n - 1;
    const MapDefinitionPtr& map = all[static_cast<size_t>(selectedMapIndex)];
    // Set before the null test, so the game manager follows the index even when the entry is
    // empty; only the icon and name then keep their old content.
    if (GameManager* gm = GameManager::Instance()) gm->selectedMapDefinition = map;
    if (!map) return;
    if (engine::Image* icon = mapIcon.get())
        icon->texture = map->icon ? map->icon : ItemIcons::MapThumbnail(map->prefab);
    if (engine::Text* t = mapNameText.get()) t->text = map->mapName;
}

void PlayerCustomizationPanel::ChangeDifficulty() {
    GameManager* gm = GameManager::Instance();
    GameData* record = gm ? gm->gameData() : nullptr;
    if (!record) return;
    // Relies on the difficulties having the values 0 to 2: 0 goes to 1, 1 to 2, and 2 back to 0. A
    // fourth difficulty would need a new divisor here and a name in ShowDifficulty.
    const int next = (static_cast<int>(record->aiDifficulty) + 1) % 3;
    record->aiDifficulty = static_cast<AIDifficulty>(next);
    gm->SaveGameData();
    ShowDifficulty();
    PlayClick();
}

// Called from Show as well as after a change, because the game mode decides whether the button is
// visible. With no record yet, the text reads NORMAL.
void PlayerCustomizationPanel::ShowDifficulty() {
    const GameManager* gm = GameManager::Instance();
    SetActive(difficultyButton, gm && gm->gameMode == GameMode::ONE_PLAYER);
    const GameData* record = gm ? gm->gameData() : nullptr;
    const AIDifficulty difficulty = record ? record->aiDifficulty : AIDifficulty::NORMAL;
    const char* name = difficulty == AIDifficulty::EASY ? "EASY" : difficulty == AIDifficulty::HARD ? "HARD" : "NORMAL";
    if (engine::Text* t = difficultyText.get()) t->text = std::string("CPU: ") + name;
}

// Lays the screen out for the current game mode, taking one-player mode when there is no game
// manager. It has to run again after a mode change, since the previews, names and map selector are
// set here.
void PlayerCustomizationPanel::Show(std::function<void()> onCompleted) {
    GameManager* gm = GameManager::Instance();
    const GameMode mode = gm ? gm->gameMode : GameMode::ONE_PLAYER;
    auto setName = [](const engine::Handle<PreviewPlayer>& p, const char* n) {
        if (PreviewPlayer* pp = p.get()) pp->ChangeName(n);
    };
    SetActive(previewPlayerContainer, true);
    SetActive(previewPlayer1, true);
    if (mode == GameMode::SURVIVAL) {
        // Survival is played on the first map: it is selected here and the selector is then
        // hidden, so an earlier choice from another mode does not carry over.
        selectedMapIndex = 0;
        ChangeMap();
        SetActive(mapSelectionGO, false);
        SetActive(previewPlayer2, false);
        SetActive(previewZombie, true);
        setName(previewPlayer1, "You");
        setName(previewZombie, "Cute Zombie");
    } else {
        SetActive(mapSelectionGO, true);
        SetActive(previewPlayer2, true);
        SetActive(previewZombie, false);
        const bool one = mode == GameMode::ONE_PLAYER;
        setName(previewPlayer1, one ? "You" : "Player 1");
        setName(previewPlayer2, one ? "CPU-Bot" : "Player 2");
    }
    ToggleAllOpenListButtons(PlayerId::PLAYER_1, true);
    // The right half shows the zombie in survival, which has no items to choose.
    ToggleAllOpenListButtons(PlayerId::PLAYER_2, mode != GameMode::SURVIVAL);
    ShowDifficulty();
    SetActive(fightButton, true);
    if (gm) gm->SetSkybox(gm->defaultSkyboxMaterial);
    // Comes last because the base runs the callback at once, and the callback should find the
    // screen fully laid out.
    GenericPanel::Show(std::move(onCompleted));
}

void PlayerCustomizationPanel::Hide(std::function<void()> onCompleted) {
    GenericPanel::Hide(std::move(onCompleted));
    // Does not depend on the base call, which returns early for a panel that is not shown.
    SetActive(previewPlayerContainer, false);
}

// The pointer to member names which of the half's three lists to open, so one body serves them
// all. The preview makes room for the list, and the open buttons go away so that they cannot bring
// up a second list over it. ShowPreviewPlayer undoes all of this.
void PlayerCustomizationPanel::OpenList(PlayerId p, const engine::Handle<engine::GameObject> Half::*list) {
    Half* h = HalfOf(p);
    if (!h) return;
    SetActive(h->*list, true);
    if (PreviewPlayer* preview = PreviewOf(p)) preview->gameObject().SetActive(false);
    ToggleAllOpenListButtons(p, false);
    PlayClick();
}

void PlayerCustomizationPanel::ShowWeaponList(PlayerId p) { OpenList(p, &Half::weaponList); }
void PlayerCustomizationPanel::ShowHairStyleList(PlayerId p) { OpenList(p, &Half::hatList); }
void PlayerCustomizationPanel::ShowSkinList(PlayerId p) { OpenList(p, &Half::skinList); }

// Besides the close buttons, the preview updates below call this, so picking an unlocked item
// normally also closes the list it was picked from.
void PlayerCustomizationPanel::ShowPreviewPlayer(PlayerId p) {
    if (!IsPlayer(p)) return;
    if (PreviewPlayer* preview = PreviewOf(p)) preview->gameObject().SetActive(true);
    HideAllListByPlayerID(p);
    ToggleAllOpenListButtons(p, true);
}

// Closes all three lists, so callers need not know which one is open.
void PlayerCustomizationPanel::HideAllListByPlayerID(PlayerId p) {
    Half* h = HalfOf(p);
    if (!h) return;
    SetActive(h->weaponList, false);
    SetActive(h->hatList, false);
    SetActive(h->skinList, false);
}

void PlayerCustomizationPanel::ToggleAllOpenListButtons(PlayerId p, bool show) {
    Half* h = HalfOf(p);
    if (!h) return;
    SetActive(h->openWeaponListButton, show);
    SetActive(h->openHatListButton, show);
    SetActive(h->openSkinListButton, show);
}

void PlayerCustomizationPanel::ResetToDefault() {
    HideAllListByPlayerID(PlayerId::PLAYER_1);
    HideAllListByPlayerID(PlayerId::PLAYER_2);
    ToggleAllOpenListButtons(PlayerId::PLAYER_1, true);
    ToggleAllOpenListButtons(PlayerId::PLAYER_2, true);
    SetActive(previewPlayer1, true);
    const GameManager* gm = GameManager::Instance();
    // Without a game manager the layout is that of a two-fighter match: second preview on, zombie
    // off.
    const bool survival = gm && gm->gameMode == GameMode::SURVIVAL;
    SetActive(previewZombie, survival);
    SetActive(previewPlayer2, !survival);
}

// A locked weapon, or a missing weapon manager, leaves the preview, catalog and stored setting
// untouched and only plays the error sound.
void PlayerCustomizationPanel::OnWeaponSelectionButtonClick(PlayerId p, WeaponDefinitionPtr def) {
    if (!def) return;
    WeaponManager* weapons = WeaponManager::Instance();
    if (weapons && weapons->IsWeaponUnlocked(def->ID)) {
        UpdateWeaponOnPreviewPlayer(p, def);
        weapons->StoreSelectedWeaponToList(p, def);
        // The id indexes a two-entry array of keys, so any value other than the two players must
        // not reach it.
        if (IsPlayer(p)) {
            engine::PlayerPrefs::SetInt(kChosenWeaponKeys[static_cast<int>(p)], def->ID);
            engine::PlayerPrefs::Save();
        }
        MarkChosenItems();
        PlayClick();
    } else {
        engine::Log::Info("the Weapon Not Unlocked...");
        PlaySound("Error");
    }
}

void PlayerCustomizationPanel::OnHairStyleSelectionButtonClick(PlayerId p, HairStyleDefinitionPtr def) {
    if (!def) return;
    SkinManager* skins = SkinManager::Instance();
    if (skins && skins->IsHairStyleUnlocked(def->ID)) {
        UpdateHairStyleOnPreviewPlayer(p, def);
        skins->StoreSelectedHairStyle(p, def);
        // Reads the selection back from the catalog, so it has to follow the store above.
        MarkChosenItems();
        PlayClick();
    } else {
        engine::Log::Info("the HairStyle Not Unlocked...");
        PlaySound("Error");
    }
}

void PlayerCustomizationPanel::OnSkinSelectionButtonClick(PlayerId p, SkinDefinitionPtr def) {
    if (!def) return;
    SkinManager* skins = SkinManager::Instance();
    if (skins && skins->IsSkinUnlocked(def->ID)) {
        UpdateSkinOnPreviewPlayer(p, def);
        skins->StoreSelectedSkin(p, def);
        // One player's choice can change the colour the other will wear, so both previews are
        // coloured again, after the choice is stored.
        ShowWornSkins();
        MarkChosenItems();
        PlayClick();
    } else {
        engine::Log::Info("the Skin Not Unlocked...");
        PlaySound("Error");
    }
}

// Returns before touching anything when the weapon has no preview template, so the old preview
// weapon stays and an open list is not closed.
void PlayerCustomizationPanel::UpdateWeaponOnPreviewPlayer(PlayerId p, const WeaponDefinitionPtr& def) {
    if (!IsPlayer(p) || !def || def->weaponPreviewPrefab.empty() || !engine::Templates::Has(def->weaponPreviewPrefab))
        return;
    PreviewPlayer* preview = PreviewOf(p);
    engine::GameObject* weapon = scene().Instantiate(def->weaponPreviewPrefab);
    if (!weapon) return;
    // The preview takes over the new object and destroys what it held before. With no preview to
    // take it, the object must be destroyed here or it would be left standing in the scene.
    if (preview) preview->AssignWeapon(weapon);
    else scene().Destroy(weapon);
    ShowPreviewPlayer(p);
}

void PlayerCustomizationPanel::UpdateHairStyleOnPreviewPlayer(PlayerId p, const HairStyleDefinitionPtr& def) {
    if (!IsPlayer(p) || !def) return;
    // Unlike a weapon, a hair style without a usable template still goes through: the null passed
    // on clears the preview's hair holder, which leaves the head bare.
    engine::GameObject* hair =
        !def->prefab.empty() && engine::Templates::Has(def->prefab) ? scene().Instantiate(def->prefab) : nullptr;
    if (PreviewPlayer* preview = PreviewOf(p)) preview->ChangeHairStyle(hair);
    else if (hair) scene().Destroy(hair);
    ShowPreviewPlayer(p);
}

void PlayerCustomizationPanel::UpdateSkinOnPreviewPlayer(PlayerId p, const SkinDefinitionPtr& def) {
    if (!IsPlayer(p) || !def) return;
    // A skin is only a colour, so nothing is instantiated and there is no object to hand over or
    // destroy.
    if (PreviewPlayer* preview = PreviewOf(p)) preview->ChangeSkinColor(def->color);
    ShowPreviewPlayer(p);
}

void PlayerCustomizationPanel::RestoreChosenWeapons() {
    WeaponManager* weapons = WeaponManager::Instance();
    if (!weapons) return;
    for (PlayerId p : {PlayerId::PLAYER_1, PlayerId::PLAYER_2}) {
        const char* key = kChosenWeaponKeys[static_cast<int>(p)];
        // Without a stored key the catalog keeps its own selection. The test also keeps the
        // fallback 0 below from being taken for a stored weapon id.
        if (!engine::PlayerPrefs::HasKey(key)) continue;
        const WeaponDefinitionPtr def = weapons->GetWeaponDefinitionById(engine::PlayerPrefs::GetInt(key, 0));
        // A stored id may no longer match a weapon, or may name one that is locked now; the
        // catalog's selection then stands.
        if (def && weapons->IsWeaponUnlocked(def->ID)) weapons->StoreSelectedWeaponToList(p, def);
    }
}

// Goes over the buttons of both players and all three kinds, so the same pass that marks a new
// choice clears the old one. If player 1 picks the weapon with ID 3, player 1's button for ID 3
// gets true and player 1's other weapon buttons get false, while player 2's follow player 2's own
// selection.
void PlayerCustomizationPanel::MarkChosenItems() {
    const WeaponManager* weapons = WeaponManager::Instance();
    const SkinManager* skins = SkinManager::Instance();
    // Compares IDs, not pointers, so two definition objects with the same ID count as the same
    // item. A null on either side means not chosen.
    auto chosen = [](const auto& picked, const auto& def) { return picked && def && picked->ID == def->ID; };
    for (const auto& handle : itemButtons_) {
        // A button destroyed since it was built leaves an empty handle behind, which is skipped.
        engine::GameObject* go = handle ? &handle->gameObject() : nullptr;
        if (!go) continue;
        if (auto* b = go->GetComponent<WeaponSelectionButton>())
            b->MarkChosen(weapons &&
                          chosen(weapons->GetSelectedWeaponDefinitionByPlayerId(b->playerId()), b->definition()));
        else if (auto* h = go->GetComponent<HairStyleSelectionButton>())
            h->MarkChosen(skins && chosen(skins->GetSelectedHairDefinitionByPlayerId(h->playerId()), h->definition()));
        else if (auto* s = go->GetComponent<SkinSelectionButton>())
            s->MarkChosen(skins && chosen(skins->GetSelectedSkinDefinitionByPlayerId(s->playerId()), s->definition()));
    }
}

// Changes the preview colours only, not the stored choices. Where the skin manager gives no
// colour, the preview keeps the one it has.
void PlayerCustomizationPanel::ShowWornSkins() {
    const SkinManager* skins = SkinManager::Instance();
    if (!skins) return;
    for (PlayerId p : {PlayerId::PLAYER_1, PlayerId::PLAYER_2})
        if (PreviewPlayer* preview = PreviewOf(p))
            if (const std::optional<engine::Color> color = skins->GetWornSkinColor(p)) preview->ChangeSkinColor(*color);
}

} // namespace game
