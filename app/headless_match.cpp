#include "app/headless_match.h"

#include <cmath>

#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_watcher.h"
#include "content/weapons/weapon_templates.h"
#include "engine/core/scene.h"
#include "engine/platform/headless_loop.h"
#include "engine/render/renderer.h"
#include "game/ai/ai_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/ui/hud.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;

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
    for (const game::Player* p : scene.FindObjectsOfType<game::Player>(true))
        if (p->playerId() == id)
            if (const std::optional<int> weapon = content::HeldWeaponId(*p)) return *weapon;
    return nullptr;
}

// Hands the fighter of `id` to `driver`, once it stands in the scene. Returns whether it did.
bool ApplyDriver(engine::Scene& scene, game::PlayerId id, Driver driver) {
    for (game::Player* p : scene.FindObjectsOfType<game::Player>()) {
        game::AIController* ai = p->playerId() == id ? p->aiController.get() : nullptr;
        if (!ai) continue;
        switch (driver) {
        case Driver::Idle: ai->enableControl = false; break;
        case Driver::Easy: ai->SetDifficulty(game::AIDifficulty::EASY); break;
        case Driver::Hard: ai->SetDifficulty(game::AIDifficulty::HARD); break;
        case Driver::Computer:
        case Driver::Normal: break;
        }
        return true;
    }
    return false;
}

} // namespace

double Seconds(double s) { return std::round(s * 1000.0) / 1000.0; }

bool BuildScene(engine::Scene& scene, const Options& o, bool computerDrivesEveryFighter, bool menus) {
    if (!o.scene.empty() && o.scene != content::kGameScene) return scene.Instantiate(o.scene) != nullptr;
    if (!scene.Instantiate(content::kGameScene)) return false;
    if (o.showFps)
        for (const auto& object : scene.objects())
            if (object->GetComponent<game::FPSCounter>()) object->SetActive(true);
    if (menus) return true;
    content::MatchOptions match{ToGameMode(o.mode), o.mapId, computerDrivesEveryFighter};
    match.weapon1 = o.weapon1;
    match.weapon2 = o.weapon2;
    content::StartMatchAtOnce(scene, match);
    return true;
}

std::optional<json> PlayHeadlessMatch(const Options& o) {
    engine::Scene scene;
    scene.AddOwnedSystem<engine::NullRenderer>();
    if (!BuildScene(scene, o, true)) return std::nullopt;
    auto* watcher = scene.CreateGameObject("MatchWatcher")->AddComponent<content::MatchWatcher>();

    std::optional<int> coinsAtStart;
    json weapon1 = nullptr, weapon2 = nullptr;
    bool driven1 = false, driven2 = false;
    engine::HeadlessLoopOptions loop;
    loop.frameSeconds = kFrameSeconds;
    loop.maxFrames = o.frames;
    engine::RunHeadless(scene, loop, [&](engine::Scene& s) {
        game::GameManager* gm = game::GameManager::Instance();
        if (gm && gm->gameData() && !coinsAtStart) coinsAtStart = gm->gameData()->coinAmount;
        // Read while the fighters stand: the end of the match removes nothing, a replay would.
        if (weapon1.is_null()) weapon1 = WeaponOf(s, game::PlayerId::PLAYER_1);
        if (weapon2.is_null()) weapon2 = WeaponOf(s, game::PlayerId::PLAYER_2);
        if (!driven1) driven1 = ApplyDriver(s, game::PlayerId::PLAYER_1, o.driver1);
        if (!driven2) driven2 = ApplyDriver(s, game::PlayerId::PLAYER_2, o.driver2);
        const content::MatchReport& r = watcher->report();
        if (r.ended) return s.time().time < r.endTime + kAfterEndSeconds;
        return s.time().time < o.seconds;
    });
    scene.SendApplicationQuit(); // saves the record if anything is left unsaved

    const content::MatchReport& r = watcher->report();
    game::GameManager* gm = game::GameManager::Instance();
    const int coins = gm && gm->gameData() ? gm->gameData()->coinAmount : 0;
    const json drivers = o.mode == MatchMode::Survival ? json::array({DriverName(o.driver1)})
                                                       : json::array({DriverName(o.driver1), DriverName(o.driver2)});
    return json{{"mode", o.modeName},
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
                {"weapon_1", weapon1},
                {"weapon_2", weapon2},
                {"nan", r.nan}};
}

} // namespace app
