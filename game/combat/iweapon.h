#pragma once
// The contract of the weapon a fighter holds. The fighter finds it on the weapon instance it
// instantiated under its weapon holder (a component implementing this interface) and knows the
// weapon only through it; the weapons themselves live in game/combat/weapons (game_weapons).
#include "engine/core/event.h"

namespace game {

class Player;

class IWeapon {
public:
    virtual ~IWeapon() = default;
    virtual bool isInitialized() const = 0;
    virtual bool isTargetedEnemy() const = 0;
    // The weapon may act (cleared by Deactivate).
    virtual bool isActived() const = 0;
    // Called once right after the weapon was instantiated; the weapon then subscribes itself to
    // the owner's special-attack requests. `owner` may be none: the weapon then stays ownerless.
    virtual void SetUp(int id, Player* owner) = 0;
    virtual void SpecialAttack() = 0;
    // Called when the owner is defeated.
    virtual void Deactivate() = 0;

    engine::Event<> initialized;  // raised at the end of SetUp
};

} // namespace game
