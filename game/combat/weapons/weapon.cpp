/*
 * Ties a weapon to the fighter who holds it and undoes those ties on disable. SetUp subscribes the
 * special attack to the fighter's input and AI and registers the sounds; OnDisable withdraws both.
 * Deactivate works in between, dropping the owner while the subscriptions remain.
 */
#include "game/combat/weapons/weapon.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/fighter/fighter_ai.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"

namespace game {

void Weapon::SetUp(int id, Player* player) {
    ID_ = id;
    _IsInitialized = true;
    _IsActived = true;
    if (player) {
        _Owner = player;
        _InputController = player->inputController;
        if (InputController* input = _InputController.get())
            input->requestSpecialAttack.Add(this, &Weapon::SpecialAttack);
        // Computer fighters raise their requests through their AI.
        aiController_ = player->aiController;
        if (FighterAI* ai = aiController_.get()) ai->requestSpecialAttack.Add(this, &Weapon::SpecialAttack);
    }
    // The flag keeps a repeated SetUp from adding the clips twice, and tells OnDisable whether
    // there is anything to remove.
    if (AudioManager* audio = AudioManager::Instance(); audio && !soundsRegistered_) {
        audio->AddSoundClips(soundClips);
        soundsRegistered_ = true;
    }
    // Raised last, so listeners find the owner, the subscriptions and the sounds already in place.
    initialized.Invoke();
}

// If the weapon hangs under the fighter, both lists can hold the same collider, hence the test
// against pairing one with itself.
void Weapon::IgnoreCollisionsWithFighter(Player& fighter, const char* except) {
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(scene());
    const auto own = fighter.gameObject().GetComponentsInChildren<engine::Collider>(true);
    for (engine::Collider* mine : gameObject().GetComponentsInChildren<engine::Collider>(true))
        for (engine::Collider* theirs : own)
            if (mine != theirs && !(except && theirs->gameObject().name() == except))
                world.IgnoreCollision(*mine, *theirs);
}

// The input and AI handles are kept on purpose: OnDisable reaches the events through them, not
// through the owner cleared here.
void Weapon::Deactivate() {
    _Owner.reset();
    _IsActived = false;
}

void Weapon::OnDisable() {
    // The member pointer names the virtual, so the same entry is removed that SetUp added.
    if (InputController* input = _InputController.get())
        input->requestSpecialAttack.Remove(this, &Weapon::SpecialAttack);
    if (FighterAI* ai = aiController_.get()) ai->requestSpecialAttack.Remove(this, &Weapon::SpecialAttack);
    if (AudioManager* audio = AudioManager::Instance(); audio && soundsRegistered_) audio->RemoveSoundClips(soundClips);
    soundsRegistered_ = false;
}

} // namespace game
