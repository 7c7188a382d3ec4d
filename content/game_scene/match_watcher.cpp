/*
 * Polls the match and gathers what it sees into one report. The fixed step enrols newcomers and
 * compares health and positions with the last step's; the frame update waits for the END state and
 * closes the report once. A defeat callback, hooked up at enrolment for the match's fighters but
 * not for zombies, settles the end reason before that.
 */
#include "content/game_scene/match_watcher.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"

namespace content {

void MatchWatcher::FixedUpdate() {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    // Newcomers: the match's fighters, then every zombie of the waves so far.
    const std::vector<engine::Handle<game::Player>>* lists[] = {&gm->players(), &gm->zombies};
    for (const auto* list : lists)
        for (const engine::Handle<game::Player>& h : *list) {
            game::Player* p = h.get();
            if (!p ||
                std::any_of(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.fighter.get() == p; }))
                continue;
            // The health at first sight is the baseline, so damage taken before enrolment is not
            // counted.
            watched_.push_back({h, p->health()});
            if (list == &gm->zombies) ++report_.zombiesSpawned;
            else p->onDefeated.Add(this, &MatchWatcher::OnPlayerDefeated);
        }
    if (gm->players().size() >= 2) {
        game::Player* a = gm->players()[0].get();
        game::Player* b = gm->players()[1].get();
        game::BodyPart* hipA = a && a->movementController ? a->movementController->hip() : nullptr;
        game::BodyPart* hipB = b && b->movementController ? b->movementController->hip() : nullptr;
        if (hipA && hipB) {
            const float dx = std::abs(hipA->transform().position().x - hipB->transform().position().x);
            // A non-finite distance is dropped, or it could stick in the minimum. The first sample
            // compares with itself: 6 gives 6, then 4 gives 4, then 5 leaves 4.
            if (std::isfinite(dx)) report_.closestApproach = std::min(dx, report_.closestApproach.value_or(dx));
        }
    }
    for (Watched& w : watched_) {
        game::Player* p = w.fighter.get();
        if (!p) continue;
        const std::int32_t health = p->health();
        // Several blows within one step count as one hit, and healing only moves the baseline:
        // 100, 80, 95, 90 makes two hits.
        if (health < w.health) ++report_.hits;
        w.health = health;
        if (game::MovementController* mc = p->movementController.get())
            for (const auto& part : mc->bodyParts)
                if (part && !engine::IsFinite(part->transform().position())) report_.nan = true;
    }
}

void MatchWatcher::Update() {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm || report_.ended || gm->gameState != game::GameManager::GameState::END) return;
    report_.ended = true;
    report_.endTime = engine::Time::time();
    if (report_.endReason.empty()) report_.endReason = "defeat";
    int standing = 0;
    for (const auto& h : gm->players())
        if (game::Player* p = h.get(); p && !p->isDefeated()) {
            report_.winner = static_cast<int>(p->playerId());
            ++standing;
        }
    // The loop leaves the last fighter found standing as winner, so with none or several standing
    // it is cleared again.
    if (standing != 1) report_.winner.reset();
}

void MatchWatcher::OnPlayerDefeated(game::IDamageable& defeated) {
    // The first defeat decides how a match ended: health run out, or a fall into the abyss (which
    // leaves the health as it was).
    if (report_.endReason.empty()) report_.endReason = defeated.health() <= 0 ? "defeat" : "abyss";
}

void MatchWatcher::OnDestroy() {
    for (Watched& w : watched_)
        if (game::Player* p = w.fighter.get()) p->onDefeated.Remove(this, &MatchWatcher::OnPlayerDefeated);
}

} // namespace content
