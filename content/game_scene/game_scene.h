#pragma once
// The "game" scene: the game manager, the three catalogs, the audio and effect managers, the
// camera rig, the light, a fall volume, the "FakeEnemy" marker and the in-match sticks, created in
// that order (the game manager's start step loads the progress record the catalogs read in theirs).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/gameflow/game_manager.h"
#include "game/base/item_definitions.h"

namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kGameScene = "game";

void RegisterGameScene();

struct MatchOptions {
    game::GameMode mode = game::GameMode::ONE_PLAYER;
    std::string mapId;                       // empty: a random owned map
    bool computerDrivesEveryFighter = false; // headless matches: player 1 too
    // The weapon catalog ids chosen for players 1 and 2 (−9999: a random owned weapon).
    int weapon1 = game::WeaponDefinition::kRandomWeaponId, weapon2 = game::WeaponDefinition::kRandomWeaponId;
    std::optional<std::uint32_t> seed = std::nullopt; // the match's seed; none: drawn
};

// In a freshly built game scene: skips the main menu and starts a match of `options` in the first
// frame, once the managers have started. (Stands in for the screens that will lead to a match.)
void StartMatchAtOnce(engine::Scene& scene, const MatchOptions& options);

// The match the screens ask for now: the mode, the map and the weapons chosen.
MatchOptions MatchAskedFor(const game::GameManager& gm);

// Set by the program: WATCH REPLAY on the end screen shows the replay viewer for this file (the
// match just recorded). Unset, the end screen has no such button.
inline std::function<void(const std::string& replayPath)> watchReplayHost;
// Set by the browser build: DOWNLOAD on the end screen saves this replay file where the browser
// keeps downloads. Unset, the end screen has no such button.
inline std::function<void(const std::string& replayPath)> downloadReplayHost;
// Set by the browser build: OPEN REPLAY on the main menu asks the page for a replay file (its
// file picker). Unset, the menu has no such button.
inline std::function<void()> openReplayHost;

} // namespace content
