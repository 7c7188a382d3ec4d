/*
 * Caches the segment's physics components, turns each push into a temporary block on further
 * impacts that Update lifts, and plays footsteps from ground collisions.
 */
#include "game/fighter/body_part.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "game/fighter/fighter_sounds.h"
#include "game/fighter/match_rotation.h"
#include "game/fighter/player.h"

namespace game {

void BodyPart::Awake() {
    canPhysicalImpact_ = true;
    rb_ = GetComponent<engine::Rigidbody>();
    matchRotation_ = GetComponent<MatchRotation>();
    joint_ = GetComponent<engine::ConfigurableJoint>();
}

void BodyPart::Start() {
    // The match is case-sensitive: "LeftFoot" counts as a foot, "leftfoot" does not.
    isFoot_ = gameObject().name().find("Foot") != std::string::npos;
}

void BodyPart::SetUp(Player* player) {
    player_ = player;
    isInitialized_ = true;
}

void BodyPart::Push(const engine::Vec3& force, engine::ForceMode mode) {
    // A segment without a rigid body isn't moved, but still raises the event and becomes blocked.
    if (rb_) rb_->AddForce(force, mode);
    onPhysicalImpacted.Invoke(this);
    // The timer isn't restarted here: with pushes at 0 s and 1.5 s, the block still ends just
    // after 2 s.
    canPhysicalImpact_ = false;
}

void BodyPart::Update() {
    if (canPhysicalImpact_) return;
    timer += scene().time().deltaTime;
    if (timer > timeToRestore) {
        timer = 0;
        canPhysicalImpact_ = true;
    }
}

void BodyPart::OnCollisionEnter(const engine::Collision& collision) {
    if (!isFoot_ || !collision.gameObject || !collision.gameObject->CompareTag("Ground")) return;
    // A contact at exactly the threshold speed stays silent.
    if (glm::length(collision.relativeVelocity) <= kFootStepSpeed) return;
    FighterSounds::Play("FootStep", engine::Random::Range(0.6f, 1.2f));
}

} // namespace game
