/*
 * Plays a match without a window and describes it in one JSON object. PlayHeadlessMatch builds the
 * scene, attaches the recorder's settings and a watcher, and runs frames through a callback that
 * samples the fighters and decides when to stop; afterwards it lets the scene save and gathers the
 * figures. The same path serves new matches, replays (`playback`) and matches steered from outside
 * (`afterFrame`), which differ in who drives the fighters and in the fields of the result.
 * BuildScene, OptionsForReplay and BuildReplayViewer prepare scenes and options for other callers
 * too.
 */
#include "app/headless_match.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_replay.h"
#include "content/game_scene/match_watcher.h"
#include "content/replay_viewer/replay_viewer.h"
#include "content/weapons/weapon_templates.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless_loop.h"
#include "engine/render/renderer.h"
#include "game/ai/ai_controller.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/progress/game_data.h"
#include "game/replay/replay_file.h"
#include "game/savestorage/save_system.h"
#include "game/ui/hud.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;

// OnePlayer leaves the switch and takes the return at the end.
game::GameMode ToGameMode(MatchMode m) {
    switch (m) {
    case MatchMode::TwoPlayer: return game::GameMode::TWO_PLAYER;
    case MatchMode::Survival: return game::GameMode::SURVIVAL;
    case MatchMode::OnePlayer: break;
    }
    return game::GameMode::ONE_PLAYER;
}

// The weapon the fighter of `id` holds, as its catalog id (null without one).
json WeaponOf(const engine::Scene& scene, game::PlayerId id) {
    // A match without a weapon id does not end the search. The null result doubles as "not known
    // yet": PlayHeadlessMatch asks again each frame until an id comes back.
    for (const game::Player* p : scene.FindObjectsOfType<game::Player>(true))
        if (p->playerId() == id)
            if (const std::optional<int> weapon = content::HeldWeaponId(*p)) return *weapon;
    return nullptr;
}

// Test only, for the long survival soak: BRAWLORA_TEST_UNDYING_SURVIVOR=1 refills player 1's
// health every frame, so a survival match runs on until --seconds (unless the survivor falls off
// the map); BRAWLORA_TEST_FRAIL_ZOMBIES=1 leaves every zombie 1 health, so the survivor fells one
// with each hit and the standing zombies do not pile up faster than the waves bring them.
bool TestSwitch(const char* name) {
    // Only the exact text "1" switches it on; an unset variable, "0" or "true" leaves it off.
    const char* v = std::getenv(name);
    return v && std::string_view(v) == "1";
}

// Null when the fighter has no StatController or the stat under that key is not a Health; callers
// must check.
game::Health* HealthOf(game::Player& p) {
    auto* stats = p.GetComponent<game::StatController>();
    return stats ? dynamic_cast<game::Health*>(stats->GetStat(game::CombatableCharacter::k_Health)) : nullptr;
}

void ApplyTestSwitches(engine::Scene& scene, bool undyingSurvivor, bool frailZombies) {
    for (game::Player* p : scene.FindObjectsOfType<game::Player>(true)) {
        game::Health* health = HealthOf(*p);
        // A defeated fighter is left alone, so the refill does not bring back a survivor who is
        // already out.
        if (!health || p->isDefeated()) continue;
        const int current = health->currentValue(), full = health->value();
        // The modifier is additive, so the missing amount is passed and not the target: at 35 of
        // 100 it adds 65. For a zombie at 40 the other branch adds -39, which leaves 1.
        if (undyingSurvivor && p->playerId() == game::PlayerId::PLAYER_1 && current < full)
            health->ApplyModifier(game::StatModifier(full - current, game::ModifierOperationType::Additive));
        if (frailZombies && p->playerId() == game::PlayerId::OTHER && current > 1)
            health->ApplyModifier(game::StatModifier(1 - current, game::ModifierOperationType::Additive));
    }
}

