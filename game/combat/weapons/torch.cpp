/*
 * Adds burning to the ordinary melee hit: once the base class has handled the contact, an enemy
 * with no live flame under it gets a new one, set up with that enemy and the torch's owner.
 */
#include "game/combat/weapons/torch.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/combat/weapons/flame.h"
#include "game/fighter/body_part.h"
#include "game/fighter/player.h"

namespace game {

namespace {

// Whether a flame burns on an active object anywhere under the fighter.
bool IsBurning(const Player& fighter) {
    // A flame already marked for destruction doesn't count, so it can't keep a new one from being
    // lit.
    for (const Flame* flame : fighter.gameObject().GetComponentsInChildren<Flame>(false))
        if (flame->gameObject().activeInHierarchy() && !flame->gameObject().destroyRequested()) return true;
    return false;
}

} // namespace

void Torch::OnHitEnemyBodyPart(BodyPart* bodyPart) {
    MeleeWeapon::OnHitEnemyBodyPart(bodyPart);
    Player* enemy = bodyPart ? bodyPart->player() : nullptr;
    // With no flame template the torch acts as a plain melee weapon.
    if (!enemy || flamePrefab.empty() || IsBurning(*enemy)) return;
    engine::GameObject* go = scene().Instantiate(flamePrefab, enemy->transform().position(), engine::Identity());
    if (Flame* flame = go ? go->GetComponent<Flame>() : nullptr)
        flame->SetUp(enemy, owner(), Flame::FlameSize::MEDIUM, kBurnSeconds);
}

} // namespace game
