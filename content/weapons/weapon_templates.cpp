#include "content/weapons/weapon_templates.h"

namespace content {

const std::vector<WeaponEntry>& PlayerWeapons() {
    static const std::vector<WeaponEntry> weapons = {
        {1, "BaseballBat"}, {2, "Hammer"},   {3, "Sword"},   {4, "Axe"}, {5, "Dagger"},
        {6, "Boomerang"},   {7, "Arbalest"}, {8, "ShotGun"}, {9, "Bomb"}, {10, "Torch"},
    };
    return weapons;
}

std::string WeaponTemplateOf(int id) {
    for (const WeaponEntry& w : PlayerWeapons())
        if (w.id == id) return std::string("Weapon.") + w.name;
    return {};
}

void RegisterWeaponContent() {
    RegisterMeleeWeaponTemplates();
    RegisterProjectileWeaponTemplates();
    RegisterBombAndFireTemplates();
}

} // namespace content
