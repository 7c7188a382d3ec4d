// The busiest screen: the customization screen of a two-player game with a list open on each
// half (every weapon and every skin, one card each per player). Measured: laying the canvas out,
// laying it out and recording its 2D drawing (what the immediate-mode pass does every frame), and
// with a display, the whole frame drawn by the GL renderer in a hidden 1280×720 window.
//   DISPLAY=:14 LIBGL_ALWAYS_SOFTWARE=1 build/bench/ui/ui_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/window.h"
#include "engine/render/draw2d.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "game/gameflow/game_manager.h"
#include "game/ui/player_customization_panel.h"

using namespace engine;

namespace {

struct BusyScreen {
    std::unique_ptr<Scene> scene;
    Canvas* canvas = nullptr;
};

// The game scene on its customization screen, both weapon lists... a weapon list on the left, a
// skin list on the right.
BusyScreen Build(bool nullRenderer) {
    static const std::string dir = [] {
        char pattern[] = "/tmp/brawlora-ui-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    Paths::SetUserDataDir(dir);
    content::RegisterAllContent();
    PlayerPrefs::SetInt("TOS_Privacy_Brawlora_Gravewake", 1);
    BusyScreen b;
    b.scene = std::make_unique<Scene>();
    if (nullRenderer) b.scene->AddOwnedSystem<NullRenderer>();
    b.scene->Instantiate(content::kGameScene);
    b.scene->Tick(1.0f / 60.0f);
    game::GameManager* gm = game::GameManager::Instance();
    gm->gameMode = game::GameMode::TWO_PLAYER;
    gm->HideAllPanel();
    auto* panel = dynamic_cast<game::PlayerCustomizationPanel*>(gm->playerCustomizationPanel.get());
    panel->Show();
    panel->ShowWeaponList(game::PlayerId::PLAYER_1);
    panel->ShowSkinList(game::PlayerId::PLAYER_2);
    for (int i = 0; i < 30; ++i) b.scene->Tick(1.0f / 60.0f); // the pop-ins end
    for (const auto& o : b.scene->objects())
        if (auto* c = o->GetComponent<Canvas>()) b.canvas = c;
    return b;
}

void BM_CustomizationLayout(benchmark::State& state) {
    BusyScreen b = Build(true);
    for (auto _ : state) b.canvas->Layout();
}
BENCHMARK(BM_CustomizationLayout)->Unit(benchmark::kMicrosecond);

void BM_CustomizationLayoutAndRecord(benchmark::State& state) {
    BusyScreen b = Build(true);
    size_t commands = 0;
    for (auto _ : state) {
        b.canvas->OnGUI(); // lays out, then records every widget's drawing
        commands = Draw2D::commands().size();
        Draw2D::Clear();
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_CustomizationLayoutAndRecord)->Unit(benchmark::kMicrosecond);

void BM_CustomizationFrameGL(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    auto window = Window::Open(o);
    if (!window) {
        state.SkipWithError("no GL window");
        return;
    }
    BusyScreen b = Build(false);
    b.scene->AddSystem(&window->renderer());
    for (auto _ : state) {
        b.scene->Tick(1.0f / 60.0f);
        window->renderer().Finish();
    }
    state.counters["drawCalls"] = window->renderer().lastFrame().drawCalls;
    b.scene->RemoveSystem(&window->renderer());
}
BENCHMARK(BM_CustomizationFrameGL)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
