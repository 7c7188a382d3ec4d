#pragma once
// A club whose special attack doubles its model (and with it the hit colliders under the model)
// for `specialAttackTime` seconds.
#include "game/combat/weapons/melee_weapon.h"

namespace game {

class Hammer : public MeleeWeapon {
public:
    float specialAttackTime = 5;  // seconds the enlarged model lasts
    float restoreTimer = 0;       // seconds
    bool justUsedSpecialAttack = false;
    engine::Vec3 startLocalScaleModel{1};

    void SpecialAttack() override;

protected:
    void Start() override;
    void Update() override;
};

} // namespace game
