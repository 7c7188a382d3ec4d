/*
 * Plays every ordered pair of catalog weapons, a weapon against itself included, once per seed
 * through PlayHeadlessMatch and prints what came out. The results of a pairing are printed as soon
 * as its seeds are done and are also added to a tally per weapon, from which the closing win rates
 * are computed.
 */
#include "app/balance.h"

#include <cmath>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "app/headless_match.h"
#include "content/weapons/weapon_templates.h"
#include "engine/core/random.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;

constexpr double kBalanceMatchSeconds = 120;  // game time before a match counts as undecided

struct Tally {
    int matches = 0, wins = 0;
};

// Rounds to the nearest multiple of `unit`: 12.3456 with 0.001 gives 12.346.
double Rounded(double v, double unit) { return std::round(v / unit) * unit; }

} // namespace

int RunBalance(const Options& options) {
    const std::vector<int> ids = content::WeaponIds();
    std::map<int, Tally> overall;
    bool anyNan = false;
    for (const int first : ids) {
        for (const int second : ids) {
            int matches = 0, wins1 = 0, wins2 = 0, undecided = 0;
            double duration = 0;
            bool nan = false;
            // The counter has 64 bits because seedLast may be 4294967295: a 32-bit one would wrap
            // to 0 and never pass it.
            for (std::uint64_t seed = options.seedFirst; seed <= options.seedLast; ++seed) {
                Options o = options;
                o.mode = MatchMode::OnePlayer;
                o.modeName = "one-player";
                o.seed = static_cast<std::uint32_t>(seed);
                o.seconds = kBalanceMatchSeconds;
                o.weapon1 = first;
                o.weapon2 = second;
                engine::Random::InitState(o.seed);
                const std::optional<json> line = PlayHeadlessMatch(o);
                // Ends the run without the win rates; pairings already printed stay.
                if (!line) return 2;
                ++matches;
                duration += (*line)["duration_s"].get<double>();
                nan = nan || (*line)["nan"].get<bool>();
                const json& winner = (*line)["winner"];
                if (winner.is_null()) ++undecided;
                else if (winner.get<int>() == 0) ++wins1;
                else ++wins2;
            }
            anyNan = anyNan || nan;
            // Undecided matches count as played but not won. A weapon against itself is added from
            // both sides: 10 matches won 6 to 3 give it 20 matches and 9 wins.
            overall[first].matches += matches;
            overall[first].wins += wins1;
            overall[second].matches += matches;
            overall[second].wins += wins2;
            const json pairing{{"weapon_1", first},     {"weapon_2", second},   {"matches", matches},
                               {"wins_1", wins1},       {"wins_2", wins2},      {"undecided", undecided},
                               {"mean_duration_s", Rounded(matches ? duration / matches : 0, 0.001)}, {"nan", nan}};
            std::printf("%s\n", pairing.dump().c_str());
            std::fflush(stdout);
        }
    }
    json rates = json::object();
    for (const auto& [id, t] : overall)
        rates[std::to_string(id)] = Rounded(t.matches ? double(t.wins) / t.matches : 0, 0.001);
    std::printf("%s\n", json{{"win_rate", rates}, {"nan", anyNan}}.dump().c_str());
    return 0;
}

} // namespace app
