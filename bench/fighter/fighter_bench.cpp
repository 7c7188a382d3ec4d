// Physics and fighter logic per frame (1/60 s) for 1, 2, 10 and 50 fighters, standing or running
// (and 128 running, the count to profile for how the cost grows), and what one more fighter costs
// to bring in.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"

namespace {

void Fighters(benchmark::State& state, bool running) {
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    auto scene = std::make_unique<engine::Scene>();
    scene->MakeCurrent();
    engine::PhysicsWorld::Of(*scene);
    const std::vector<game::InputController*> inputs =
        content::SpawnFighterRow(*scene, static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i) scene->Tick(1.0f / 60.0f);  // settle
    for (auto _ : state) {
        for (auto* in : inputs) {
            if (running) in->requestRun.Invoke(engine::Vec2(1, 0));
            else in->requestStand.Invoke();
        }
        scene->Tick(1.0f / 60.0f);
    }
    state.SetLabel(running ? "running" : "standing");
}

void BM_FightersStanding(benchmark::State& state) { Fighters(state, false); }

// Bringing one more fighter into a scene (a survival wave's zombie): built and set up, in a scene
// of up to 64 fighters (the frames between spawns are not counted).
void BM_SpawnFighter(benchmark::State& state) {
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    std::unique_ptr<engine::Scene> scene;
    int count = 64;
    for (auto _ : state) {
        if (count == 64) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<engine::Scene>();
            scene->MakeCurrent();
            engine::PhysicsWorld::Of(*scene);
            content::SpawnFighterRow(*scene, 0);
            count = 0;
            state.ResumeTiming();
        }
        engine::GameObject* f =
            scene->Instantiate(content::kFighterTemplate, engine::Vec3(-100 + 4.0f * count++, 0, 0));
        f->GetComponent<game::Player>()->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr, engine::Vec3(0),
                                               false);
        state.PauseTiming();
        scene->Tick(1.0f / 60.0f);
        state.ResumeTiming();
    }
}
void BM_FightersRunning(benchmark::State& state) { Fighters(state, true); }

} // namespace

BENCHMARK(BM_FightersStanding)->Arg(1)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnFighter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightersRunning)->Arg(1)->Arg(2)->Arg(10)->Arg(50)->Arg(128)->Unit(benchmark::kMicrosecond);
