// What the window's start-up spends before its first frame, the parts that run without a GL
// context: the font (metrics, the glyph fields the first screens show, all of them, or the cache
// file), the item icons the screens ask for as they are set up, and the game scene built and
// ticked once with the null renderer. Processor time of the calling thread; run pinned:
//   taskset -c 2 build/bench/startup/bench_startup
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "content/weapons/weapon_templates.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "game/ui/item_icons.h"

namespace {

const std::string kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Every letter the main menu and the consent screen over it show in the first frame.
const std::string kFirstScreenText =
    "BRAWLORA STICK FIGURE BRAWLS 1 PLAYER 2 PLAYERS SURVIVAL YouTube Discord SHOP SETTINGS 100 2 "
    "Welcome to Brawlora! Brawlora is free to play and shows advertisements. Before you start, please "
    "read our Privacy Policy and our Terms of Use. Tell us your age so that the advertisements suit "
    "you. How old are you? 18 ACCEPT";

// A data folder of the benchmark's own, made once.
const std::string& DataDir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/brawlora-bench-startup-XXXXXX";
        const std::string made = mkdtemp(pattern);
        engine::Paths::SetUserDataDir(made);
        return made;
    }();
    return dir;
}

void SetUpContent() {
    static const bool done = [] {
        engine::Log::SetPrintLevel(engine::LogLevel::Error);
        engine::AudioDevice::OpenNull();
        DataDir();
        content::RegisterAllContent();
        return true;
    }();
    (void)done;
}

void BM_FontLoadMeasuresAndPlacesEveryGlyph(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::Font::Load(kFontPath));
}
BENCHMARK(BM_FontLoadMeasuresAndPlacesEveryGlyph)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// What the first frame pays for text: the load and the fields of the letters it shows.
void BM_FontLoadAndTheFirstScreensGlyphs(benchmark::State& state) {
    for (auto _ : state) {
        auto font = engine::Font::Load(kFontPath);
        font->PrepareGlyphs(kFirstScreenText);
        benchmark::DoNotOptimize(font->atlas().data());
    }
}
BENCHMARK(BM_FontLoadAndTheFirstScreensGlyphs)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The whole atlas made at once, as every start did before the fields were made on first use
// (and as the first run's quit does to write the cache).
void BM_FontLoadAndEveryGlyph(benchmark::State& state) {
    for (auto _ : state) {
        auto font = engine::Font::Load(kFontPath);
        font->PrepareAllGlyphs();
        benchmark::DoNotOptimize(font->atlas().data());
    }
}
BENCHMARK(BM_FontLoadAndEveryGlyph)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Every later start: the whole atlas read from the cache file and checked.
void BM_FontLoadFromTheCacheFile(benchmark::State& state) {
    const std::string cache = DataDir() + "/cache/DejaVuSans-48.glyphs";
    engine::Font::Load(kFontPath, 48, cache)->SaveCache();
    for (auto _ : state) {
        auto font = engine::Font::Load(kFontPath, 48, cache);
        if (!font->fromCache()) state.SkipWithError("the cache file was not used");
        benchmark::DoNotOptimize(font->atlas().data());
    }
}
BENCHMARK(BM_FontLoadFromTheCacheFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The weapon list's icons: asked for while the screens are set up (Arg 0), and drawn as well,
// which now waits until the list first shows (Arg 1).
void BM_WeaponIcons(benchmark::State& state) {
    SetUpContent();
    const bool drawn = state.range(0) != 0;
    for (auto _ : state) {
        game::ItemIcons::Clear();
        for (const content::WeaponEntry& w : content::PlayerWeapons()) {
            const engine::TexturePtr icon = game::ItemIcons::OfLongTemplate(std::string("WeaponPreview.") + w.name);
            if (icon && drawn) benchmark::DoNotOptimize(icon->pixels().data());
        }
    }
    state.SetLabel(drawn ? "asked and drawn" : "asked for");
}
BENCHMARK(BM_WeaponIcons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The game scene (menus, consent screen, managers) built and run for one frame without GL: the
// headless share of the window's start-up.
void BM_GameSceneBuiltAndItsFirstFrameHeadless(benchmark::State& state) {
    SetUpContent();
    for (auto _ : state) {
        std::filesystem::remove_all(DataDir() + "/saves");
        engine::Random::InitState(1);
        game::ItemIcons::Clear();
        engine::Scene scene;
        scene.AddOwnedSystem<engine::NullRenderer>();
        scene.Instantiate(content::kGameScene);
        scene.Tick(1.0f / 60.0f);
    }
}
BENCHMARK(BM_GameSceneBuiltAndItsFirstFrameHeadless)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
