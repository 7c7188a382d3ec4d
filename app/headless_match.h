#pragma once
// The headless match: the game scene with the computer driving every fighter, played at the fixed
// frame time until the match has ended (and paid its reward) or the options' game time ran out,
// summed up in one JSON line. The balance run plays many of these.
#include <optional>

#include <nlohmann/json.hpp>

#include "app/command_line.h"

namespace engine {
class Scene;
}

namespace app {

inline constexpr double kFrameSeconds = 1.0 / 60.0;  // the fixed frame time of headless runs and screenshots
inline constexpr double kAfterEndSeconds = 1.0;      // a headless match runs on this long after its end (the reward)

// Seconds to the millisecond, so a line reads 12.345 and not 12.345000267.
double Seconds(double s);

// Builds what the options ask for: the named scene, or the game scene starting a match at once
// unless `menus` (then the game opens on its main menu).
bool BuildScene(engine::Scene& scene, const Options& o, bool computerDrivesEveryFighter, bool menus = false);

// Plays the match of `o` (seeded by the caller) and returns its line; none when the scene cannot
// be built. Members: mode, seed, winner, duration_s, end_reason, survival_score, waves, zombies,
// coins_paid, hits, closest_approach, clinch_s, knockdowns, weapon_1, weapon_2, nan.
std::optional<nlohmann::ordered_json> PlayHeadlessMatch(const Options& o);

} // namespace app