// Test only, with the undying survivor: one line on standard error per minute of game time, the
// soak's figures (wall time of that minute, objects and standing zombies in the scene, memory).
class SoakReport {
public:
    void Frame(const engine::Scene& scene) {
        const double minute = std::floor(scene.time().time / 60.0);
        // Reports once when the minute number grows: 59.9 s is still minute 0 and prints nothing,
        // 60 s is minute 1 and prints. If one frame jumps over several minutes, there is still a
        // single line for them.
        if (minute <= lastMinute_) return;
        lastMinute_ = minute;
        const auto now = std::chrono::steady_clock::now();
        int standing = 0, zombies = 0;
        for (const game::Player* p : scene.FindObjectsOfType<game::Player>(true))
            if (p->playerId() == game::PlayerId::OTHER) ++zombies, standing += p->isDefeated() ? 0 : 1;
        std::fprintf(stderr, "soak: t=%.0f s wall=%.2f s objects=%zu zombies=%d standing=%d rss=%ld MB\n",
                     scene.time().time, std::chrono::duration<double>(now - last_).count(), scene.objects().size(),
                     zombies, standing, ResidentMegabytes());
        // The next line's wall time counts from here; the first one counts from the creation of
        // the report.
        last_ = now;
    }

private:
    static long ResidentMegabytes() {
        long pages = 0, resident = 0;
        // statm gives sizes in pages, the second being the resident memory: 25600 pages of 4096
        // bytes are 100 MB. If it cannot be opened or read, the figure is 0.
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        return resident * ::sysconf(_SC_PAGESIZE) / (1 << 20);
    }
    double lastMinute_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Whether the save file holds `record` as it is now: read back, so a save that failed, was refused
// or was overwritten by another writer is never reported as kept.
bool RecordIsSaved(const game::GameData& record) {
    try {
        using game::SaveSystem;
        if (!SaveSystem::Exists(game::GameManager::GAME_DATA_KEY)) return false;
        // Load is handed a default record, so its return value alone does not prove that anything
        // was stored. Only a status of Found together with equal contents counts.
        game::LoadStatus status = game::LoadStatus::Missing;
        const auto stored =
            SaveSystem::Load(game::GameManager::GAME_DATA_KEY, game::StoredGameData{}, SaveSystem::Encode(),
                             SaveSystem::EncodePassword(), SaveSystem::Serializer(), SaveSystem::Encoder(),
                             SaveSystem::DefaultEncoding(), SaveSystem::SavePath(), &status);
        return status == game::LoadStatus::Found && stored.ToRecord() == record;
    } catch (const std::exception&) {
        // A failure to read or decode is reported as not saved and does not end the run.
        return false;
    }
}

// Hands the fighter of `id` to `driver`, once it stands in the scene. Returns whether it did.
bool ApplyDriver(engine::Scene& scene, game::PlayerId id, Driver driver) {
    // Returns false until a fighter with this id and a computer controller is there, so the caller
    // can repeat the call each frame and stop at the first true.
    for (game::Player* p : scene.FindObjectsOfType<game::Player>()) {
        game::AIController* ai = p->playerId() == id ? game::AIController::Of(*p) : nullptr;
        if (!ai) continue;
        switch (driver) {
        case Driver::Idle: ai->enableControl = false; break;
        case Driver::Easy: ai->SetDifficulty(game::AIDifficulty::EASY); break;
        case Driver::Hard: ai->SetDifficulty(game::AIDifficulty::HARD); break;
        case Driver::Computer:
        // Both keep the controller as the match set it up, yet still count as applied.
        case Driver::Normal: break;
        }
        return true;
    }
    return false;
}

// How the two bodies of the match fight, sampled once a frame until the match ends.
//  - clinch_s: game seconds during which both fighters stand with their hips within
//    kClinchDistance of each other along x.
//  - knockdowns: how often a standing fighter went down. A fighter is down while defeated
//    (limp) or lying (its hip not clearly below its chest, the movement controller's own
//    lying test); it stands again once its chest is kStandUpHeight above its hip.
class BodyWatch {
public:
    void Sample(const engine::Scene& scene, const game::GameManager* gm) {
        const double now = scene.time().time;
        const double dt = now - lastTime_;
        // Moved on even when there is no game manager, so the time spent without one is not added
        // to the clinch in the first frame that has one.
        lastTime_ = now;
        if (!gm) return;
        const auto& fighters = gm->players();
        // Seats are matched by index, and a new one starts as standing. The list only grows, so
        // known fighters keep their state.
        if (standing_.size() < fighters.size()) standing_.resize(fighters.size(), true);
        for (size_t i = 0; i < fighters.size(); ++i) {
            const game::Player* p = fighters[i].get();
            const game::MovementController* mc = p ? p->movementController.get() : nullptr;
            // Without a hip or chest there is nothing to measure; the seat keeps its last state.
            if (!mc || !mc->hip() || !mc->chest()) continue;
            const float rise = mc->chest()->transform().position().y - mc->hip()->transform().position().y;
            // Going down and getting up have different thresholds, so a body wavering between them
            // is not counted twice. Rises of 0.5, 0.05, 0.2, 0.08 and 0.4 make one knockdown: down
            // at 0.05, unchanged at 0.2 and 0.08, standing again at 0.4.
            if (standing_[i] && (p->isDefeated() || rise <= kLyingRise)) {
                standing_[i] = false;
                ++knockdowns_;
            } else if (!standing_[i] && !p->isDefeated() && rise > kStandUpHeight) {
                standing_[i] = true;
            }
        }
        // Uses the states just updated, so a frame in which one of the two goes down no longer
        // counts as a clinch.
        if (fighters.size() >= 2 && standing_[0] && standing_[1]) {
            const game::Player* a = fighters[0].get();
            const game::Player* b = fighters[1].get();
            const float dx = std::abs(a->movementController->hip()->transform().position().x -
                                      b->movementController->hip()->transform().position().x);
            // The whole frame is credited by the positions at its end: hips at x 3.0 and 4.1 are
            // 1.1 apart and add the full `dt`. Height plays no part.
            if (dx < kClinchDistance) clinch_ += dt;
        }
    }
    double clinchSeconds() const { return clinch_; }
    int knockdowns() const { return knockdowns_; }

private:
    static constexpr float kClinchDistance = 1.2f;
    static constexpr float kLyingRise = 0.1f;
    static constexpr float kStandUpHeight = 0.3f;
    std::vector<bool> standing_;
    double lastTime_ = 0, clinch_ = 0;
    int knockdowns_ = 0;
};

game::ReplayDriver ToReplayDriver(Driver d) {
    switch (d) {
    case Driver::Idle: return game::ReplayDriver::Idle;
    case Driver::Easy: return game::ReplayDriver::Easy;
    case Driver::Normal: return game::ReplayDriver::Normal;
    case Driver::Hard: return game::ReplayDriver::Hard;
    case Driver::Computer: break;
    }
    return game::ReplayDriver::Computer;
}

// Driver has no value for a human seat, so Human becomes Computer here. PlayHeadlessMatch
// therefore looks at the replay's seat itself when it writes "human".
Driver FromReplayDriver(game::ReplayDriver d) {
    switch (d) {
    case game::ReplayDriver::Idle: return Driver::Idle;
    case game::ReplayDriver::Easy: return Driver::Easy;
    case game::ReplayDriver::Normal: return Driver::Normal;
    case game::ReplayDriver::Hard: return Driver::Hard;
    default: break;
    }
    return Driver::Computer;
}

} // namespace

