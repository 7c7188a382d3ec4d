// The engine's own cost per component per frame: a scene of many small components updating.
#include <benchmark/benchmark.h>

#include "engine/core/scene.h"

namespace {

class Spinner : public engine::Component {
public:
    void Update() override { angle += engine::Time::deltaTime(); }
    void FixedUpdate() override { ++steps; }
    float angle = 0;
    int steps = 0;
};

void BM_SceneFrame(benchmark::State& state) {
    engine::Scene scene;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = scene.CreateGameObject("Spinner");
        go->AddComponent<Spinner>();
    }
    scene.Tick(1.0f / 60.0f);
    for (auto _ : state) scene.Tick(1.0f / 60.0f); // one or two fixed steps per frame
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
