// CPU per frame (1/60 s) of real matches in the game scene: a one-player match with the computer
// driving both fighters, a survival scene holding N zombies at once, and a whole survival match
// whose waves pile up round a survivor who never falls. A frame of 16.7 ms or less keeps up with
// real time on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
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
#include "game/combat/idamage.h"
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

// Health given back: a positive modifier.
struct Heal final : game::IDamage {
    std::int32_t amount = 0;
    bool isCriticalHit() const override { return false; }
    std::int32_t magnitude() const override { return amount; }
    engine::GameObject* instigator() const override { return nullptr; }
    engine::Object* source() const override { return nullptr; }
};

// This thread's CPU time (the machine's load aside), in ms.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A survival match from its start, waves every `period` seconds (the game's own is 10), for
// `seconds` of game time; every fighter is healed back to full every frame, so the waves keep
// coming and the zombies keep crowding round the survivor (only a blow of a zombie's whole health
// at once still fells one). Counters: the zombies alive at the end, and the
// CPU time per frame over the whole match and over its last fifth, where the crowd is largest,
// and the most zombies standing at once.
void BM_SurvivalWavesPileUp(benchmark::State& state) {
    const float period = static_cast<float>(state.range(0));
    const int frames = static_cast<int>(state.range(1) * 60), lastFrames = frames / 5;
    for (auto _ : state) {
        Match match(game::GameMode::SURVIVAL);
        game::GameManager* gm = game::GameManager::Instance();
        gm->periodSpawnZombie = period;
        const double start = CpuMs();
        double lastStart = start;
        int peak = 0;
        for (int f = 0; f < frames; ++f) {
            if (f == frames - lastFrames) lastStart = CpuMs();
            // Everyone is healed, zombies too (one has only 20 health, so the survivor would
            // otherwise clear each wave before the next and no crowd would form).
            auto heal = [](game::Player* p) {
                if (!p || p->isDefeated()) return;
                Heal h;
                h.amount = p->maxHealth() - p->health();
                if (h.amount > 0) p->TakeDamage(h);
            };
            for (const auto& p : gm->players()) heal(p.get());
            for (const auto& z : gm->zombies) heal(z.get());
            match.scene->Tick(kFrame);
            int alive = 0;
            for (const auto& z : gm->zombies)
                if (z && !z->isDefeated()) ++alive;
            peak = std::max(peak, alive);
        }
        const double end = CpuMs();
        state.counters["msPerFrame"] = (end - start) / frames;
        state.counters["msPerFrameLastFifth"] = (end - lastStart) / lastFrames;
        int zombies = 0;
        for (const auto& z : gm->zombies)
            if (z && !z->isDefeated()) ++zombies;
        state.counters["zombiesAtEnd"] = zombies;
        state.counters["zombiesPeak"] = peak;
    }
}

} // namespace

BENCHMARK(BM_OnePlayerMatchBothAI)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_SurvivalZombies)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(50)
    ->Arg(60)
    ->Arg(80)
    ->Unit(benchmark::kMicrosecond);
// Waves every 2 s for 60 s of play (up to 90 zombies), once.
BENCHMARK(BM_SurvivalWavesPileUp)->Args({2, 60})->Iterations(1)->Unit(benchmark::kMillisecond);