// Gives the first one found, or null when the scene has none, as may happen with another template
// than the game scene.
content::MatchReplay* MatchReplayOf(engine::Scene& scene) {
    const auto found = scene.FindObjectsOfType<content::MatchReplay>(true);
    return found.empty() ? nullptr : found.front();
}

// False means that the template or its viewer was not found; the replay is opened only once both
// are there.
bool BuildReplayViewer(engine::Scene& scene, const game::Replay& replay) {
    if (!scene.Instantiate(content::kReplayViewerScene)) return false;
    content::ReplayViewer* viewer = content::ViewerOf(scene);
    if (!viewer) return false;
    viewer->Open(replay);
    return true;
}

// Overwrites what defines the match and keeps the rest of `base`, such as the frame limit and the
// step hashes. A mode number other than 1 or 2 falls back to one-player in both the mode and its
// name, and a missing seat gets a random weapon and the Computer driver.
Options OptionsForReplay(const game::Replay& r, const Options& base) {
    Options o = base;
    static constexpr const char* kModeNames[] = {"one-player", "two-player", "survival"};
    o.mode = r.mode == 1 ? MatchMode::TwoPlayer : r.mode == 2 ? MatchMode::Survival : MatchMode::OnePlayer;
    o.modeName = kModeNames[r.mode < 3 ? r.mode : 0];
    o.seed = r.seed;
    o.mapId = r.mapId;
    o.weapon1 = r.seats.size() > 0 ? r.seats[0].weapon : Options::kRandomWeapon;
    o.weapon2 = r.seats.size() > 1 ? r.seats[1].weapon : Options::kRandomWeapon;
    o.driver1 = r.seats.size() > 0 ? FromReplayDriver(r.seats[0].driver) : Driver::Computer;
    o.driver2 = r.seats.size() > 1 ? FromReplayDriver(r.seats[1].driver) : Driver::Computer;
    o.matchAtOnce = true;
    return o;
}

// Rounds to milliseconds: 12.3456 becomes 12.346.
double Seconds(double s) { return std::round(s * 1000.0) / 1000.0; }

