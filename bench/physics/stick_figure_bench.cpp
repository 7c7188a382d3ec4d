// Steps of a world holding N standing stick figures (13 bodies each, drives active).
// Reported as body-steps per second: bodies × steps / second.
#include <benchmark/benchmark.h>

#include "tests/engine/physics/physics_fixture.h"

namespace {

void StandingFigures(benchmark::State& state) {
    using namespace engine;
    const int figures = static_cast<int>(state.range(0));
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    testing::MakeGround(scene);
    for (int i = 0; i < figures; ++i) testing::BuildStickFigure(scene, Vec3((i % 10) * 1.5f - 7, 0, (i / 10) * 1.5f - 7));
    for (int i = 0; i < 50; ++i) world.Step(0.01f); // let contacts and joints form
    for (auto _ : state) world.Step(0.01f);
    state.SetItemsProcessed(state.iterations() * figures * 13);
    state.counters["body_steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * figures * 13,
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(StandingFigures)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
