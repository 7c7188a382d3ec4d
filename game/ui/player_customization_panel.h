#pragma once
// The customization screen between the main menu and a match: a preview fighter per player (a
// zombie on the right in survival), each player's weapon, hair-style and skin lists of store item
// buttons, the map selector, fight and home. The left half is player 1's, the right half player
// 2's; every control exists twice (_L, _R), but for the computer opponent's difficulty, shown in
// one-player matches only. The choices go into the catalogs, the progress record
// and the game manager; the screen only shows them.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/base/item_definitions.h"
#include "game/combat/combatable_character.h"
#include "game/gameflow/panel.h"

namespace engine {
class Button;
class Image;
class ScrollView;
class Text;
class Widget;
}

namespace game {

class PreviewPlayer;

class PlayerCustomizationPanel : public GenericPanel {
public:
    // One player's half.
    struct Half {
        engine::Handle<engine::Button> openWeaponListButton, closeWeaponListButton;
        // Each list's root object (a scroll view with its header), activated to open the list.
        engine::Handle<engine::GameObject> weaponList;
        engine::Handle<engine::GameObject> weaponListContent;
        engine::Handle<engine::Button> openHatListButton, closeHatListButton;
        engine::Handle<engine::GameObject> hatList;
        engine::Handle<engine::GameObject> hatListContent;
        engine::Handle<engine::Button> openSkinListButton, closeSkinListButton;
        engine::Handle<engine::GameObject> skinList;
        engine::Handle<engine::GameObject> skinListContent;
    };

    engine::Handle<engine::GameObject> previewPlayerContainer;
    engine::Handle<PreviewPlayer> previewPlayer1, previewPlayer2, previewZombie;
    std::string weaponSelectButtonPrefab, hairSelectButtonPrefab, skinSelectButtonPrefab; // templates
    Half left, right; // the _L and _R fields
    engine::Handle<engine::GameObject> mapSelectionGO;
    engine::Handle<engine::Image> mapIcon;
    engine::Handle<engine::Text> mapNameText;
    engine::Handle<engine::Button> prevMapButton, nextMapButton;
    int selectedMapIndex = 0;
    engine::Handle<engine::Button> fightButton, homeButton, buyCoinButton, buyGemButton;
    // Cycles the computer opponent's difficulty (EASY, NORMAL, HARD) kept in the record; its text
    // names the current one.
    engine::Handle<engine::Button> difficultyButton;
    engine::Handle<engine::Text> difficultyText;
    bool isSetUpWeaponData = false, isSetUpMapData = false, isSetUpHairStyleData = false, isSetUpSkinData = false;

    void Show(std::function<void()> onCompleted = nullptr) override;
    // The base Hide, then the previews' container off (always).
    void Hide(std::function<void()> onCompleted = nullptr) override;

    void SetUpWeapon();
    void SetUpHairStyle();
    void SetUpSkin();
    void SetUpMap();
    void ChangeMap();
    // The next difficulty, into the record (saved) and onto the button.
    void ChangeDifficulty();
    void ShowDifficulty();

    void OnWeaponSelectionButtonClick(PlayerId playerId, WeaponDefinitionPtr definition);
    void OnHairStyleSelectionButtonClick(PlayerId playerId, HairStyleDefinitionPtr definition);
    void OnSkinSelectionButtonClick(PlayerId playerId, SkinDefinitionPtr definition);
    void UpdateWeaponOnPreviewPlayer(PlayerId playerId, const WeaponDefinitionPtr& definition);
    void UpdateHairStyleOnPreviewPlayer(PlayerId playerId, const HairStyleDefinitionPtr& definition);
    void UpdateSkinOnPreviewPlayer(PlayerId playerId, const SkinDefinitionPtr& definition);

    void ShowPreviewPlayer(PlayerId playerId);
    void ShowWeaponList(PlayerId playerId);
    void ShowHairStyleList(PlayerId playerId);
    void ShowSkinList(PlayerId playerId);
    void HideAllListByPlayerID(PlayerId playerId);
    void ToggleAllOpenListButtons(PlayerId playerId, bool show);
    void ResetToDefault();
    // Marks each player's chosen weapon, hair style and skin in that player's lists.
    void MarkChosenItems();

    // Settings-store keys of each player's chosen weapon, kept across runs (the progress record
    // does not hold weapons).
    static constexpr const char* kChosenWeaponKeys[2] = {"ChosenWeapon_1", "ChosenWeapon_2"};

    // The item buttons built so far (for the screen's layout and tests).
    const std::vector<engine::Handle<engine::Widget>>& itemButtons() const { return itemButtons_; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    Half* HalfOf(PlayerId playerId);
    PreviewPlayer* PreviewOf(PlayerId playerId);
    void WireHalf(Half& half, PlayerId playerId);
    void OpenList(PlayerId playerId, const engine::Handle<engine::GameObject> Half::*list);
    // What the catalogs and the record hold, on the previews.
    void ShowCurrentSelections();
    // The weapons chosen in an earlier run back in the weapon catalog, where still owned (once,
    // with the first look at the progress record).
    void RestoreChosenWeapons();
    // The previews in the colours the fighters will wear (player 2 set apart in player 1's skin).
    void ShowWornSkins();
    void OnLoadedGameData();
    // An item button from `prefab` under `parent`, or none.
    template <class ButtonType>
    ButtonType* CreateItemButton(const std::string& prefab, const engine::Handle<engine::GameObject>& parent);

    std::vector<engine::Handle<engine::Widget>> itemButtons_;
    bool subscribedLoaded_ = false;
};

} // namespace game