// Another template than the game scene is only instantiated: no match starts in it, and the mode,
// map, weapons and seed of `o` are not used.
bool BuildScene(engine::Scene& scene, const Options& o, bool computerDrivesEveryFighter, bool menus) {
    if (!o.scene.empty() && o.scene != content::kGameScene) return scene.Instantiate(o.scene) != nullptr;
    if (!scene.Instantiate(content::kGameScene)) return false;
    // Done before the return for the menus, so the display is switched on for matches started from
    // there too.
    if (o.showFps)
        for (const auto& object : scene.objects())
            if (object->GetComponent<game::FPSCounter>()) object->SetActive(true);
    // With menus the scene is left as it is, and the match is not started here.
    if (menus) return true;
    content::MatchOptions match;
    match.mode = ToGameMode(o.mode);
    match.mapId = o.mapId;
    match.computerDrivesEveryFighter = computerDrivesEveryFighter;
    match.weapon1 = o.weapon1;
    match.weapon2 = o.weapon2;
    match.seed = o.seed;
    content::StartMatchAtOnce(scene, match);
    return true;
}

std::string StateHashText(std::uint64_t hash) {
    // Sixteen hex digits and the closing zero. Leading zeros are kept, so 255 reads
    // 00000000000000ff and texts of equal hashes compare equal. As text the value also survives
    // JSON readers that hold numbers as doubles, which are exact only up to 2^53.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Returns no value only when the scene cannot be built. A match that runs out of time still gives
// a full line, with "time" as its end reason.
std::optional<json> PlayHeadlessMatch(const Options& o, const game::Replay* playback,
                                      const std::function<bool(engine::Scene&)>& afterFrame) {
    engine::Scene scene;
    scene.AddOwnedSystem<engine::NullRenderer>();
    // The computer takes every fighter only if nobody else steers: not with an `afterFrame`
    // callback, and not when the replay has a human seat.
    if (!BuildScene(scene, o, !afterFrame && !(playback && playback->HasHumanSeat()))) return std::nullopt;
    content::MatchReplay* replay = MatchReplayOf(scene);
    // Drivers and playback are handed over before the first frame runs, so that the recording
    // covers the match from its start.
    if (replay) {
        replay->drivers = {ToReplayDriver(o.driver1), ToReplayDriver(o.driver2)};
        if (playback) replay->Play(*playback);
    }
    // Switched on before the loop, so the hash takes in the steps from the first frame on.
    if (o.stepHashes) engine::PhysicsWorld::Of(scene).SetStepHashing(true);
    auto* watcher = scene.CreateGameObject("MatchWatcher")->AddComponent<content::MatchWatcher>();

    // Left unset until the record is first seen, which may be some frames in; 0 coins could not
    // mark that, being a possible balance.
    std::optional<int> coinsAtStart;
    json weapon1 = nullptr, weapon2 = nullptr;
    bool driven1 = false, driven2 = false;
    BodyWatch bodies;
    bool sampledEnd = false;
    engine::HeadlessLoopOptions loop;
    loop.frameSeconds = kFrameSeconds;
    loop.maxFrames = o.frames;
    const bool undying = TestSwitch("BRAWLORA_TEST_UNDYING_SURVIVOR"),
               frail = TestSwitch("BRAWLORA_TEST_FRAIL_ZOMBIES");
    SoakReport soak;
    // The callback returns true to go on and false to stop. The order matters: the outside control
    // may end the run first, then the figures are sampled, and only then are the stopping rules
    // applied.
    engine::RunHeadless(scene, loop, [&](engine::Scene& s) {
        if (afterFrame && !afterFrame(s)) return false;
        // Either switch also turns on the minute report.
        if (undying || frail) {
            ApplyTestSwitches(s, undying, frail);
            soak.Frame(s);
        }
        game::GameManager* gm = game::GameManager::Instance();
        if (gm && gm->gameData() && !coinsAtStart) coinsAtStart = gm->gameData()->coinAmount;
        // Read while the fighters stand: the end of the match removes nothing, a replay would.
        if (weapon1.is_null()) weapon1 = WeaponOf(s, game::PlayerId::PLAYER_1);
        if (weapon2.is_null()) weapon2 = WeaponOf(s, game::PlayerId::PLAYER_2);
        // Repeated until the fighter is found, then never again, so a driver is applied once per
        // seat.
        if (!driven1) driven1 = ApplyDriver(s, game::PlayerId::PLAYER_1, o.driver1);
        if (!driven2) driven2 = ApplyDriver(s, game::PlayerId::PLAYER_2, o.driver2);
        const content::MatchReport& r = watcher->report();
        // `sampledEnd` still holds the previous frame's state here. If the match ends in frame
        // 100, that frame is sampled and the flag set afterwards; from frame 101 on nothing more
        // is added.
        if (!r.ended || !sampledEnd) bodies.Sample(s, gm); // the frame of the last blow too
        sampledEnd = r.ended;
        // A replay that has reached its end stops at once, without waiting for the reward or the
        // time limit.
        if (playback && replay && replay->playbackEnded()) return false;
        // After the end the scene runs on only while the reward is unpaid, and for at most
        // kAfterEndSeconds, so a reward that never comes cannot keep the loop going.
        if (r.ended) return !(gm && gm->endGameRewardPaid()) && s.time().time < r.endTime + kAfterEndSeconds;
        return s.time().time < o.seconds;
    });
    scene.SendApplicationQuit(); // saves the record if anything is left unsaved

    const content::MatchReport& r = watcher->report();
    game::GameManager* gm = game::GameManager::Instance();
    const int coins = gm && gm->gameData() ? gm->gameData()->coinAmount : 0;
    // Has to follow the quit above, which may still write the record. If the data folder is held
    // elsewhere the answer is false without reading the file.
    const bool saved = engine::Paths::userDataDirClaim() != engine::Paths::Claim::HeldElsewhere && gm &&
                       gm->gameData() && RecordIsSaved(*gm->gameData());
    // A replay's human seats read "human", and both seats of an online match.
    const auto driverName = [&](int seat, Driver d) -> json {
        const bool human = afterFrame || (playback && static_cast<int>(playback->seats.size()) > seat &&
                                          playback->seats[seat].driver == game::ReplayDriver::Human);
        return human ? "human" : DriverName(d);
    };
    // Survival lists only the first seat, the other modes both.
    const json drivers = o.mode == MatchMode::Survival
                             ? json::array({driverName(0, o.driver1)})
                             : json::array({driverName(0, o.driver1), driverName(1, o.driver2)});
    // RunBalance reads "duration_s", "nan" and "winner" by name and takes winner 0 as the first
    // weapon's, so these must keep their names and meaning. The duration is the time of the end
    // itself, without the seconds run afterwards. If no record was ever seen at the start,
    // `coins_paid` is 0.
    json line{
        {"mode", o.modeName},
        {"difficulty", drivers},
        {"seed", o.seed},
        {"winner", r.winner ? json(*r.winner) : json(nullptr)},
        {"duration_s", Seconds(r.ended ? r.endTime : scene.time().time)},
        {"end_reason", r.ended ? r.endReason : "time"},
        {"survival_score", gm ? gm->survivalScore() : 0},
        {"waves", gm ? gm->zombieWaveCount : 0},
        {"zombies", r.zombiesSpawned},
        {"coins_paid", coins - coinsAtStart.value_or(coins)},
        {"hits", r.hits},
        {"closest_approach", r.closestApproach ? json(std::round(*r.closestApproach * 100.0) / 100.0) : json(nullptr)},
        {"clinch_s", Seconds(bodies.clinchSeconds())},
        {"knockdowns", bodies.knockdowns()},
        {"weapon_1", weapon1},
        {"weapon_2", weapon2},
        {"nan", r.nan},
        {"state_hash", StateHashText(engine::PhysicsWorld::Of(scene).StateHash())},
        {"saved", saved},
        {"replay", nullptr}};
    if (playback) {
        line["replay"] = o.replay;
        const auto& mismatch = replay ? replay->mismatch() : std::nullopt;
        const bool ended = replay && replay->playbackEnded();
        // "same" needs both: no mismatch and a playback that reached its end. A replay cut short
        // by the frame or time limit therefore reads "differs".
        line["replay_check"] = mismatch || !ended ? "differs" : "same";
        json runs = json::array();
        // `inputs` is indexed by seat, so it must hold an entry for each seat of the replay.
        for (std::size_t seat = 0; seat < playback->seats.size(); ++seat) runs.push_back(playback->inputs[seat].size());
        line["replay_input_runs"] = runs;
        // A mismatch gives the frame and both hashes. A playback that merely stopped early gives
        // only the frame it got to, as there are no two hashes to compare.
        if (mismatch)
            line["first_difference"] = json{{"frame", mismatch->frame},
                                            {"recorded", StateHashText(mismatch->recorded)},
                                            {"played", StateHashText(mismatch->played)},
                                            {"at_end", mismatch->atEnd}};
        else if (!ended)
            line["first_difference"] = json{{"frame", replay ? replay->frame() : 0}, {"at_end", true}};
    } else if (replay && !replay->lastPath().empty()) {
        // For a new match the field names the recording; it stays null when there is no path.
        line["replay"] = replay->lastPath();
    }
    // These fields exist only with the option, so readers of the line must not count on them.
    if (o.stepHashes) {
        const engine::PhysicsWorld& world = engine::PhysicsWorld::Of(scene);
        line["steps"] = world.hashedSteps();
        line["step_hash"] = StateHashText(world.stepHashes());
    }
    return line;
}

} // namespace app
