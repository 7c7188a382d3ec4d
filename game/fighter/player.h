#pragma once
// The root component of a fighter, human or computer driven. The game manager instantiates the
// fighter template and calls SetUp in the same frame: identity, team, joystick and facing, the
// controllers, the look, and the weapon under the weapon holder. At start every body part is bound
// to the fighter. At defeat the controls and the weapon are switched off and the body goes limp.
//
// Adding a Player to a scene object adds an InputController, a MovementController and a
// StatController when they are missing (inside a template build all components are in place by
// then; outside one, add the Player last). The template also carries an AIController.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/base/item_definitions.h"
#include "game/combat/combatable_character.h"
#include "game/combat/iweapon.h"

namespace engine {
class GameObject;
class Joystick;
}

namespace game {

class FighterAI;
class BodyPart;
class InputController;
class MovementController;
class Player;
class SkinController;
class VfxController;

class Player : public CombatableCharacter {
public:
    // The weapon catalog's id for "no choice yet": a random owned weapon is given instead.
    static constexpr std::int32_t kRandomWeaponId = WeaponDefinition::kRandomWeaponId;

    PlayerId playerId() const { return _PlayerId; }

    // Attachment point in the hand under which the weapon is instantiated (authored).
    engine::Handle<engine::GameObject> weaponHolder;

    // Taken from the same scene object on creation (the AI, vfx and skin controllers may be none).
    engine::Handle<InputController> inputController;
    engine::Handle<MovementController> movementController;
    engine::Handle<VfxController> vfxController;
    engine::Handle<FighterAI> aiController;
    engine::Handle<SkinController> skinController;
    // The weapon instance held; none until SetUp has run.
    engine::Handle<engine::GameObject> activeWeaponGO;
    // Every active body part under the fighter, in hierarchy order, collected at start.
    std::vector<engine::Handle<BodyPart>> bodyParts;

    // Called once by the game manager right after instantiating the template, before the
    // fighter's start step. `joystick` is none for zombies; `hipDirection` holds Euler angles in
    // degrees (x and y are used). The last two are accepted and ignored: the look comes from the
    // catalogs by player id.
    void SetUp(PlayerId playerId, TeamId team, engine::Joystick* joystick, const engine::Vec3& hipDirection,
               bool isAI, const HairStyleDefinition* hairStyleDefinition = nullptr,
               const SkinDefinition* skinDefinition = nullptr);

    // Switches the defeated fighter off: AI and joystick control, and the weapon.
    void Deactive() override;

    // The IWeapon of the held weapon instance, or nullptr.
    IWeapon* activeWeapon() const;
    // Replaces the held weapon with a fresh instance of `weaponDefinition` (the random entry
    // draws an unlocked one; none keeps the weapon held).
    void ChangeWeapon(WeaponDefinitionPtr weaponDefinition);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDefeated(IDamageable& defeatedDamageable);

    PlayerId _PlayerId = PlayerId::PLAYER_1;
    bool subscribedDefeat_ = false;
};

} // namespace game
