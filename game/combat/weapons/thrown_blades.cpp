// The sword's and the axe's own steps of the outward flight.
#include "game/combat/weapons/sword.h"

#include "game/combat/weapons/axe.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"

namespace game {

void Sword::FlyForwardStep(engine::Rigidbody& lead, const engine::Vec3& towardsTarget) {
    // At the target itself there is no direction to look along: the rotation stays.
    if (towardsTarget == engine::Vec3(0)) return;
    lead.transform().SetRotation(engine::LookRotation(towardsTarget));
}

void Axe::BeginFlyForwardStep(engine::Rigidbody& lead) { lead.SetAngularVelocity(engine::Vec3(0, 0, rotateSpeed)); }

} // namespace game
