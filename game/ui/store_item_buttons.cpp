/*
 * Fills and runs the weapon, hair and skin entries of the shop lists. SetUp copies a definition
 * into the widgets and subscribes the entry to its manager's unlock event; a tap then leaves
 * through buttonSelectionClick with the player and the definition. A buy tap goes through
 * Purchase, and BuyItem itself never touches the lock: _IsUnlocked changes in the UpdateWhen
 * handlers, which ask the manager about their own item. This is how the entry in the other
 * player's list opens too. OnDestroy takes the subscription back.
 */
#include "game/ui/store_item_buttons.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/progress/catalogs.h"
#include "game/ui/item_icons.h"
#include "game/ui/player_customization_panel.h"

namespace game {

namespace {

// Null without a game manager, so callers must test the result.
GameData* Record() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->gameData() : nullptr;
}

void PlaySound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}

// The common purchase: nothing when the item is owned already (two entries or two fingers in one
// frame pay once), nothing spent without enough coins, else pay, record the unlock, save both.
// Returns false when the coins were too few.
template <class Unlocked, class Unlock>
bool Purchase(int price, Unlocked isUnlocked, Unlock unlock) {
    // A missing record also answers true, so the caller doesn't take it for a lack of coins.
    GameData* data = Record();
    if (!data || isUnlocked()) return true;
    // A balance equal to the price is enough: 100 coins pass for a price of 100, while a price of
    // 101 returns false with nothing changed.
    if (data->coinAmount < price) return false;
    data->ConsumeCoins(price);
    unlock();
    // Saving comes last, so that the stored record holds the payment and the unlock together.
    if (GameManager* gm = GameManager::Instance()) gm->SaveGameData();
    return true;
}

} // namespace

// The clicks call the virtual SelectItem and BuyItem, so a subclass only overrides those and adds
// no listeners of its own.
void GenericStoreItemButton::Awake() {
    selectButton = gameObject().GetComponent<engine::Button>();
    if (engine::Button* b = selectButton.get()) b->onClick += [this] { SelectItem(); };
    if (engine::Button* b = buyButton.get()) b->onClick += [this] { BuyItem(); };
}

// Works from _IsUnlocked alone and must be called again after each change to it.
void GenericStoreItemButton::UpdateUI() {
    if (engine::Image* lock = lockedIconImage.get()) lock->gameObject().SetActive(!_IsUnlocked);
    if (engine::Button* buy = buyButton.get()) buy->gameObject().SetActive(!_IsUnlocked);
}

// The mark object's own active flag is the only store of this state: an entry without a mark
// answers false even after MarkChosen(true).
bool GenericStoreItemButton::isMarkedChosen() const {
    const engine::GameObject* mark = selectedMark.get();
    return mark && mark->activeSelf();
}

void GenericStoreItemButton::MarkChosen(bool chosen) {
    if (engine::GameObject* mark = selectedMark.get()) mark->SetActive(chosen);
}

void GenericStoreItemButton::ShowItem(const GenericItemDefinition& item, const engine::TexturePtr& modelIcon) {
    if (engine::Text* t = nameText.get()) t->text = item.itemName;
    if (engine::Text* t = priceText.get()) t->text = std::to_string(item.price);
    engine::Image* icon = iconImage.get();
    if (!icon) return;
    // The item's own picture wins, then the icon made from its model, then emptyIcon.
    icon->texture = item.icon ? item.icon : modelIcon;
    if (!icon->texture) icon->texture = emptyIcon;
    // The alpha is written both ways, so an entry set up again with a picture becomes visible
    // after having had none.
    icon->color.a = icon->texture ? 1.0f : 0.0f; // nothing to show: no white box
}

// ---- Weapons ----

