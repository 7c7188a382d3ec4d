#include "game/fighter/fall_detector.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/fighter/body_part.h"
#include "game/fighter/player.h"

namespace game {

void FallDetector::OnTriggerEnter(engine::Collider& other) {
    BodyPart* part = other.gameObject().GetComponent<BodyPart>();
    if (!part) return;
    // During the first frame of a fighter's life its body parts have no fighter yet.
    if (Player* fighter = part->player()) fighter->FallIntoTheAbyss();
}

}  // namespace game
