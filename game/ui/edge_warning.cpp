/*
 * Measures each frame how close the undefeated fighters are to the two ends of the ground, and
 * shows or hides the markers to match. Update keeps the highest nearness per side, then passes
 * both to Mark.
 */
#include "game/ui/edge_warning.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/ui/widget.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"

namespace game {

namespace {

// Shows a marker at `nearness` (0 hides it).
void Mark(const engine::Handle<engine::Widget>& marker, float nearness) {
    engine::Widget* w = marker.get();
    if (!w) return;
    w->gameObject().SetActive(nearness > 0);
    w->alpha = 0.35f + 0.65f * nearness;
}

} // namespace

void EdgeWarning::Update() {
    // Starting from 0 hides both markers when the manager, the ground or its collider is absent.
    left_ = right_ = 0;
    const GameManager* gm = GameManager::Instance();
    const engine::GameObject* ground = scene().FindWithTag("Ground");
    const auto* box = ground ? ground->GetComponent<engine::BoxCollider>() : nullptr;
    // The distance is a divisor below, so zero or less turns the warning off.
    if (gm && box && warningDistance > 0) {
        const float half = 0.5f * box->size().x * ground->transform().lossyScale().x;
        const float centre = ground->transform().position().x;
        for (const auto& player : gm->players()) {
            const MovementController* movement = player ? player->movementController.get() : nullptr;
            const BodyPart* hip = movement ? movement->hip() : nullptr;
            if (!hip || player->isDefeated()) continue;
            const float x = hip->transform().position().x;
            // With a distance of 6, a fighter 1.5 from the end gives 1 - 0.25 = 0.75; past the
            // end, clamp holds it at 1.
            left_ = std::max(left_, std::clamp(1 - (x - (centre - half)) / warningDistance, 0.0f, 1.0f));
            right_ = std::max(right_, std::clamp(1 - ((centre + half) - x) / warningDistance, 0.0f, 1.0f));
        }
    }
    Mark(leftMarker, left_);
    Mark(rightMarker, right_);
}

} // namespace game