void WeaponSelectionButton::SetUp(PlayerId playerId, WeaponDefinitionPtr definition) {
    // A null definition leaves the entry as it was.
    if (!definition) return;
    _PlayerId = playerId;
    const GameData* data = Record();
    // Without a progress record the weapon counts as locked.
    _IsUnlocked = data && std::find(data->unlockedWeaponIds.begin(), data->unlockedWeaponIds.end(), definition->ID) !=
                              data->unlockedWeaponIds.end();
    // The preview model is preferred for the icon; the fighting prefab serves when there is none.
    ShowItem(*definition,
             ItemIcons::OfLongTemplate(!definition->weaponPreviewPrefab.empty() ? definition->weaponPreviewPrefab
                                                                                : definition->prefab));
    // Moved only now, because the lookup and ShowItem above still read `definition`; below this
    // line only definition_ may be used.
    definition_ = std::move(definition);
    UpdateUI();
    // SetUp can run more than once on an entry; the flag keeps it to one subscription. If the
    // manager does not exist yet, a later SetUp tries again.
    if (WeaponManager* weapons = WeaponManager::Instance(); weapons && !subscribed_) {
        weapons->onWeaponUnlocked.Add(this, &WeaponSelectionButton::UpdateWhenAWeaponUnlocked);
        subscribed_ = true;
    }
    // A weapon with no model at all can be neither bought nor chosen. This follows UpdateUI, which
    // would otherwise show the buy button of a locked weapon again.
    if (definition_->prefab.empty() && definition_->weaponPreviewPrefab.empty()) {
        if (engine::Button* buy = buyButton.get()) buy->gameObject().SetActive(false);
        // Set up inside a closed list, the entry has not been created yet: find its button now.
        if (!selectButton) selectButton = gameObject().GetComponent<engine::Button>();
        if (engine::Button* select = selectButton.get()) select->interactable = false;
    }
}

// A weapon without a prefab shows no lock even while it is not owned; the buy button keeps the
// state the base method gave it.
void WeaponSelectionButton::UpdateUI() {
    GenericStoreItemButton::UpdateUI();
    if (definition_ && definition_->prefab.empty())
        if (engine::Image* lock = lockedIconImage.get()) lock->gameObject().SetActive(false);
}

// The event does not say which weapon was unlocked, so the entry asks for its own ID and ignores
// the call when that one is still locked.
void WeaponSelectionButton::UpdateWhenAWeaponUnlocked() {
    const WeaponManager* weapons = WeaponManager::Instance();
    if (!definition_ || !weapons || !weapons->IsWeaponUnlocked(definition_->ID)) return;
    _IsUnlocked = true;
    UpdateUI();
}

// Locked weapons are reported as well; what a tap on one means is up to the listener.
void WeaponSelectionButton::SelectItem() {
    if (definition_) buttonSelectionClick.Invoke(_PlayerId, definition_);
}

void WeaponSelectionButton::BuyItem() {
    WeaponManager* weapons = WeaponManager::Instance();
    if (!definition_ || !weapons) return;
    // A local copy keeps the item checked, paid for and unlocked the same one, even if definition_
    // is replaced while the unlock runs.
    const WeaponDefinitionPtr def = definition_;
    const bool paid = Purchase(def->price, [&] { return weapons->IsWeaponUnlocked(def->ID); },
                               [&] { weapons->AddUnlockedWeaponToList(def); });
    // Also true when the weapon was owned already, so only too few coins lead to the shop.
    if (paid) return;
    PlaySound("Error");
    if (GameManager* gm = GameManager::Instance()) {
        // A panel of another type, or none, skips the reset, and the shop still opens.
        if (auto* customization = dynamic_cast<PlayerCustomizationPanel*>(gm->playerCustomizationPanel.get()))
            customization->ResetToDefault();
        gm->ShowShopPanel();
    }
    engine::Log::Info("Not enought coin to buy => Show Dialog Shop/ watch ads");
}

// Remove names the same object and method as Add did. The manager may already be gone, in which
// case there is nothing to remove from.
void WeaponSelectionButton::OnDestroy() {
    if (!subscribed_) return;
    if (WeaponManager* weapons = WeaponManager::Instance())
        weapons->onWeaponUnlocked.Remove(this, &WeaponSelectionButton::UpdateWhenAWeaponUnlocked);
    subscribed_ = false;
}

// ---- Hair styles ----

void HairStyleSelectionButton::SetUp(PlayerId playerId, HairStyleDefinitionPtr definition, bool isUnlocked) {
    if (!definition) return;
    _PlayerId = playerId;
    // Unlike a weapon entry, this one takes the unlock state from its caller instead of the
    // progress record.
    _IsUnlocked = isUnlocked;
    ShowItem(*definition, ItemIcons::OfTemplate(definition->prefab));
    definition_ = std::move(definition);
    // Both conditions are needed: a style that merely lacks a prefab keeps its own name and lock.
    // The block stands after ShowItem, which would overwrite the name, and before UpdateUI, which
    // reads the unlock state.
    if (definition_->prefab.empty() && definition_->ID == HairStyleDefinition::kNoHairId) {
        // The bare head is everyone's.
        _IsUnlocked = true;
        if (engine::Text* t = nameText.get()) t->text = kNoHairName; // every entry says what it is
    }
    UpdateUI();
    if (SkinManager* skins = SkinManager::Instance(); skins && !subscribed_) {
        skins->onHairStyleUnlocked.Add(this, &HairStyleSelectionButton::UpdateWhenAHairStyleUnlocked);
        subscribed_ = true;
    }
}

