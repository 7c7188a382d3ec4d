// Brawlora's entry point: the windowed game, a headless match, or a screenshot.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/balance.h"
#include "app/command_line.h"
#include "app/headless_match.h"
#include "app/online_match.h"
#include "app/online_window.h"
#include "content/catalogs/catalog_content.h"
#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_replay.h"
#include "content/game_scene/match_watcher.h"
#include "content/replay_viewer/replay_viewer.h"
#include "content/weapons/weapon_templates.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless_loop.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/window.h"
#include "engine/render/font.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"
#include "game/ads/local_ads_service.h"
#include "game/gameflow/game_manager.h"
#include "game/replay/replay_file.h"
#include "game/ui/online_panel.h"

namespace {

using app::Options;
// Members stay in the order they are written.
using json = nlohmann::ordered_json;

using app::kFrameSeconds;
constexpr const char* kRenderTestScene = "render-test";
constexpr const char* kUiGalleryScene = "ui-gallery";

// A variable that is set but empty counts as no display. The answer matters only when the command
// line names no kind of run itself.
bool HasDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* d = std::getenv(v); d && *d) return true;
    return false;
}

void PrintLine(const json& line) { std::printf("%s\n", line.dump().c_str()); }

// Whether `dir` is a folder, made when missing; says why not on standard error (`from`: where the
// name came from).
bool IsUsableFolder(const std::string& dir, const char* from) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (std::filesystem::is_directory(dir, ec)) return true;
    std::fprintf(stderr, "brawlora: %s %s is not a folder that can be created\n", from, app::QuotedValue(dir).c_str());
    return false;
}

// The scenes --scene accepts: the game, the render test and the weapon showcases.
std::vector<std::string> KnownScenes() {
    // main calls this before the content is registered, so the names come from constants and the
    // showcase list, not from registered templates.
    std::vector<std::string> scenes = {content::kGameScene, kRenderTestScene, kUiGalleryScene};
    for (const std::string& name : content::WeaponShowcaseScenes()) scenes.push_back(name);
    return scenes;
}

int RunScreenshot(const Options& o, const game::Replay* replay) {
    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = true;
    wo.vsync = false;
    wo.followQuality = false; // every pixel, multisampled, whatever the player's settings
    auto window = engine::Window::Open(wo);
    if (!window) {
        std::fprintf(stderr, "brawlora: --screenshot needs a display with OpenGL ES 3.0 or GL 3.3\n");
        return 1;
    }
    engine::Scene scene;
    // What the window would show for the same options: the start screen unless a match was asked for.
    if (replay ? !app::BuildReplayViewer(scene, *replay) : !app::BuildScene(scene, o, false, !o.matchAtOnce)) return 2;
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
               {"drawCalls", window->renderer().lastFrame().drawCalls},
               {"triangles", window->renderer().lastFrame().triangles}});
    return 0;
}

// What the window shows: the game as the options ask (its menus, or a match at once), a match
// asked for from the screens in a fresh game scene, or the replay viewer.
struct WindowScene {
    enum class Kind { Game, Match, Viewer, Online } kind = Kind::Game;
    content::MatchOptions match;
    game::Replay replay;
    std::string roomCode{};  // Online: the room to join; empty creates one
};

// Builds `what` into `scene`; false when it cannot be built.
bool BuildWindowScene(engine::Scene& scene, const WindowScene& what, const Options& o, bool first) {
    switch (what.kind) {
    case WindowScene::Kind::Viewer: return app::BuildReplayViewer(scene, what.replay);
    case WindowScene::Kind::Match:
        if (!scene.Instantiate(content::kGameScene)) return false;
        content::StartMatchAtOnce(scene, what.match);
        return true;
    case WindowScene::Kind::Game:
    case WindowScene::Kind::Online: break;  // run by the loop itself, never built here
    }
    // Back from the viewer: the menus, whatever the command line asked for first.
    return app::BuildScene(scene, o, false, !first || !o.matchAtOnce);
}

