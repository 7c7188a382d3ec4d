// Brawlora's entry point: the windowed game, a headless match, or a screenshot.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "content/catalogs/catalog_content.h"
#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_watcher.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/headless_loop.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"
#include "game/ads/local_ads_service.h"
#include "game/gameflow/game_manager.h"
#include "game/ui/hud.h"

namespace {

using app::Options;
// Members stay in the order they are written.
using json = nlohmann::ordered_json;

constexpr double kFrameSeconds = 1.0 / 60.0; // the fixed frame time of headless runs and screenshots
constexpr double kAfterEndSeconds = 1.0;     // a headless match runs on this long after its end (the reward)
constexpr const char* kRenderTestScene = "render-test";
constexpr const char* kUiGalleryScene = "ui-gallery";

bool HasDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* d = std::getenv(v); d && *d) return true;
    return false;
}

void PrintLine(const json& line) { std::printf("%s\n", line.dump().c_str()); }

// Seconds to the millisecond, so a line reads 12.345 and not 12.345000267.
double Seconds(double s) { return std::round(s * 1000.0) / 1000.0; }

game::GameMode ToGameMode(app::MatchMode m) {
    switch (m) {
    case app::MatchMode::TwoPlayer: return game::GameMode::TWO_PLAYER;
    case app::MatchMode::Survival: return game::GameMode::SURVIVAL;
    case app::MatchMode::OnePlayer: break;
    }
    return game::GameMode::ONE_PLAYER;
}

// Builds what the options ask for: the named scene, or the game scene, starting a match at once
// unless `menus` (then the game starts on its main menu).
bool BuildScene(engine::Scene& scene, const Options& o, bool computerDrivesEveryFighter, bool menus = false) {
    if (!o.scene.empty() && o.scene != content::kGameScene) return scene.Instantiate(o.scene) != nullptr;
    if (!scene.Instantiate(content::kGameScene)) return false;
    if (o.showFps)
        for (const auto& object : scene.objects())
            if (object->GetComponent<game::FPSCounter>()) object->SetActive(true);
    if (!menus) content::StartMatchAtOnce(scene, {ToGameMode(o.mode), o.mapId, computerDrivesEveryFighter});
    return true;
}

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
    if (!BuildScene(scene, o, false)) return 2;
    engine::WindowLoopOptions loop;
    loop.maxFrames = o.frames < 0 ? 3 : (o.frames == 0 ? 1 : o.frames);
    loop.fixedFrameSeconds = kFrameSeconds;
    loop.pauseWhenInactive = false;
    const long long frames = engine::RunWindowed(scene, *window, loop);
    if (!window->renderer().SaveScreenshot(o.screenshot)) return 1;
    PrintLine({{"screenshot", o.screenshot},
               {"width", window->width()},
               {"height", window->height()},
               {"frames", frames},
               {"drawCalls", window->renderer().lastFrame().drawCalls}});
    return 0;
}

int RunWindow(const Options& o, std::unique_ptr<engine::Window> window) {
    engine::Application::SetUrlOpener(engine::OpenUrlWithDesktopOpener);
    engine::Scene scene;
    if (!BuildScene(scene, o, false, !o.matchAtOnce)) return 2;
    engine::WindowLoopOptions loop;
    loop.maxFrames = o.frames;
    const long long frames = engine::RunWindowed(scene, *window, loop);
    PrintLine({{"frames", frames}, {"duration", Seconds(scene.time().time)}});
    return 0;
}

// A named scene with the null renderer: everything runs, nothing is drawn.
int RunHeadlessScene(const Options& o) {
    engine::Scene scene;
    auto* renderer = scene.AddOwnedSystem<engine::NullRenderer>();
    if (!scene.Instantiate(o.scene)) return 2;
    engine::HeadlessLoopOptions loop;
    loop.frameSeconds = kFrameSeconds;
    loop.maxFrames = o.frames >= 0 ? o.frames : static_cast<long long>(o.seconds / kFrameSeconds);
    const long long frames = engine::RunHeadless(scene, loop);
    PrintLine({{"scene", o.scene},
               {"seed", o.seed},
               {"frames", frames},
               {"duration", Seconds(scene.time().time)},
               {"meshes", renderer->lastFrame().meshes},
               {"particles", renderer->lastFrame().particles},
               {"drawCalls", renderer->lastFrame().drawCalls}});
    return 0;
}

// One match with the computer driving every fighter, at the fixed frame time, until it has ended
// (and paid its reward) or --seconds of game time have passed.
int RunHeadlessMatch(const Options& o) {
    engine::Scene scene;
    scene.AddOwnedSystem<engine::NullRenderer>();
    if (!BuildScene(scene, o, true)) return 2;
    auto* watcher = scene.CreateGameObject("MatchWatcher")->AddComponent<content::MatchWatcher>();

    std::optional<int> coinsAtStart;
    engine::HeadlessLoopOptions loop;
    loop.frameSeconds = kFrameSeconds;
    loop.maxFrames = o.frames;
    engine::RunHeadless(scene, loop, [&](engine::Scene& s) {
        game::GameManager* gm = game::GameManager::Instance();
        if (gm && gm->gameData() && !coinsAtStart) coinsAtStart = gm->gameData()->coinAmount;
        const content::MatchReport& r = watcher->report();
        if (r.ended) return s.time().time < r.endTime + kAfterEndSeconds;
        return s.time().time < o.seconds;
    });
    scene.SendApplicationQuit(); // saves the record if anything is left unsaved

    const content::MatchReport& r = watcher->report();
    game::GameManager* gm = game::GameManager::Instance();
    const int coins = gm && gm->gameData() ? gm->gameData()->coinAmount : 0;
    PrintLine({{"mode", o.modeName},
               {"seed", o.seed},
               {"winner", r.winner ? json(*r.winner) : json(nullptr)},
               {"duration_s", Seconds(r.ended ? r.endTime : scene.time().time)},
               {"end_reason", r.ended ? r.endReason : "time"},
               {"survival_score", gm ? gm->survivalScore() : 0},
               {"waves", gm ? gm->zombieWaveCount : 0},
               {"zombies", r.zombiesSpawned},
               {"coins_paid", coins - coinsAtStart.value_or(coins)},
               {"hits", r.hits},
               {"closest_approach", r.closestApproach ? json(std::round(*r.closestApproach * 100.0) / 100.0) : json(nullptr)},
               {"nan", r.nan}});
    return 0;
}

int RunHeadlessMode(const Options& o) {
    engine::AudioDevice::OpenNull(); // a headless run makes no sound, so no sound is made
    return o.scene.empty() || o.scene == content::kGameScene ? RunHeadlessMatch(o) : RunHeadlessScene(o);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed =
        app::ParseCommandLine(args, {content::kGameScene, kRenderTestScene, kUiGalleryScene}, content::MapIds());
    if (!parsed.options) {
        std::fprintf(stderr, "brawlora: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options& o = *parsed.options;
    if (o.help) {
        std::printf("%s", app::Usage().c_str());
        return 0;
    }
    if (!o.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        if (!std::filesystem::is_directory(o.dataDir)) {
            std::fprintf(stderr, "brawlora: --data-dir \"%s\" is not a folder that can be created\n", o.dataDir.c_str());
            return 2;
        }
        engine::Paths::SetUserDataDir(o.dataDir);
    }
    if (!o.adsFail.empty()) {
        game::LocalAdsService::Failures failures;
        game::LocalAdsService::ParseFailures(o.adsFail, failures); // checked by the parser
        game::LocalAdsService::SetDefaultFailures(failures);
    }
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
