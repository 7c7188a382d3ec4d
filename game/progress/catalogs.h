#pragma once
// The three item catalogs: weapons (with the zombies' weapons), hair styles and skins, maps. Each
// is a scene singleton holding authored definitions. Ownership of weapons, hair styles and skins
// is asked of the game manager's progress record, so the weapon and skin catalogs start after the
// game manager (create them after it in the scene). Maps owned are exactly the authored default ids.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/base/item_definitions.h"
#include "game/base/singleton.h"
#include "game/combat/combatable_character.h"

namespace game {

class WeaponManager : public SingletonMonobehaviour<WeaponManager> {
public:
    engine::Event<> onInitialized;     // raised once at start
    engine::Event<> onWeaponUnlocked;  // after every unlock

    std::vector<WeaponDefinitionPtr> _WeaponDefinitions;        // authored, in display order
    std::vector<WeaponDefinitionPtr> _ZombieWeaponDefinitions;  // authored
    // Owned weapons that have a template: the pool of random weapons. Built at start.
    std::vector<WeaponDefinitionPtr> unlockedWpDefinitions;
    // Chosen for the two players during this run only (not in the progress record).
    int selectedWeapon_1 = WeaponDefinition::kRandomWeaponId;
    int selectedWeapon_2 = WeaponDefinition::kRandomWeaponId;

    bool isInitialized() const { return _IsInitialized; }
    const std::vector<WeaponDefinitionPtr>& weaponDefinitions() const { return _WeaponDefinitions; }
    const std::vector<WeaponDefinitionPtr>& zombieWeaponDefinitions() const { return _ZombieWeaponDefinitions; }

    // Whether the progress record owns the weapon. Logs an error and answers false without a
    // game manager or record.
    bool IsWeaponUnlocked(int id) const;
    // Records ownership (no save) and adds the weapon to the random pool if it has a template.
    void AddUnlockedWeaponToList(const WeaponDefinitionPtr& definition);
    // PLAYER_1 and PLAYER_2 only; nothing for a none definition.
    void StoreSelectedWeaponToList(PlayerId playerId, const WeaponDefinitionPtr& weaponDefinition);
    WeaponDefinitionPtr GetSelectedWeaponDefinitionByPlayerId(PlayerId playerId) const;
    // The first definition with this id, or none.
    WeaponDefinitionPtr GetWeaponDefinitionById(int id) const;
    // A uniform pick; none (and an error line) when the list is empty.
    WeaponDefinitionPtr GetRandomUnlockedWeaponDefinition() const;
    WeaponDefinitionPtr GetRandomZombieWeaponDefinition() const;

protected:
    void Start() override;

private:
    bool _IsInitialized = false;
};

class SkinManager : public SingletonMonobehaviour<SkinManager> {
public:
    engine::Event<> onInitialized;
    engine::Event<> onHairStyleUnlocked;
    engine::Event<> onSkinUnlocked;

    std::vector<HairStyleDefinitionPtr> _HairStyleDefinitions;  // authored
    std::vector<SkinDefinitionPtr> _SkinDefinitions;            // authored

    bool isInitialized() const { return _IsInitialized; }
    const std::vector<HairStyleDefinitionPtr>& hairStyleDefinitions() const { return _HairStyleDefinitions; }
    const std::vector<SkinDefinitionPtr>& skinDefinitions() const { return _SkinDefinitions; }

    bool IsHairStyleUnlocked(int id) const;
    bool IsSkinUnlocked(int id) const;
    // Record ownership (no save) and raise the unlock event.
    void AddUnlockedHairToList(const HairStyleDefinitionPtr& definition);
    void AddUnlockedSkinToList(const SkinDefinitionPtr& definition);
    // Store the choice of PLAYER_1 or PLAYER_2 in the record, then save it (for any player id,
    // as long as a definition is given).
    void StoreSelectedHairStyle(PlayerId playerId, const HairStyleDefinitionPtr& hairStyleDefinition);
    void StoreSelectedSkin(PlayerId playerId, const SkinDefinitionPtr& skinDefinition);
    HairStyleDefinitionPtr GetSelectedHairDefinitionByPlayerId(PlayerId playerId) const;
    SkinDefinitionPtr GetSelectedSkinDefinitionByPlayerId(PlayerId playerId) const;
    // The colour the fighter of PLAYER_1 or PLAYER_2 wears: its chosen skin's, except that player 2
    // in player 1's skin wears a shade of it (SetApart), so the two are always told apart.
    std::optional<engine::Color> GetWornSkinColor(PlayerId playerId) const;
    // A shade of `color` plain beside it: darker for a light colour, lighter for a dark one.
    static engine::Color SetApart(const engine::Color& color);
    HairStyleDefinitionPtr GetHairStyleDefinitionById(int id) const;
    SkinDefinitionPtr GetSkinDefinitionById(int id) const;

protected:
    void Start() override;

private:
    bool _IsInitialized = false;
};

class MapManager : public SingletonMonobehaviour<MapManager> {
public:
    engine::Event<> onInitialized;

    std::vector<std::string> defaultUnlockedMapIds;  // authored
    std::vector<MapDefinitionPtr> _MapDefinitions;   // authored, every map a player can page through
    std::vector<std::string> unlockedMapIds;
    // Owned maps that have a template: the pool of random maps. Built at start.
    std::vector<MapDefinitionPtr> unlockedMapDefinitions;

    bool isInitialized() const { return _IsInitialized; }
    const std::vector<MapDefinitionPtr>& mapDefinitions() const { return _MapDefinitions; }

    // Exact, case-sensitive.
    bool IsMapUnlocked(const std::string& id) const;
    // The first owned map with this id, or none. (The name is the catalog's own.)
    MapDefinitionPtr GetWeaponDefinitionById(const std::string& id) const;
    // A uniform pick among the owned maps; none (and an error line) when there is none.
    MapDefinitionPtr GetRandomWeaponDefinition() const;

protected:
    void Start() override;

private:
    bool _IsInitialized = false;
};

}  // namespace game