void HairStyleSelectionButton::UpdateWhenAHairStyleUnlocked() {
    const SkinManager* skins = SkinManager::Instance();
    if (!definition_ || !skins || !skins->IsHairStyleUnlocked(definition_->ID)) return;
    _IsUnlocked = true;
    UpdateUI();
}

void HairStyleSelectionButton::SelectItem() { buttonSelectionClick.Invoke(_PlayerId, definition_); }

// Too few coins only write a log line here; no sound is played and no shop opens.
void HairStyleSelectionButton::BuyItem() {
    SkinManager* skins = SkinManager::Instance();
    if (!definition_ || !skins) return;
    const HairStyleDefinitionPtr def = definition_;
    if (!Purchase(
            def->price, [&] { return skins->IsHairStyleUnlocked(def->ID); },
            [&] { skins->AddUnlockedHairToList(def); }))
        engine::Log::Info("Not enought coin to buy this ITEM => Show Dialog Shop/ watch ads");
}

void HairStyleSelectionButton::OnDestroy() {
    if (!subscribed_) return;
    if (SkinManager* skins = SkinManager::Instance())
        skins->onHairStyleUnlocked.Remove(this, &HairStyleSelectionButton::UpdateWhenAHairStyleUnlocked);
    subscribed_ = false;
}

// ---- Skins ----

void SkinSelectionButton::SetUp(PlayerId playerId, SkinDefinitionPtr definition, bool isUnlocked) {
    if (!definition) return;
    _PlayerId = playerId;
    _IsUnlocked = isUnlocked;
    // There is no model to draw a skin from, so ShowItem can find only the skin's picture or
    // emptyIcon.
    ShowItem(*definition, nullptr);
    // A skin's icon is a swatch of its colour.
    if (engine::Image* icon = iconImage.get(); icon && !definition->icon) {
        // Clears the emptyIcon that ShowItem may have set, leaving the plain colour to fill the
        // image.
        icon->texture = nullptr;
        icon->color = definition->color;
        // The swatch is opaque whatever alpha the skin's colour carries.
        icon->color.a = 1;
    }
    definition_ = std::move(definition);
    UpdateUI();
    if (SkinManager* skins = SkinManager::Instance(); skins && !subscribed_) {
        skins->onSkinUnlocked.Add(this, &SkinSelectionButton::UpdateWhenASkinUnlocked);
        subscribed_ = true;
    }
}

void SkinSelectionButton::UpdateWhenASkinUnlocked() {
    const SkinManager* skins = SkinManager::Instance();
    if (!definition_ || !skins || !skins->IsSkinUnlocked(definition_->ID)) return;
    _IsUnlocked = true;
    UpdateUI();
}

void SkinSelectionButton::SelectItem() {
    if (definition_) buttonSelectionClick.Invoke(_PlayerId, definition_);
}

void SkinSelectionButton::BuyItem() {
    SkinManager* skins = SkinManager::Instance();
    if (!definition_ || !skins) return;
    const SkinDefinitionPtr def = definition_;
    // Read only for the log below, which prints 0 coins when there is no record; Purchase fetches
    // the record itself.
    const GameData* data = Record();
    engine::Log::Info(name() + "BuyItem() => " + def->itemName + " = " + std::to_string(def->price));
    engine::Log::Info(name() + "BuyItem() => GameManager.Instance.gameData.coinAmount= " +
                      std::to_string(data ? data->coinAmount : 0));
    if (!Purchase(
            def->price, [&] { return skins->IsSkinUnlocked(def->ID); }, [&] { skins->AddUnlockedSkinToList(def); }))
        engine::Log::Info("Not enought coin to buy this ITEM => Show Dialog Shop/ watch ads");
}

void SkinSelectionButton::OnDestroy() {
    if (!subscribed_) return;
    if (SkinManager* skins = SkinManager::Instance())
        skins->onSkinUnlocked.Remove(this, &SkinSelectionButton::UpdateWhenASkinUnlocked);
    subscribed_ = false;
}

} // namespace game
