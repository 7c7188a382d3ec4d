/*
 * Spends the charge built up by MeleeWeapon::Update to double the model, then counts down in its
 * own Update and puts the recorded scale back. Start must have recorded that scale before the
 * first special attack, since both the enlarging and the restoring work from it.
 */
#include "game/combat/weapons/hammer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/combat/weapons/weapon_feedback.h"

namespace game {

namespace {

// Collision shapes take their object's scale when they are built; rebuilding them after the model
// was rescaled makes the hit colliders grow and shrink with it.
void RefreshColliderShapes(engine::GameObject& root) {
    for (engine::Collider* c : root.GetComponentsInChildren<engine::Collider>(true)) {
        if (auto* box = dynamic_cast<engine::BoxCollider*>(c)) box->SetSize(box->size());
        else if (auto* sphere = dynamic_cast<engine::SphereCollider*>(c)) sphere->SetRadius(sphere->radius());
        else if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(c)) capsule->SetHeight(capsule->height());
    }
}

void SetModelScale(engine::GameObject* model, const engine::Vec3& scale) {
    if (!model) return;
    model->transform().SetLocalScale(scale);
    RefreshColliderShapes(*model);
}

} // namespace

void Hammer::Start() {
    MeleeWeapon::Start();
    if (engine::GameObject* m = model.get()) startLocalScaleModel = m->transform().localScale();
}

void Hammer::SpecialAttack() {
    if (!isActived()) return;
    if (!canUseSpecialAttack()) {
        engine::Log::Info(" Hammer => Special Attack NOT LOADED YET..");
        return;
    }
    // The factor applies to the recorded scale, not the current one, so repeated attacks cannot
    // compound: a model of scale 1.5 goes to 3 and back to 1.5.
    SetModelScale(model.get(), startLocalScaleModel * 2.0f);
    SetCanUseSpecialAttack(false);
    ShowIndicator(false);
    justUsedSpecialAttack = true;
    weapon_feedback::PlaySound("HugeHammer", 1, 1);
}

void Hammer::Update() {
    MeleeWeapon::Update();
    // The base Update stops early for an inactive weapon, but this countdown does not, so a hammer
    // put away while enlarged still shrinks back on time as long as it is updated.
    if (!justUsedSpecialAttack) return;
    restoreTimer += engine::Time::deltaTime();
    if (restoreTimer > specialAttackTime) {
        SetModelScale(model.get(), startLocalScaleModel);
        justUsedSpecialAttack = false;
        restoreTimer = 0;
    }
}

} // namespace game
