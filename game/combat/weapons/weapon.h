#pragma once
// The common weapon base: identity, owner, the active flag, the special-attack subscriptions to
// the owner's request sources, and the weapon's own sounds registered with the audio manager
// while it is set up.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/combat/iweapon.h"
#include "game/presentation/audio_manager.h"

namespace game {

class FighterAI;
class InputController;
class Player;

class Weapon : public engine::Component, public IWeapon {
public:
    Weapon() { initialized.Add([] {}); }

    // Catalog identifier (1 bat … 10 torch), given by SetUp.
    std::int32_t ID() const { return ID_; }
    bool isInitialized() const override { return _IsInitialized; }
    bool isTargetedEnemy() const override { return _IsTargetedEnemy; }
    bool isActived() const override { return _IsActived; }
    // The fighter holding the weapon; none before SetUp, without a player and after Deactivate.
    Player* owner() const { return _Owner.get(); }

    // The weapon's own sounds (authored), registered with the audio manager from SetUp until the
    // disable step.
    SoundClipList soundClips;

    // Stores the id, activates the weapon, takes the owner's request sources and subscribes
    // SpecialAttack to their special-attack requests, registers the sounds, raises `initialized`.
    void SetUp(int id, Player* player) override;
    void SpecialAttack() override {}
    // Clears the owner and the active flag; the subscriptions stay until the disable step.
    void Deactivate() override;

protected:
    // Withdraws the special-attack subscriptions and unregisters the sounds.
    void OnDisable() override;
    // Keeps the weapon's solid colliders from shoving the fighter who holds them: a solid part
    // that starts inside its own arm would fling the whole body. Colliders of the fighter's
    // objects named `except` (when given) still meet them.
    void IgnoreCollisionsWithFighter(Player& fighter, const char* except = nullptr);

private:
    std::int32_t ID_ = 0;
    bool _IsInitialized = false;
    engine::Handle<Player> _Owner;
    bool _IsActived = false;
    bool _IsTargetedEnemy = false;
    engine::Handle<InputController> _InputController;
    engine::Handle<FighterAI> aiController_;
    bool soundsRegistered_ = false;
};

} // namespace game
