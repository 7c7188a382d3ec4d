#pragma once
// A club that sets the enemy on fire: every accepted contact with an enemy body part (even one the
// contact lock refuses) lights a flame on the enemy's chest unless the enemy already burns.
#include <string>

#include "game/combat/weapons/melee_weapon.h"

namespace game {

class Torch : public MeleeWeapon {
public:
    static constexpr float kBurnSeconds = 5;

    std::string flamePrefab;  // template of the flame

protected:
    void OnHitEnemyBodyPart(BodyPart* bodyPart) override;
};

} // namespace game
