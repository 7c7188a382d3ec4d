/*
 * Builds a fighter out of its components and takes it from creation to defeat. Awake adds the
 * missing components and caches handles to them; SetUp then relies on those handles to pass on
 * identity, controls and facing, and ends by arming the fighter. Start binds the body parts and
 * subscribes the defeat handler, which switches the controls off and lets the body go limp. The
 * handles are tested before use, so a missing component ends or shortens a step instead of
 * crashing it.
 */
#include "game/fighter/player.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/fighter_ai.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/skin_controller.h"
#include "game/progress/catalogs.h"
// The AI controller drives computer fighters once its library is part of the build.

namespace game {

void Player::Awake() {
    // The components a fighter cannot work without.
    engine::GameObject& go = gameObject();
    // These additions must precede the lookups below, which would otherwise cache empty handles
    // for components created a moment later.
    if (!go.GetComponent<InputController>()) go.AddComponent<InputController>();
    if (!go.GetComponent<MovementController>()) go.AddComponent<MovementController>();
    if (!go.GetComponent<StatController>()) go.AddComponent<StatController>();

    CombatableCharacter::Awake();
    inputController = GetComponent<InputController>();
    movementController = GetComponent<MovementController>();
    // Unlike the input and movement controllers, these two are not added when absent, so both
    // handles may stay empty.
    aiController = GetComponent<FighterAI>();
    skinController = GetComponent<SkinController>();
}

void Player::SetUp(PlayerId playerId, TeamId team, engine::Joystick* joystick, const engine::Vec3& hipDirection,
                   bool isAI, const HairStyleDefinition*, const SkinDefinition*) {
    _PlayerId = playerId;
    _Team = team;

    // The request sources are required: without one the fighter is left as it is.
    InputController* input = inputController.get();
    if (!input) {
        engine::Log::Error(name() + " has no InputController: SetUp stopped");
        return;
    }
    input->SetUp(joystick, isAI);

    if (MovementController* movement = movementController.get()) movement->SetUp(hipDirection);
    else engine::Log::Error(name() + " has no MovementController: the fighter cannot move");

    // Input and movement are already set up here, so a stop at this point skips only the skin and
    // the weapon.
    FighterAI* ai = aiController.get();
    if (!ai) {
        engine::Log::Error(name() + " has no AIController: SetUp stopped");
        return;
    }
    ai->SetUp(isAI);

    if (SkinController* skin = skinController.get()) skin->SetUp(playerId);

    WeaponManager* weapons = WeaponManager::Instance();
    if (!weapons) return; // no catalog: the fighter stays unarmed
    // Either call may yield no definition; ChangeWeapon then returns at once.
    if (playerId == PlayerId::OTHER) ChangeWeapon(weapons->GetRandomZombieWeaponDefinition());
    else ChangeWeapon(weapons->GetSelectedWeaponDefinitionByPlayerId(playerId));
}

void Player::ChangeWeapon(WeaponDefinitionPtr weaponDefinition) {
    if (!weaponDefinition) return;
    // The random entry and a prefab without a template are both swapped for a random unlocked
    // weapon, so the definition used below may differ from the one passed in.
    if (weaponDefinition->ID == kRandomWeaponId || !HasTemplate(weaponDefinition->prefab)) {
        WeaponManager* weapons = WeaponManager::Instance();
        weaponDefinition = weapons ? weapons->GetRandomUnlockedWeaponDefinition() : nullptr;
        if (!weaponDefinition) return;
    }
    if (weaponDefinition->prefab.empty()) return;

    // Every rejection returns above this line, so a refused definition leaves the held weapon
    // untouched.
    if (engine::GameObject* old = activeWeaponGO.get()) scene().Destroy(old);
    // Without an authored holder the weapon hangs from the fighter's own transform.
    engine::Transform* holder = weaponHolder ? &weaponHolder->transform() : &transform();
    engine::GameObject* weapon =
        scene().Instantiate(weaponDefinition->prefab, engine::Vec3(0), engine::Identity(), holder);
    // Stored before the null test, so after a failed instantiation activeWeapon() returns nullptr.
    activeWeaponGO = weapon;
    if (!weapon) return;
    weapon->transform().SetLocalPosition(engine::Vec3(0));
    weapon->transform().SetLocalRotation(engine::Identity());

    if (IWeapon* w = weapon->GetComponent<IWeapon>()) w->SetUp(weaponDefinition->ID, this);
    else engine::Log::Error(name() + ": weapon \"" + weaponDefinition->prefab + "\" has no IWeapon");
}

IWeapon* Player::activeWeapon() const {
    engine::GameObject* weapon = activeWeaponGO.get();
    return weapon ? weapon->GetComponent<IWeapon>() : nullptr;
}

void Player::Start() {
    // Cleared first so that a repeated run would not list parts twice.
    bodyParts.clear();
    for (BodyPart* part : gameObject().GetComponentsInChildren<BodyPart>()) {
        bodyParts.emplace_back(part);
        part->SetUp(this);
    }
    // The flag keeps the handler subscribed at most once, and tells OnDestroy whether there is
    // anything to remove.
    if (!subscribedDefeat_) {
        onDefeated.Add(this, &Player::OnDefeated);
        subscribedDefeat_ = true;
    }
}

void Player::OnDestroy() {
    if (subscribedDefeat_) onDefeated.Remove(this, &Player::OnDefeated);
    subscribedDefeat_ = false;
}

void Player::OnDefeated(IDamageable&) {
    Deactive();
    if (MovementController* movement = movementController.get()) movement->RestAllBodyParts();
    else engine::Log::Error(name() + " has no MovementController: the body cannot go limp");
}

void Player::Deactive() {
    // The weapon object is deactivated but not destroyed, so activeWeaponGO still refers to it
    // afterwards.
    CombatableCharacter::Deactive();
    if (FighterAI* ai = aiController.get()) ai->enableControl = false;
    if (InputController* input = inputController.get()) input->enableJoystickControl = false;
    if (IWeapon* weapon = activeWeapon()) weapon->Deactivate();
}

} // namespace game
