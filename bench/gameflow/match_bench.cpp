// CPU per frame (1/60 s) of real matches in the game scene: a one-player match with the computer
// driving both fighters, and a survival scene holding N zombies at once. A frame of 16.7 ms or
// less keeps up with real time on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A game scene with a match of `mode` running, in a data folder of its own.
struct Match {
    std::string dataDir;
    std::unique_ptr<engine::Scene> scene;

    explicit Match(game::GameMode mode) {
        engine::Log::SetPrintLevel(engine::LogLevel::Error);
        engine::AudioDevice::OpenNull(); // measured without a sound card
        char pattern[] = "/tmp/brawlora-bench-XXXXXX";
        dataDir = mkdtemp(pattern);
        engine::Paths::SetUserDataDir(dataDir);
        engine::Random::InitState(1);
        content::RegisterAllContent();
        scene = std::make_unique<engine::Scene>();
        scene->AddOwnedSystem<engine::NullRenderer>();
        scene->Instantiate(content::kGameScene);
        content::StartMatchAtOnce(*scene, {mode, "meadow", true});
        scene->Tick(kFrame);
    }
    ~Match() {
        scene.reset();
        engine::Paths::SetUserDataDir("");
        std::filesystem::remove_all(dataDir);
    }
};

// Both computer fighters fight; a finished match is replayed, so every frame is match play.
void BM_OnePlayerMatchBothAI(benchmark::State& state) {
    Match match(game::GameMode::ONE_PLAYER);
    game::GameManager* gm = game::GameManager::Instance();
    for (auto _ : state) {
        if (gm->gameState == game::GameManager::GameState::END) gm->ReplayGame();
        match.scene->Tick(kFrame);
    }
}

// A survival scene holding `zombies` zombies (no new waves), all walking at the survivor.
void BM_SurvivalZombies(benchmark::State& state) {
    Match match(game::GameMode::SURVIVAL);
    game::GameManager* gm = game::GameManager::Instance();
    gm->periodSpawnZombie = 1e9f;
    gm->StopAllCoroutines();
    gm->DestroyZombies();
    const int zombies = static_cast<int>(state.range(0));
    for (int i = 0; i < zombies; ++i)
        gm->CreateZombie(engine::Vec3(-30.0f + 60.0f * static_cast<float>(i) / static_cast<float>(zombies), 5, 0),
                         engine::Vec3(0, 0, 180));
    // The survivor stays up whatever happens, so the scene keeps its load.
    for (const auto& p : gm->players()) p->gameObject().SetActive(false);
    for (int i = 0; i < 60; ++i) match.scene->Tick(kFrame);
    for (auto _ : state) match.scene->Tick(kFrame);
}

} // namespace

BENCHMARK(BM_OnePlayerMatchBothAI)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_SurvivalZombies)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(50)->Arg(60)->Arg(80)->Unit(benchmark::kMicrosecond);
