#pragma once
// The weapon templates ("Weapon.<Name>"), their previews ("WeaponPreview.<Name>"), the projectiles
// and the weapon effects. Catalog ids: 1 bat, 2 hammer, 3 sword, 4 axe, 5 dagger, 6 boomerang,
// 7 arbalest, 8 shotgun, 9 bomb, 10 torch ("Weapon.Pistol" is built but offered to no one).
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace game {
class Player;
}

namespace content {

struct WeaponEntry {
    int id;
    const char* name;  // the suffix of "Weapon." and "WeaponPreview."
};
// The players' weapons in catalog order.
const std::vector<WeaponEntry>& PlayerWeapons();
// "Weapon.<name>" of a catalog id, or empty for an unknown id.
std::string WeaponTemplateOf(int id);
// The players' catalog ids, 1..10.
std::vector<int> WeaponIds();
// The catalog id of the weapon `fighter` holds, or none while it holds none.
std::optional<int> HeldWeaponId(const game::Player& fighter);

// Arms `fighter` the way the fighter does: the weapon template of catalog id `id` under its
// weapon holder, set up with the id and the fighter. Returns the weapon's object (none for an
// unknown id or a template that builds nothing).
engine::GameObject* ArmFighter(game::Player& fighter, int id);
engine::GameObject* ArmFighter(game::Player& fighter, const std::string& weaponTemplate, int id);

// Screenshot scenes: "weapon-showcase" (a fighter holding each weapon) and
// "weapon-special-<Name>" (that weapon's special attack in flight).
void RegisterWeaponShowcase();
// Their names (known before anything is registered).
std::vector<std::string> WeaponShowcaseScenes();

// Registers every weapon template (idempotent). Call before the catalog content.
void RegisterWeaponContent();

// The groups RegisterWeaponContent registers.
void RegisterMeleeWeaponTemplates();
void RegisterProjectileWeaponTemplates();
void RegisterBombAndFireTemplates();

} // namespace content
