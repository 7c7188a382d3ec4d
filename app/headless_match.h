#pragma once
// The headless match: the game scene with the computer driving every fighter, played at the fixed
// frame time until the match has ended (and paid its reward) or the options' game time ran out,
// summed up in one JSON line. The balance run plays many of these.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/command_line.h"

namespace engine {
class Scene;
}
namespace game {
struct Replay;
}
namespace content {
class MatchReplay;
}

namespace app {

inline constexpr double kFrameSeconds = 1.0 / 60.0;  // the fixed frame time of headless runs and screenshots
// A headless match runs on after its end until the end screen has paid the reward (the knock-out
// and its banner come first), but never longer than this.
inline constexpr double kAfterEndSeconds = 10.0;

// A state hash as the match line writes it: 16 lowercase hex digits.
std::string StateHashText(std::uint64_t hash);

// Seconds to the millisecond, so a line reads 12.345 and not 12.345000267.
double Seconds(double s);

// Builds what the options ask for: the named scene, or the game scene starting a match at once
// unless `menus` (then the game opens on its main menu).
bool BuildScene(engine::Scene& scene, const Options& o, bool computerDrivesEveryFighter, bool menus = false);

// Plays the match of `o` (seeded by the caller) and returns its line; none when the scene cannot
// be built. Members: mode, seed, winner, duration_s, end_reason, survival_score, waves, zombies,
// coins_paid, hits, closest_approach, clinch_s, knockdowns, weapon_1, weapon_2, nan, state_hash (the
// simulation's state hash at the end, 16 hex digits), saved (whether the save file holds the record
// the match ended with), and after mode, difficulty (each fighter's driver: player 1's first). The
// drivers of the options take over the fighters as soon as they stand.
// The line ends with replay: the path of the replay the match was recorded into (null when it
// was not written). With `playback` the match of that replay is played instead (`o` made by
// OptionsForReplay), nothing is recorded, and replay_check follows: "same", or "differs" with
// first_difference (the frame after which the state hashes were taken, both hashes, and whether
// it was the end hash).
std::optional<nlohmann::ordered_json> PlayHeadlessMatch(const Options& o, const game::Replay* playback = nullptr);

// The options that play `replay` again: its mode, seed, map, weapons and headless drivers, the
// computer driving every fighter unless a seat is human; the rest (data folder, --seconds) from
// `base`.
Options OptionsForReplay(const game::Replay& replay, const Options& base);

} // namespace app

namespace app {
// The game scene's recorder (none in other scenes).
content::MatchReplay* MatchReplayOf(engine::Scene& scene);
// Builds the replay viewer playing `replay` (a scene of its own); false when it cannot be built.
bool BuildReplayViewer(engine::Scene& scene, const game::Replay& replay);
} // namespace app
