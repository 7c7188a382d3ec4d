#pragma once
// The plain club: contact hits only. Its special attack is the empty base operation, so its
// charge completes and the indicator (if any) stays shown.
#include "game/combat/weapons/melee_weapon.h"

namespace game {

class BaseballBat : public MeleeWeapon {};

} // namespace game
