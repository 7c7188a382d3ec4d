// Frame time of a fight-sized scene: 40 meshes and 500 live particles at 1280×720, drawn by the GL
// renderer in a hidden window (under Xvfb: Mesa's software GL). One benchmark iteration is one
// whole frame (scene tick, draw, GPU finish); the median over 300 frames is reported.
//   DISPLAY=:77 LIBGL_ALWAYS_SOFTWARE=1 build-render/bench/render/render_bench
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/scene.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

using namespace engine;

namespace {

void BuildFightScene(Scene& scene) {
    GameObject* cam = scene.CreateGameObject("Camera");
    cam->transform().SetPosition(Vec3(0, 3, -14));
    cam->transform().SetRotation(Euler(8, 0, 0));
    cam->AddComponent<Camera>();
    scene.CreateGameObject("Light")->AddComponent<DirectionalLight>()->transform().SetRotation(Euler(50, -30, 0));
    scene.CreateGameObject("Ground")->AddComponent<MeshRenderer>(Primitives::Plane(100), Color(0.3f, 0.6f, 0.25f));
    // 39 more meshes: two stick figures' worth of capsules and spheres plus props.
    const MeshPtr shapes[] = {Primitives::UnitCapsule(), Primitives::UnitSphere(), Primitives::UnitBox(),
                              Primitives::UnitCylinder()};
    for (int i = 0; i < 39; ++i) {
        GameObject* go = scene.CreateGameObject("Mesh");
        go->transform().SetPosition(
            Vec3(-6.0f + static_cast<float>(i % 13), 0.5f + static_cast<float>(i / 13) * 1.2f, 0));
        go->transform().SetLocalScale(Vec3(0.5f));
        go->AddComponent<MeshRenderer>(shapes[i % 4], Color(0.2f + 0.02f * i, 0.4f, 0.8f - 0.015f * i));
        if (i % 13 == 0) go->AddComponent<BlobShadow>();
    }
    GameObject* fx = scene.CreateGameObject("Particles");
    fx->transform().SetPosition(Vec3(0, 2, 0));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->bursts = {{0.0f, 500}};
    ps->maxParticles = 500;
    ps->startLifetime = 1e6f; // all 500 stay alive for the whole run
    ps->startSpeed = 0.2f;
    ps->spreadAngle = 180;
    ps->startColor = ps->endColor = Color(1, 0.5f, 0.2f, 0.8f);
}

void BM_RenderFrame40Meshes500Particles(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY (start Xvfb and set DISPLAY)");
        return;
    }
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    o.vsync = false;
    static std::unique_ptr<Window> window = Window::Open(o);
    if (!window) {
        state.SkipWithError("no GL window");
        return;
    }
    static Scene* scene = [] {
        auto* s = new Scene();
        BuildFightScene(*s);
        s->AddSystem(&window->renderer());
        for (int i = 0; i < 5; ++i) s->Tick(1.0f / 60); // uploads and the particle burst
        window->renderer().Finish();
        return s;
    }();
    for (auto _ : state) {
        scene->Tick(1.0f / 60);
        window->renderer().Finish();
    }
    state.counters["meshes"] = window->renderer().lastFrame().meshes;
    state.counters["particles"] = window->renderer().lastFrame().particles;
    state.counters["drawCalls"] = window->renderer().lastFrame().drawCalls;
}
BENCHMARK(BM_RenderFrame40Meshes500Particles)
    ->Iterations(1)
    ->Repetitions(300)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
