// Brawlora's entry point: the windowed game, a headless match, or a screenshot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/headless_loop.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"
#include "game/ads/local_ads_service.h"

namespace {

struct Options {
    bool headless = false;
    bool window = false;
    std::string mode = "one-player";
    unsigned seed = 1;
    double seconds = 10;
    std::string scene;      // template to instantiate; empty: the default for the mode
    std::string screenshot; // PNG path
    long long frames = -1;  // -1: from --seconds (headless) or until closed (window)
    int width = 1280, height = 720;
    bool fullscreen = false;
};

long long ParseCount(const char* text, const char* name) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!end || *end || v < 0) {
        std::fprintf(stderr, "brawlora: %s needs a whole number, not \"%s\"\n", name, text);
        std::exit(2);
    }
    return v;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brawlora: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--window") o.window = true;
        else if (a == "--mode") o.mode = next("--mode");
        else if (a == "--seed") o.seed = static_cast<unsigned>(std::strtoul(next("--seed"), nullptr, 10));
        else if (a == "--seconds") o.seconds = std::strtod(next("--seconds"), nullptr);
        else if (a == "--scene") o.scene = next("--scene");
        else if (a == "--screenshot") o.screenshot = next("--screenshot");
        else if (a == "--frames") o.frames = ParseCount(next("--frames"), "--frames");
        else if (a == "--width") o.width = static_cast<int>(ParseCount(next("--width"), "--width"));
        else if (a == "--height") o.height = static_cast<int>(ParseCount(next("--height"), "--height"));
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--ads-fail") {
            const char* what = next("--ads-fail");
            game::LocalAdsService::Failures failures;
            if (!game::LocalAdsService::ParseFailures(what, failures)) {
                std::fprintf(stderr, "brawlora: --ads-fail takes init, load, open or a comma-separated list, not \"%s\"\n", what);
                std::exit(2);
            }
            game::LocalAdsService::SetDefaultFailures(failures);
        }
        else if (a == "--help" || a == "-h") {
            std::printf(
                "usage: brawlora [--window | --headless] [--mode one-player|two-player|survival] [--seed N] [--seconds S]\n"
                "                [--scene NAME] [--frames N] [--width W --height H] [--fullscreen]\n"
                "                [--ads-fail init|load|open[,...]]  (the built-in advertising service fails that step)\n"
                "       brawlora --screenshot FILE.png [--frames N] [--scene NAME] [--width W --height H]\n"
                "The window is the default when a display exists. F11 or Alt+Enter toggles fullscreen.\n");
            std::exit(0);
        } else {
            std::fprintf(stderr, "brawlora: unknown option %s (see --help)\n", a.c_str());
            return false;
        }
    }
    if (o.headless && (o.window || !o.screenshot.empty())) {
        std::fprintf(stderr, "brawlora: --headless cannot open a window (--window, --screenshot)\n");
        return false;
    }
    return true;
}

bool HasDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* d = std::getenv(v); d && *d) return true;
    return false;
}

// Builds the named scene template; an unknown name is reported with the known ones.
bool BuildScene(engine::Scene& scene, const std::string& name) {
    if (!engine::Templates::Has(name)) {
        std::string known;
        for (const std::string& n : engine::Templates::Names()) known += (known.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "brawlora: no scene named \"%s\" (known: %s)\n", name.c_str(), known.c_str());
        return false;
    }
    return scene.Instantiate(name) != nullptr;
}

std::string DefaultScene() { return engine::Templates::Has("game") ? "game" : "render-test"; }

int RunScreenshot(const Options& o) {
    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = true;
    wo.vsync = false;
    auto window = engine::Window::Open(wo);
    if (!window) {
        std::fprintf(stderr, "brawlora: --screenshot needs a display with OpenGL ES 3.0 or GL 3.3\n");
        return 1;
    }
    engine::Scene scene;
    if (!BuildScene(scene, o.scene.empty() ? "render-test" : o.scene)) return 2;
    engine::WindowLoopOptions loop;
    loop.maxFrames = o.frames < 0 ? 3 : (o.frames == 0 ? 1 : o.frames);
    loop.fixedFrameSeconds = 1.0 / 60.0;
    loop.pauseWhenInactive = false;
    const long long frames = engine::RunWindowed(scene, *window, loop);
    if (!window->renderer().SaveScreenshot(o.screenshot)) return 1;
    std::printf("{\"screenshot\":\"%s\",\"width\":%d,\"height\":%d,\"frames\":%lld,\"drawCalls\":%d}\n", o.screenshot.c_str(),
                window->width(), window->height(), frames, window->renderer().lastFrame().drawCalls);
    return 0;
}

int RunWindow(const Options& o, std::unique_ptr<engine::Window> window) {
    engine::Scene scene;
    if (!BuildScene(scene, o.scene.empty() ? DefaultScene() : o.scene)) return 2;
    engine::WindowLoopOptions loop;
    loop.maxFrames = o.frames;
    const long long frames = engine::RunWindowed(scene, *window, loop);
    std::printf("{\"frames\":%lld,\"duration\":%.2f}\n", frames, scene.time().time);
    return 0;
}

int RunHeadlessMode(const Options& o) {
    engine::AudioDevice::OpenNull(); // a headless run makes no sound, so no sound is made
    engine::Scene scene;
    engine::HeadlessLoopOptions loop;
    loop.maxFrames = o.frames >= 0 ? o.frames : static_cast<long long>(o.seconds * 60.0);
    if (!o.scene.empty()) {
        // A named scene with the null renderer: everything runs, nothing is drawn.
        auto* renderer = scene.AddOwnedSystem<engine::NullRenderer>();
        if (!BuildScene(scene, o.scene)) return 2;
        const long long frames = engine::RunHeadless(scene, loop);
        std::printf("{\"scene\":\"%s\",\"seed\":%u,\"frames\":%lld,\"duration\":%.2f,\"meshes\":%d,\"particles\":%d,"
                    "\"drawCalls\":%d}\n",
                    o.scene.c_str(), o.seed, frames, scene.time().time, renderer->lastFrame().meshes,
                    renderer->lastFrame().particles, renderer->lastFrame().drawCalls);
        return 0;
    }
    // The demo: both fighters in the arena, their sticks driven by a seeded random script.
    scene.AddOwnedSystem<engine::NullRenderer>();
    if (!BuildScene(scene, content::kDemoScene)) return 2;
    const long long frames = engine::RunHeadless(scene, loop);
    std::printf("{\"mode\":\"%s\",\"seed\":%u,\"frames\":%lld,\"duration\":%.2f,%s}\n", o.mode.c_str(), o.seed,
                frames, scene.time().time, content::DemoSummaryJson().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    engine::Random::InitState(o.seed);
    content::RegisterAllContent();

    if (!o.screenshot.empty()) return RunScreenshot(o);
    if (o.headless || (!o.window && !HasDisplay())) return RunHeadlessMode(o);

    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    auto window = engine::Window::Open(wo);
    if (!window) {
        if (o.window) return 1;
        std::fprintf(stderr, "brawlora: no usable window; running headless\n");
        return RunHeadlessMode(o);
    }
    return RunWindow(o, std::move(window));
}
