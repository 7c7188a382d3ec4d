// A match frame (1/60 s) of two armed fighters running at each other: plain, and with the arbalest's
// fan of 25 arrows and the shotgun's 4 pellets fired at every reload (1 s), so that about 250
// arrows are out (flying, or stuck for the rest of their 10 s) and pellets fly the whole time.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/content.h"
#include "content/fighter/fighter_template.h"
#include "content/weapons/weapon_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/ai/ai_controller.h"
#include "game/combat/weapons/arbalest.h"
#include "game/combat/weapons/shotgun.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Duel {
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    game::Player* fighters[2] = {nullptr, nullptr};
    game::Arbalest* arbalest = nullptr;
    game::ShotGun* shotgun = nullptr;

    Duel() {
        engine::Log::SetPrintLevel(engine::LogLevel::Error);
        engine::Random::InitState(3);
        content::RegisterAllContent();
        scene->MakeCurrent();
        scene->Instantiate(content::kTestArenaTemplate);
        scene->Instantiate("VfxManager");
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* go =
                scene->Instantiate(content::kFighterTemplate, engine::Vec3(i ? 5.0f : -5.0f, 0.05f, 0));
            auto* p = go->GetComponent<game::Player>();
            // One team: the projectiles fly past and stick in the ground, and nobody is defeated, so
            // the weapons keep firing through every iteration.
            p->SetUp(i ? game::PlayerId::PLAYER_2 : game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr,
                     engine::Vec3(0, i ? 180.0f : 0.0f, 0), true);
            if (auto* ai = p->aiController.get()) ai->enableControl = false;
            fighters[i] = p;
        }
        arbalest = content::ArmFighter(*fighters[0], 7)->GetComponent<game::Arbalest>();
        shotgun = content::ArmFighter(*fighters[1], 8)->GetComponent<game::ShotGun>();
        for (int i = 0; i < 30; ++i) scene->Tick(kFrame);
    }

    void Frame(bool shooting) {
        for (int i = 0; i < 2; ++i) fighters[i]->inputController->requestRun.Invoke(engine::Vec2(i ? -0.8f : 0.8f, 0));
        if (shooting) {
            arbalest->SpecialAttack();  // each does nothing until reloaded
            shotgun->SpecialAttack();
        }
        scene->Tick(kFrame);
    }
};

void BM_MatchFrame(benchmark::State& state, bool shooting) {
    Duel duel;
    // Into the steady state: arrows stuck and flying from ten reloads, pellets in the air.
    for (int i = 0; i < (shooting ? 600 : 60); ++i) duel.Frame(shooting);
    for (auto _ : state) duel.Frame(shooting);
    state.counters["arrows_out"] = static_cast<double>(duel.arbalest->outOfPoolList().size());
    state.counters["pellets_out"] = static_cast<double>(duel.shotgun->outOfPoolList().size());
}

void BM_MatchFramePlain(benchmark::State& state) { BM_MatchFrame(state, false); }
void BM_MatchFrameArrowFanAndPellets(benchmark::State& state) { BM_MatchFrame(state, true); }

} // namespace

BENCHMARK(BM_MatchFramePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrameArrowFanAndPellets)->Unit(benchmark::kMicrosecond);
