#pragma once
// What a player can own and choose: authored data, built in content/ and never at run time. The
// catalogs hold them by shared pointer; a look-up that finds nothing returns none.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/color.h"

namespace engine {
class Texture;
}

namespace game {

enum class PriceType : std::int32_t { Coin = 0, Gem = 1 };

class GenericItemDefinition {
public:
    std::int32_t ID = 0;  // the id the progress record stores
    std::string itemName = "Item";
    std::shared_ptr<engine::Texture> icon;  // may be none: screens then draw the name
    PriceType priceType = PriceType::Coin;
    std::int32_t price = 100;  // in coins or gems, as priceType says
};

class WeaponDefinition : public GenericItemDefinition {
public:
    // Weapon id for "no choice yet": a fighter given it takes a random owned weapon.
    static constexpr std::int32_t kRandomWeaponId = -9999;

    std::string prefab;               // template of the weapon; its root carries the weapon component
    std::string weaponPreviewPrefab;  // template shown on the customization screen's preview fighters
};

class HairStyleDefinition : public GenericItemDefinition {
public:
    // Hair id of the bald look; owned by default so it can always be chosen.
    static constexpr std::int32_t kNoHairId = -9999;

    std::string prefab;  // template of the hair model; empty for no hair
};

class SkinDefinition : public GenericItemDefinition {
public:
    engine::Color color;  // colour of the body
};

// A map is not an item: it has no price, and the owned ones are the map catalog's default ids.
class MapDefinition {
public:
    std::string ID;
    std::string mapName;
    std::shared_ptr<engine::Texture> icon;
    std::string prefab;  // template of the map; its root carries a Map component
};

using WeaponDefinitionPtr = std::shared_ptr<const WeaponDefinition>;
using HairStyleDefinitionPtr = std::shared_ptr<const HairStyleDefinition>;
using SkinDefinitionPtr = std::shared_ptr<const SkinDefinition>;
using MapDefinitionPtr = std::shared_ptr<const MapDefinition>;

// Whether a template name is set and registered.
bool HasTemplate(const std::string& templateName);

}  // namespace game
