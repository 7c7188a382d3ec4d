#pragma once
// A weapon without any attack (kept for content that names it; not offered to players).
#include <string>

#include "game/combat/weapons/weapon.h"

namespace game {

class Pistol : public Weapon {
public:
    std::string bulletPrefab;  // authored; nothing reads it

    void Attack() {}
    void SpecialAttack() override {}
};

} // namespace game
