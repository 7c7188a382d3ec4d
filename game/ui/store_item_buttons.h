#pragma once
// The entries of the customization screen's weapon, hair-style and skin lists: one catalog item's
// name, icon and price, a lock while it is not owned, a tap on the entry to choose it and a buy
// button to pay for it in coins. Each item has two entries, one in each player's list; owning is
// shared, so a purchase from either unlocks both.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/base/item_definitions.h"
#include "game/combat/combatable_character.h"

namespace engine {
class Button;
class Image;
class Text;
}

namespace game {

class GenericStoreItemButton : public engine::Component {
public:
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Image> iconImage;
    engine::Handle<engine::Image> lockedIconImage; // shown while locked
    engine::Handle<engine::Button> buyButton;      // shown while locked
    engine::Handle<engine::Text> priceText;
    engine::Handle<engine::Button> selectButton;   // the entry's own button, found on creation
    // Shown while the entry's item is its player's choice (optional).
    engine::Handle<engine::GameObject> selectedMark;
    // Shown when the item has neither a picture nor a model (the bare head), authored.
    std::shared_ptr<engine::Texture> emptyIcon;

    // The name the entry for no hair style shows.
    static constexpr const char* kNoHairName = "No Hair";

    bool isUnlocked() const { return _IsUnlocked; }
    PlayerId playerId() const { return _PlayerId; }
    bool isMarkedChosen() const;
    void MarkChosen(bool chosen);

    // Lock symbol and buy button shown exactly while locked.
    virtual void UpdateUI();

protected:
    void Awake() override;
    virtual void SelectItem() {}
    virtual void BuyItem() {}
    // Name, price and icon of an item; the icon drawn from the item's model when it has no picture.
    void ShowItem(const GenericItemDefinition& item, const std::shared_ptr<engine::Texture>& modelIcon);

    bool _IsUnlocked = false;
    PlayerId _PlayerId = PlayerId::PLAYER_1;
};

class WeaponSelectionButton : public GenericStoreItemButton {
public:
    engine::Event<PlayerId, WeaponDefinitionPtr> buttonSelectionClick;

    const WeaponDefinitionPtr& definition() const { return definition_; }
    // The unlock state is looked up in the progress record.
    void SetUp(PlayerId playerId, WeaponDefinitionPtr definition);
    void UpdateUI() override;
    void UpdateWhenAWeaponUnlocked();

protected:
    void SelectItem() override;
    void BuyItem() override;
    void OnDestroy() override;

private:
    WeaponDefinitionPtr definition_;
    bool subscribed_ = false;
};

class HairStyleSelectionButton : public GenericStoreItemButton {
public:
    engine::Event<PlayerId, HairStyleDefinitionPtr> buttonSelectionClick;

    const HairStyleDefinitionPtr& definition() const { return definition_; }
    void SetUp(PlayerId playerId, HairStyleDefinitionPtr definition, bool isUnlocked);
    void UpdateWhenAHairStyleUnlocked();

protected:
    void SelectItem() override;
    void BuyItem() override;
    void OnDestroy() override;

private:
    HairStyleDefinitionPtr definition_;
    bool subscribed_ = false;
};

class SkinSelectionButton : public GenericStoreItemButton {
public:
    engine::Event<PlayerId, SkinDefinitionPtr> buttonSelectionClick;

    const SkinDefinitionPtr& definition() const { return definition_; }
    void SetUp(PlayerId playerId, SkinDefinitionPtr definition, bool isUnlocked);
    void UpdateWhenASkinUnlocked();

protected:
    void SelectItem() override;
    void BuyItem() override;
    void OnDestroy() override;

private:
    SkinDefinitionPtr definition_;
    bool subscribed_ = false;
};

} // namespace game