// The window runs one scene after another: every match asked for from the screens gets a fresh
// game scene (so it plays exactly as its replay will), WATCH REPLAY the viewer, and closing the
// viewer the game's menus again. A replay given on the command line opens the viewer, and
// closing it quits.
int RunWindow(const Options& o, std::unique_ptr<engine::Window> window, const game::Replay* replay) {
    engine::Application::SetUrlOpener(engine::OpenUrlWithDesktopOpener);
    // The text's glyph fields come from the user's cache once a run has made them all.
    engine::Font::UseCacheFolder(engine::Paths::UserDataDir() + "/cache");
    std::optional<WindowScene> next;
    game::GameManager::matchHost = [&next](game::GameManager& gm) {
        gm.SaveIfChanged(); // the fresh scene reads the record and the settings from the files
        next = WindowScene{WindowScene::Kind::Match, content::MatchAskedFor(gm), {}};
        return true;
    };
    content::watchReplayHost = [&next](const std::string& path) {
        game::ReplayReadResult read = game::ReadReplayFile(path);
        if (!read.replay) {
            engine::Log::Error("brawlora: cannot play the replay " + path + ": " + read.error);
            return;
        }
        next = WindowScene{WindowScene::Kind::Viewer, {}, std::move(*read.replay)};
    };
    // The menu's ONLINE panel: the duel against the relay setting, then the menus again.
    game::OnlinePanel::onlineHost = [&next](const std::string& code) {
        if (game::GameManager* gm = game::GameManager::Instance()) gm->SaveIfChanged();
        next = WindowScene{WindowScene::Kind::Online, {}, {}, code};
    };
    WindowScene current;
    if (replay) current = WindowScene{WindowScene::Kind::Viewer, {}, *replay};
    engine::WindowLoopOptions loop;
    loop.maxFrames = o.frames;
    long long frames = 0;
    double duration = 0;
    std::string lastReplay;
    std::optional<bool> replaySame;
    int status = 0;
    for (bool first = true;; first = false) {
        if (current.kind == WindowScene::Kind::Online) {
            Options online = o;
            online.online = app::RelayAddress();
            online.onlineCreate = current.roomCode.empty();
            online.onlineJoin = current.roomCode;
            // After the match its end screen's buttons lead on, as in any other match.
            app::RunOnlineWindow(online, *window, [&next] { return next.has_value(); }, true);
            if (engine::Application::quitRequested()) break;
            current = next ? std::move(*next) : WindowScene{};
            next.reset();
            continue;
        }
        engine::Scene scene;
        if (!BuildWindowScene(scene, current, o, first)) {
            status = 2;
            break;
        }
        if (content::ReplayViewer* viewer = content::ViewerOf(scene); viewer && !(first && replay))
            viewer->onClose = [&next] { next = WindowScene{}; };
        frames += engine::RunWindowed(scene, *window, loop, [&next](engine::Scene&) { return !next; });
        duration += scene.time().time;
        if (content::MatchReplay* recorder = app::MatchReplayOf(scene); recorder && !recorder->lastPath().empty())
            lastReplay = recorder->lastPath();
        if (content::ReplayViewer* viewer = content::ViewerOf(scene); viewer && viewer->playback())
            replaySame = !viewer->playback()->mismatch();
        if (!next || engine::Application::quitRequested()) break;
        current = std::move(*next);
        next.reset();
    }
    game::GameManager::matchHost = nullptr;
    content::watchReplayHost = nullptr;
    game::OnlinePanel::onlineHost = nullptr;
    engine::Font::Default()->SaveCache(); // the first run's quit makes the glyphs the next start reads
    json line{{"frames", frames}, {"duration", app::Seconds(duration)}};
    // The last match recorded (the window records every match; the quit ends a running one).
    if (!lastReplay.empty()) line["replay"] = lastReplay;
    if (replaySame) line["replay_check"] = *replaySame ? "same" : "differs";
    PrintLine(line);
    return status;
}

// A named scene with the null renderer: everything runs, nothing is drawn.
int RunHeadlessScene(const Options& o) {
    engine::Scene scene;
    auto* renderer = scene.AddOwnedSystem<engine::NullRenderer>();
    if (!scene.Instantiate(o.scene)) return 2;
    engine::HeadlessLoopOptions loop;
    loop.frameSeconds = kFrameSeconds;
    // An explicit --frames wins, 0 included. Otherwise the game time is turned into frames: the
    // default 300 seconds give 300 * 60 = 18000, and a part of a frame is dropped.
    loop.maxFrames = o.frames >= 0 ? o.frames : static_cast<long long>(o.seconds / kFrameSeconds);
    const long long frames = engine::RunHeadless(scene, loop);
    PrintLine({{"scene", o.scene},
               {"seed", o.seed},
               {"frames", frames},
               {"duration", app::Seconds(scene.time().time)},
               {"meshes", renderer->lastFrame().meshes},
               {"particles", renderer->lastFrame().particles},
               {"drawCalls", renderer->lastFrame().drawCalls}});
    return 0;
}

// One match with the computer driving every fighter, at the fixed frame time, until it has ended
// (and paid its reward) or --seconds of game time have passed. A record that could not be saved
// fails the run once its line is out.
int RunHeadlessMatch(const Options& o) {
    const std::optional<json> line = app::PlayHeadlessMatch(o);
    if (!line) return 2;
    PrintLine(*line);
    return line->value("saved", false) ? 0 : 1;
}

// One writer per data folder: a second copy of the game plays on and saves nothing. It does not
// wait for the folder, so a second window never sits frozen while the first one is open; a batch
// sees "saved": false and exit status 1 for the runs whose record was not kept.
void ClaimDataDir() {
    std::string error;
    switch (engine::Paths::ClaimUserDataDir(&error)) {
    case engine::Paths::Claim::HeldElsewhere:
        std::fprintf(stderr, "brawlora: another copy of the game is using the data folder %s; nothing will be saved\n",
                     engine::Paths::UserDataDir().c_str());
        break;
    case engine::Paths::Claim::Unavailable:
        std::fprintf(stderr, "brawlora: the data folder cannot be locked (%s); saving without the lock\n",
                     error.c_str());
        break;
    default: break;
    }
}

