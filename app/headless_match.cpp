#include "app/headless_match.h"

#include <cmath>

#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_watcher.h"
#include "content/weapons/weapon_templates.h"
#include "engine/core/scene.h"
#include "engine/platform/headless_loop.h"
#include "engine/render/renderer.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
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
        lastTime_ = now;
        if (!gm) return;
        const auto& fighters = gm->players();
        if (standing_.size() < fighters.size()) standing_.resize(fighters.size(), true);
        for (size_t i = 0; i < fighters.size(); ++i) {
            const game::Player* p = fighters[i].get();
            const game::MovementController* mc = p ? p->movementController.get() : nullptr;
            if (!mc || !mc->hip() || !mc->chest()) continue;
            const float rise = mc->chest()->transform().position().y - mc->hip()->transform().position().y;
            if (standing_[i] && (p->isDefeated() || rise <= kLyingRise)) {
                standing_[i] = false;
                ++knockdowns_;
            } else if (!standing_[i] && !p->isDefeated() && rise > kStandUpHeight) {
                standing_[i] = true;
            }
        }
        if (fighters.size() >= 2 && standing_[0] && standing_[1]) {
            const game::Player* a = fighters[0].get();
            const game::Player* b = fighters[1].get();
            const float dx = std::abs(a->movementController->hip()->transform().position().x -
                                      b->movementController->hip()->transform().position().x);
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
    BodyWatch bodies;
    bool sampledEnd = false;
    engine::HeadlessLoopOptions loop;
    loop.frameSeconds = kFrameSeconds;
    loop.maxFrames = o.frames;
    engine::RunHeadless(scene, loop, [&](engine::Scene& s) {
        game::GameManager* gm = game::GameManager::Instance();
        if (gm && gm->gameData() && !coinsAtStart) coinsAtStart = gm->gameData()->coinAmount;
        // Read while the fighters stand: the end of the match removes nothing, a replay would.
        if (weapon1.is_null()) weapon1 = WeaponOf(s, game::PlayerId::PLAYER_1);
        if (weapon2.is_null()) weapon2 = WeaponOf(s, game::PlayerId::PLAYER_2);
        const content::MatchReport& r = watcher->report();
        if (!r.ended || !sampledEnd) bodies.Sample(s, gm); // the frame of the last blow too
        sampledEnd = r.ended;
        if (r.ended) return s.time().time < r.endTime + kAfterEndSeconds;
        return s.time().time < o.seconds;
    });
    scene.SendApplicationQuit(); // saves the record if anything is left unsaved

    const content::MatchReport& r = watcher->report();
    game::GameManager* gm = game::GameManager::Instance();
    const int coins = gm && gm->gameData() ? gm->gameData()->coinAmount : 0;
    return json{{"mode", o.modeName},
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
                {"nan", r.nan}};
}

} // namespace app
