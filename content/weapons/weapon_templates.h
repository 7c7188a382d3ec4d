#pragma once
// The weapon templates ("Weapon.<Name>"), their previews ("WeaponPreview.<Name>"), the projectiles
// and the weapon effects. Catalog ids: 1 bat, 2 hammer, 3 sword, 4 axe, 5 dagger, 6 boomerang,
// 7 arbalest, 8 shotgun, 9 bomb, 10 torch ("Weapon.Pistol" is built but offered to no one).
#include <string>
#include <vector>

namespace content {

struct WeaponEntry {
    int id;
    const char* name;  // the suffix of "Weapon." and "WeaponPreview."
};
// The players' weapons in catalog order.
const std::vector<WeaponEntry>& PlayerWeapons();
// "Weapon.<name>" of a catalog id, or empty for an unknown id.
std::string WeaponTemplateOf(int id);

// Registers every weapon template (idempotent). Call before the catalog content.
void RegisterWeaponContent();

// The groups RegisterWeaponContent registers.
void RegisterMeleeWeaponTemplates();
void RegisterProjectileWeaponTemplates();
void RegisterBombAndFireTemplates();

} // namespace content
