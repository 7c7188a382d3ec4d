#pragma once
// Watches a match for its summary: hits taken by every fighter and zombie (each drop of health), how it ended, who won,
// and whether any body ever left the finite numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {
class IDamageable;
class Player;
}

namespace content {

struct MatchReport {
    bool ended = false;
    double endTime = 0;            // s of game time when the match ended
    std::string endReason;         // "defeat", "abyss" (the fall volume), or empty while running
    std::optional<int> winner;     // player id of the one fighter left standing
    int hits = 0;
    int zombiesSpawned = 0;
    // Closest the hips of the match's first two fighters came along x (none with fewer fighters).
    std::optional<float> closestApproach;
    bool nan = false;
};

class MatchWatcher : public engine::Component {
public:
    const MatchReport& report() const { return report_; }

    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Watched {
        engine::Handle<game::Player> fighter;
        std::int32_t health = 0;
    };
    void OnPlayerDefeated(game::IDamageable& defeated);

    MatchReport report_;
    std::vector<Watched> watched_; // fighters and zombies, in the order they appeared
};

} // namespace content
