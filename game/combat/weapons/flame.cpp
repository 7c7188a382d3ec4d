/*
 * Once SetUp has armed the flame, a coroutine deals the damage while Update measures the burning
 * time. The two share _IsActived: SetUp sets it before starting the coroutine, and Deactivate
 * clears it, which ends the loop at its next check. Deactivate also destroys the game object that
 * carries the flame.
 */
#include "game/combat/weapons/flame.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

namespace game {

namespace {
constexpr float kTickSeconds = 1;
}

void Flame::Awake() { particle = GetComponentInChildren<engine::ParticleSystem>(true); }

void Flame::SetUp(Player* targetPlayer, Player* ownerPlayer, FlameSize size, float burnSeconds) {
    if (!targetPlayer) return;
    burningPlayer = targetPlayer;
    flameSize = size;
    duration = burnSeconds;
    owner = ownerPlayer;
    lifeTimer = 0;
    _IsActived = true;
    MovementController* movement = targetPlayer->movementController.get();
    BodyPart* chest = movement ? movement->chest() : nullptr;
    // A fighter without a movement controller or chest carries the flame on its own root instead.
    transform().SetParent(chest ? &chest->transform() : &targetPlayer->transform(), true);
    transform().SetLocalPosition(engine::Vec3(0));
    StartCoroutine(DamageCorountine());
}

engine::Routine Flame::DamageCorountine() {
    Player* lighter = owner.get();
    // Built once for the whole burn, so changing damagePerSecond later has no effect. The amount
    // is added to health, hence the minus sign: 5 becomes -5.
    const HealthModifier modifier(-damagePerSecond, ModifierOperationType::Additive,
                                  engine::Handle<engine::Object>(this), false,
                                  lighter ? engine::Handle<engine::GameObject>(&lighter->gameObject()) : nullptr);
    for (;;) {
        if (!_IsActived) co_return;
        if (Player* target = burningPlayer.get()) target->TakeDamage(modifier);
        co_await engine::WaitForSeconds{kTickSeconds};
    }
}

void Flame::Update() {
    if (!_IsActived) return;
    lifeTimer += engine::Time::deltaTime();
    if (lifeTimer > duration) {
        lifeTimer = 0;
        Deactivate();
    }
}

void Flame::Deactivate() {
    _IsActived = false;
    scene().Destroy(&gameObject());
}

} // namespace game