// Plays the replay of `o.replay` headless: the usual line, and when the playback parted from the
// recording, a message naming the first checkpoint that differed and exit status 1.
int RunHeadlessReplay(const Options& o, const game::Replay& replay) {
    const Options played = app::OptionsForReplay(replay, o);
    const std::optional<json> line = app::PlayHeadlessMatch(played, &replay);
    if (!line) return 2;
    PrintLine(*line);
    if (line->value("replay_check", "") == "same") return 0;
    const json& d = (*line)["first_difference"];
    if (d.contains("recorded"))
        std::fprintf(
            stderr,
            "brawlora: the replay played differently from its recording: the %s after frame %s is %s, recorded %s\n",
            d.value("at_end", false) ? "end state" : "checkpoint", d["frame"].dump().c_str(),
            d.value("played", "").c_str(), d.value("recorded", "").c_str());
    else
        std::fprintf(stderr,
                     "brawlora: the replay played differently from its recording: it ended after %s of its %u frames\n",
                     d["frame"].dump().c_str(), static_cast<unsigned>(replay.frameCount));
    return 1;
}

int RunHeadlessMode(const Options& o, const game::Replay* replay) {
    engine::AudioDevice::OpenNull(); // a headless run makes no sound, so no sound is made
    if (replay) return RunHeadlessReplay(o, *replay);
    if (!o.online.empty()) return app::RunOnlineMatch(o);
    if (o.balance) return app::RunBalance(o);
    return o.scene.empty() || o.scene == content::kGameScene ? RunHeadlessMatch(o) : RunHeadlessScene(o);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed =
        app::ParseCommandLine(args, KnownScenes(), content::MapIds(), content::WeaponIds());
    if (!parsed.options) {
        std::fprintf(stderr, "brawlora: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options& o = *parsed.options;
    if (o.help) {
        std::printf("%s", app::Usage().c_str());
        return 0;
    }
    // A replay is read before anything else happens: a file it refuses changes nothing.
    std::optional<game::Replay> replay;
    if (!o.replay.empty()) {
        game::ReplayReadResult read = game::ReadReplayFile(o.replay);
        if (!read.replay) {
            std::fprintf(stderr, "brawlora: cannot play the replay %s: %s\n", app::QuotedValue(o.replay).c_str(),
                         read.error.c_str());
            return 2;
        }
        replay = std::move(read.replay);
    }
    // Playing a replay leaves the player's own folder alone: without --data-dir it plays in a
    // folder of its own, as a fresh game would.
    std::string replayDataDir;
    if (replay && o.dataDir.empty()) {
        std::error_code ec;
        replayDataDir =
            (std::filesystem::temp_directory_path(ec) / ("brawlora-replay-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(replayDataDir, ec);
        if (!IsUsableFolder(replayDataDir, "the replay's data folder")) return 2;
        engine::Paths::SetUserDataDir(replayDataDir);
    } else if (!o.dataDir.empty()) {
        if (!IsUsableFolder(o.dataDir, "--data-dir")) return 2;
        engine::Paths::SetUserDataDir(o.dataDir);
    } else if (const char* env = std::getenv("BRAWLORA_DATA_DIR");
               env && *env && !IsUsableFolder(env, "BRAWLORA_DATA_DIR")) {
        return 2;
    }
    ClaimDataDir();
    if (!o.relay.empty()) app::SetRelayAddress(o.relay);
    if (!o.adsFail.empty()) {
        game::LocalAdsService::Failures failures;
        game::LocalAdsService::ParseFailures(o.adsFail, failures); // checked by the parser
        game::LocalAdsService::SetDefaultFailures(failures);
    }
    if (o.physicsThreads > 1 && !engine::PhysicsWorld::SetSolverThreads(o.physicsThreads)) return 2;
    engine::Random::InitState(o.seed);
    content::RegisterAllContent();

    const auto finish = [&](int status) {
        if (!replayDataDir.empty()) {
            engine::Paths::ReleaseUserDataDir();
            std::error_code ec;
            std::filesystem::remove_all(replayDataDir, ec);
        }
        return status;
    };
    if (!o.screenshot.empty()) return finish(RunScreenshot(o, replay ? &*replay : nullptr));
    if (o.headless || (!o.window && !HasDisplay())) return finish(RunHeadlessMode(o, replay ? &*replay : nullptr));

    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    auto window = engine::Window::Open(wo);
    if (!window) {
        if (o.window) return 1;
        std::fprintf(stderr, "brawlora: no usable window; running headless\n");
        return finish(RunHeadlessMode(o, replay ? &*replay : nullptr));
    }
    if (!o.online.empty()) return finish(app::RunOnlineWindow(o, *window));
    return finish(RunWindow(o, std::move(window), replay ? &*replay : nullptr));
}
