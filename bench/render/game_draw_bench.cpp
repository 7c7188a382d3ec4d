// The draw path of real game frames in a hidden window (under Xvfb: Mesa's software GL): the main
// menu, a duel and survival with 30 zombies, at 1280×720 and at a long phone's 2340×1080. One
// iteration is one whole frame (poses kept, scene tick, draw between game frames, GPU finish). Counters: the last frame's draw
// calls, triangles and GL calls, the multisampling in force, and the process's peak resident
// memory. The window follows the render quality as the game's does: auto unless
// BRAWLORA_BENCH_QUALITY says high or low. With BRAWLORA_BENCH_SHOTS=DIR each case saves its last
// frame there.
//   DISPLAY=:61 LIBGL_ALWAYS_SOFTWARE=1 build/bench/render/game_draw_bench
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/render_quality.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
enum Screen { kMenu, kDuel, kSurvival30 };
const char* const kScreenNames[] = {"menu", "duel", "survival30"};

void Setup(Scene& scene, Screen screen) {
    scene.Instantiate(content::kGameScene);
    scene.Tick(kFrame);
    if (screen == kMenu) return;
    content::StartMatchAtOnce(
        scene, {screen == kDuel ? game::GameMode::ONE_PLAYER : game::GameMode::SURVIVAL, "meadow", true});
    scene.Tick(kFrame);
    if (screen != kSurvival30) return;
    game::GameManager* gm = game::GameManager::Instance();
    gm->periodSpawnZombie = 1e9f;
    gm->StopAllCoroutines();
    gm->DestroyZombies();
    for (int i = 0; i < 30; ++i)
        gm->CreateZombie(Vec3(-15.0f + static_cast<float>(i), 5, 0), Vec3(0, 0, 180));
}

void BM_GameFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY (start Xvfb and set DISPLAY)");
        return;
    }
    const auto screen = static_cast<Screen>(state.range(0));
    char pattern[] = "/tmp/brawlora-draw-bench-XXXXXX";
    Paths::SetUserDataDir(mkdtemp(pattern));
    const std::string quality = std::getenv("BRAWLORA_BENCH_QUALITY") ? std::getenv("BRAWLORA_BENCH_QUALITY") : "auto";
    PlayerPrefs::SetInt(kRenderQualityKey, static_cast<int>(quality == "high"  ? RenderQuality::High
                                                             : quality == "low" ? RenderQuality::Low
                                                                                : RenderQuality::Auto));
    WindowOptions o;
    o.width = static_cast<int>(state.range(1));
    o.height = static_cast<int>(state.range(2));
    o.hidden = true;
    o.vsync = false;
    std::unique_ptr<Window> window = Window::Open(o);
    if (!window) {
        state.SkipWithError("no GL window");
        return;
    }
    Log::SetPrintLevel(LogLevel::Error);
    AudioDevice::OpenNull();
    PlayerPrefs::SetInt("TOS_Privacy_Brawlora_Gravewake", 1); // past the consent screen
    Random::InitState(1);
    content::RegisterAllContent();
    {
        Scene scene;
        scene.AddSystem(&window->renderer());
        Setup(scene, screen);
        for (int i = 0; i < 120; ++i) scene.Tick(kFrame); // uploads, pop-ins, the fight under way
        window->renderer().Finish();
        for (auto _ : state) {
            window->renderer().KeepPoses(scene, 0.5f); // drawn between game frames, as the window does
            scene.Tick(kFrame);
            window->renderer().Finish();
        }
        const RenderStats& s = window->renderer().lastFrame();
        state.counters["drawCalls"] = s.drawCalls;
        state.counters["triangles"] = static_cast<double>(s.triangles);
        state.counters["glCalls"] = static_cast<double>(s.glCalls);
        state.counters["msaa"] = window->renderer().msaaSamples();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.SetLabel(kScreenNames[screen]);
        if (const char* dir = std::getenv("BRAWLORA_BENCH_SHOTS"))
            window->renderer().SaveScreenshot(std::string(dir) + "/" + kScreenNames[screen] + "-" +
                                              std::to_string(o.width) + "x" + std::to_string(o.height) + ".png");
        scene.RemoveSystem(&window->renderer());
    }
    Paths::SetUserDataDir("");
}
BENCHMARK(BM_GameFrame)
    ->ArgsProduct({{kMenu, kDuel, kSurvival30}, {1280}, {720}})
    ->ArgsProduct({{kMenu, kDuel, kSurvival30}, {2340}, {1080}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
