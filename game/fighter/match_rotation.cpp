/*
 * Start caches the joint and the rest rotation; each physics step then gives the joint helper the
 * target's current local rotation together with that rest rotation.
 */
#include "game/fighter/match_rotation.h"

#include "engine/core/game_object.h"
#include "engine/physics/configurable_joint.h"
#include "game/fighter/configurable_joint_extensions.h"

namespace game {

void MatchRotation::SetTarget(engine::Transform* t) {
    target_ = t ? engine::Handle<engine::GameObject>(&t->gameObject()) : engine::Handle<engine::GameObject>();
}

engine::Transform* MatchRotation::target() const { return target_ ? &target_->transform() : nullptr; }

void MatchRotation::Start() {
    joint_ = GetComponent<engine::ConfigurableJoint>();
    startRotation_ = transform().localRotation();
}

void MatchRotation::FixedUpdate() {
    if (!enable || !joint_) return;
    engine::Transform* t = target();
    // A target marked for destruction counts as gone even while its handle still resolves;
    // returning here leaves the joint untouched.
    if (!t || t->gameObject().destroyRequested()) return;
    ConfigurableJointExtensions::SetTargetRotationLocal(*joint_, t->localRotation(), startRotation_);
}

} // namespace game
