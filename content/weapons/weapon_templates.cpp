/*
 * Maps catalog ids to template names and puts the matching weapon in a fighter's hand. One static
 * table feeds the id and name lookups; arming by id turns the id into a name and passes it to the
 * overload that instantiates it. The registration calls must run first, since arming gives up on a
 * template that isn't registered.
 */
#include "content/weapons/weapon_templates.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/combat/weapons/weapon.h"
#include "game/fighter/player.h"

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

std::vector<int> WeaponIds() {
    std::vector<int> ids;
    for (const WeaponEntry& w : PlayerWeapons()) ids.push_back(w.id);
    return ids;
}

std::optional<int> HeldWeaponId(const game::Player& fighter) {
    engine::GameObject* weapon = fighter.activeWeaponGO.get();
    auto* w = weapon ? weapon->GetComponent<game::Weapon>() : nullptr;
    return w ? std::optional<int>(w->ID()) : std::nullopt;
}

// An id outside the catalog, such as 0, yields an empty name, which the other overload turns into
// nullptr.
engine::GameObject* ArmFighter(game::Player& fighter, int id) { return ArmFighter(fighter, WeaponTemplateOf(id), id); }

engine::GameObject* ArmFighter(game::Player& fighter, const std::string& weaponTemplate, int id) {
    // Checked before anything changes, so a failed call leaves the fighter's current weapon in
    // hand.
    if (weaponTemplate.empty() || !engine::Templates::Has(weaponTemplate)) return nullptr;
    engine::GameObject* holder = fighter.weaponHolder.get();
    engine::Transform* parent = holder ? &holder->transform() : &fighter.transform();
    engine::GameObject* weapon =
        fighter.scene().Instantiate(weaponTemplate, engine::Vec3(0), engine::Identity(), parent);
    if (!weapon) return nullptr;
    weapon->transform().SetLocalPosition(engine::Vec3(0));
    weapon->transform().SetLocalRotation(engine::Identity());
    // The old weapon goes only once its replacement exists, and activeWeaponGO is switched before
    // SetUp, which therefore runs with the new weapon already active.
    if (engine::GameObject* old = fighter.activeWeaponGO.get()) fighter.scene().Destroy(old);
    fighter.activeWeaponGO = weapon;
    if (game::IWeapon* w = weapon->GetComponent<game::IWeapon>()) w->SetUp(id, &fighter);
    return weapon;
}

void RegisterWeaponContent() {
    RegisterMeleeWeaponTemplates();
    RegisterProjectileWeaponTemplates();
    RegisterBombAndFireTemplates();
    RegisterWeaponShowcase();
}

} // namespace content
