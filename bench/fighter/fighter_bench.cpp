// Physics and fighter logic per frame (1/60 s) for 1, 2, 10 and 50 fighters, standing or running
// (and 128 running, the count to profile for how the cost grows).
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
    const std::vector<game::InputController*> inputs = content::SpawnFighterRow(*scene, static_cast<int>(state.range(0)));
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
void BM_FightersRunning(benchmark::State& state) { Fighters(state, true); }

} // namespace

BENCHMARK(BM_FightersStanding)->Arg(1)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightersRunning)->Arg(1)->Arg(2)->Arg(10)->Arg(50)->Arg(128)->Unit(benchmark::kMicrosecond);
