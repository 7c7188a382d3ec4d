#pragma once
// The authored catalogs: every weapon, hair style, skin and map a player can choose, the items
// owned by default, and the hair models (registered as templates).
#include <string>
#include <vector>

namespace game {
class GameManager;
class MapManager;
class SkinManager;
class WeaponManager;
}

namespace content {

// Fills each catalog's authored lists.
void AuthorWeaponCatalog(game::WeaponManager& catalog);
void AuthorSkinCatalog(game::SkinManager& catalog);
void AuthorMapCatalog(game::MapManager& catalog);
// The items every player owns (the game manager's default lists).
void AuthorDefaultOwnedItems(game::GameManager& manager);

// Map ids, in display order.
const std::vector<std::string>& MapIds();

// Registers the hair models.
void RegisterHairTemplates();
// Registers an empty holder under each weapon template name nothing has registered yet, so every
// catalog entry has a template. Call after everything else is registered.
void RegisterWeaponHolderTemplates();

} // namespace content
