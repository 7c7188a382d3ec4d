// Steps of a world holding N stick figures (13 bodies each): standing on active drives (kept awake),
// and lying limp and asleep.
// Reported as body-steps per second: bodies × steps / second.
#include <benchmark/benchmark.h>

#include "support/physics_scenes.h"

namespace {

using namespace engine;

void Place(Scene& scene, int figures, std::vector<testing::StickFigure>* out = nullptr) {
    for (int i = 0; i < figures; ++i) {
        testing::StickFigure f = testing::BuildStickFigure(scene, Vec3((i % 10) * 1.5f - 7, 0, (i / 10) * 1.5f - 7));
        if (out) out->push_back(f);
    }
}

void Report(benchmark::State& state, int figures) {
    state.SetItemsProcessed(state.iterations() * figures * 13);
    state.counters["body_steps_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * figures * 13,
                                                            benchmark::Counter::kIsRate);
}

void StandingFigures(benchmark::State& state) {
    const int figures = static_cast<int>(state.range(0));
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    world.SetSleepDelay(0); // the cost of simulating them, not of skipping them
    testing::MakeGround(scene);
    Place(scene, figures);
    for (int i = 0; i < 50; ++i) world.Step(0.01f); // let contacts and joints form
    for (auto _ : state) world.Step(0.01f);
    Report(state, figures);
}
BENCHMARK(StandingFigures)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Limp figures that collapsed and fell asleep: what a heap of defeated fighters costs.
void SleepingLimpFigures(benchmark::State& state) {
    const int figures = static_cast<int>(state.range(0));
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    testing::MakeGround(scene);
    std::vector<testing::StickFigure> placed;
    Place(scene, figures, &placed);
    for (const auto& f : placed)
        for (ConfigurableJoint* j : f.joints)
            if (j) {
                j->SetAngularXDrive({0, 0, INFINITY});
                j->SetAngularYZDrive({0, 0, INFINITY});
            }
    for (int i = 0; i < 800; ++i) world.Step(0.01f);
    int asleep = 0;
    for (const auto& f : placed)
        for (Rigidbody* b : f.bodies) asleep += b->IsSleeping();
    for (auto _ : state) world.Step(0.01f);
    Report(state, figures);
    state.counters["asleep_share"] = static_cast<double>(asleep) / (figures * 13);
}
BENCHMARK(SleepingLimpFigures)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
