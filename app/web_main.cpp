// Brawlora's entry point in the browser: the game on the page's canvas. The page (web/index.html)
// passes options in its address. Those of the native command line: ?mode=one-player|two-player|
// survival and ?map=ID (a match at once, no menus), ?seed=N, ?scene=NAME, ?weapon-1=ID, ?weapon-2=ID;
// the page's own: ?computer=1 (a match with the computer driving every fighter); instead of playing, ?steprate=N measures
// physics steps per second of N running fighters (app/step_rate.h; 1 to 200 fighters, ?seconds= from
// 0.5 to 60), ?crowd=N&frames=F plays N fighters piling into one another for F frames (1 to 200
// fighters, 1 to 3600 frames, default 300) and reports its state hash ("crowd"), and ?headless=1 plays the seeded headless match of the native `brawlora --headless`
// (app/headless_match.h) for comparison. The shared options take the native command line's limits;
// a value outside them is refused with the reason ("error"). The menu's ONLINE duel plays against
// ?relay=ws://host:port/ (or wss://; else the page's own host at port 8018), and ?room=CODE opens
// the page straight into joining that room; a value that is no such address or code is said
// ("notice") and left aside.
//
// The page hears progress through Module.brawloraEvent(kind, json): "firstFrame" once the first
// frame is drawn, "state" whenever the game's state (menu 0, playing 1, end 3) or the consent
// (accepted or not) changes, "stepRate"
// and "headlessMatch" with their lines, "error" when the game cannot start, "notice" for an address
// option it cannot use; of the online duel "onlineRoom" ({"room":CODE}), "roomLink" (the link the
// waiting room passed on, and how), "onlineEnd" (the end line with the state hash) and
// "onlineOver" (the outcome once its screens are left). It calls
// brawlora_pause_match() when the page is hidden or the phone turned upright: a match in play
// pauses with its pause panel, as the pause button does. Once the player has accepted the consent
// screen, the game calls Module.brawloraConsentGiven() (web/storage.js asks the browser to keep
// the site's storage).
// brawlora_probe() returns the match (state, mode, coins of the progress record), the last frame's
// draw calls (0 while the renderer cannot draw), the data folder's claim ("held", or "elsewhere"
// when another tab writes it), the fighters' state, where the sticks are, the relay and the
// running online duel as JSON, for the browser test and the curious.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/headless_match.h"
#include "app/online_flow.h"
#include "app/step_rate.h"
#include "content/catalogs/catalog_content.h"
#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "content/replay_viewer/replay_viewer.h"
#include "content/weapons/weapon_templates.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/render_quality.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/net/protocol.h"
#include "engine/net/transport.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick_view.h"
#include "game/ads/ads_manager.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/online/lockstep_session.h"
#include "game/progress/game_data.h"
#include "game/replay/replay_file.h"
#include "game/ui/match_screens.h"
#include "game/ui/online_panel.h"

namespace {

// The address's query without its "?", at most kMaxQueryBytes of it (the page runs without eval,
// so this is a function of its own rather than a script run by name).
EM_JS(int, PageQueryBytes, (), { return lengthBytesUTF8(location.search.substring(1)); });
EM_JS(void, CopyPageQuery, (char* out, int size), { stringToUTF8(location.search.substring(1), out, size); });

constexpr int kMaxQueryBytes = 4096; // far more than every option at once

// The address's query (?a=1&b=two) as a map; values are not URL-decoded (none needs it).
std::map<std::string, std::string> QueryOptions() {
    std::map<std::string, std::string> options;
    std::string query(static_cast<std::size_t>(std::min(PageQueryBytes(), kMaxQueryBytes)) + 1, '\0');
    CopyPageQuery(query.data(), static_cast<int>(query.size()));
    query.resize(std::strlen(query.c_str()));
    std::size_t at = 0;
    while (at < query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        const std::size_t eq = pair.find('=');
        if (!pair.empty()) options[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        at = end + 1;
    }
    return options;
}

void Report(const char* kind, const std::string& json) {
    EM_ASM({ if (Module["brawloraEvent"]) Module["brawloraEvent"](UTF8ToString($0), UTF8ToString($1)); }, kind,
           json.c_str());
}

engine::Scene* g_scene = nullptr; // the running scene; lives as long as the page
// The online duel being shown (its scenes are the flow's while g_sceneIsOnline), and the ones
// that ended, each until the relay has its goodbye.
std::unique_ptr<app::OnlineFlow> g_online;
bool g_sceneIsOnline = false;
std::vector<std::unique_ptr<app::OnlineFlow>> g_leaving;
int g_onlineEndTold = -1; // the last match of the room whose end the page was told
app::Options g_options; // the page's options, as the command line's
std::string g_relay;    // the relay the page's duels use (?relay=, else DefaultRelay())

std::string ErrorJson(const std::string& message) { return nlohmann::json{{"message", message}}.dump(); }

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* brawlora_probe() {
    using nlohmann::ordered_json;
    ordered_json probe = ordered_json::object();
    if (const game::GameManager* manager = game::GameManager::Instance()) {
        probe["state"] = static_cast<int>(manager->gameState);
        probe["mode"] = static_cast<int>(manager->gameMode);
        probe["coins"] = manager->gameData() ? manager->gameData()->coinAmount : -1;
    }
    const engine::GLRenderer* renderer = g_scene ? g_scene->GetSystem<engine::GLRenderer>() : nullptr;
    probe["frames"] = g_scene ? g_scene->time().frameCount : 0;
    probe["time"] = g_scene ? g_scene->time().time : 0.0;
    probe["drawCalls"] = renderer && renderer->ok() ? renderer->lastFrame().drawCalls : 0;
    probe["msaa"] = renderer ? renderer->msaaSamples() : 0;
    probe["quality"] = engine::RenderQualityName(engine::GetRenderQuality());
    static const char* const claims[] = {"unclaimed", "held", "elsewhere", "unavailable"};
    probe["dataFolder"] = claims[static_cast<int>(engine::Paths::userDataDirClaim())];
    probe["timeScale"] = engine::Time::timeScale();
    probe["relay"] = g_relay;
    if (g_online) {
        const game::online::LockstepSession& session = g_online->session();
        static const char* const stages[] = {"room", "match", "over"};
        probe["online"] = {{"stage", stages[static_cast<int>(g_online->stage())]},
                           {"phase", static_cast<int>(session.phase())},
                           {"room", g_online->roomCode()},
                           {"seat", session.seat()},
                           {"frame", session.frame()},
                           {"outcome", std::string(game::online::OutcomeName(session.outcome()))},
                           {"message", session.message()},
                           {"match", session.match()},
                           {"rematch", std::string(game::online::RematchName(session.rematch()))}};
    }
    probe["fighters"] = ordered_json::array();
    probe["sticks"] = ordered_json::array();
    if (g_scene) {
        for (const game::Player* p : g_scene->FindObjectsOfType<game::Player>()) {
            const game::MovementController* mc = p->movementController.get();
            const game::BodyPart* hip = mc ? mc->hip() : nullptr;
            const engine::Vec3 at = hip ? hip->transform().position() : p->transform().position();
            probe["fighters"].push_back({{"name", p->gameObject().name()}, {"x", at.x}, {"y", at.y},
                                         {"health", p->health()}, {"defeated", p->isDefeated()}});
        }
        // The buttons on screen, by name, centres in canvas pixels (origin top left).
        probe["buttons"] = ordered_json::object();
        for (const engine::Button* b : g_scene->FindObjectsOfType<engine::Button>()) {
            if (!b->gameObject().activeInHierarchy() || !b->interactable) continue;
            const engine::Vec2 at = engine::Screen::ReferenceToScreen(b->rect().center());
            probe["buttons"][b->gameObject().name()] = {{"x", at.x}, {"y", at.y}};
        }
        // The shown sticks' pads: centres in canvas pixels (origin top left), where a finger takes them.
        for (const engine::JoystickView* pad : g_scene->FindObjectsOfType<engine::JoystickView>()) {
            const engine::Vec2 at = engine::Screen::ReferenceToScreen(pad->rect().center());
            probe["sticks"].push_back({{"x", at.x}, {"y", at.y}});
        }
    }
    static std::string text;
    text = probe.dump();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void brawlora_pause_match() {
    const game::GameManager* manager = game::GameManager::Instance();
    if (!g_scene || !manager || manager->gameState != game::GameManager::GameState::PLAYING) return;
    if (g_sceneIsOnline) return; // an online match cannot pause on one side only
    if (engine::Time::timeScale() == 0) return; // paused already
    for (game::PlayingGamePanel* panel : g_scene->FindObjectsOfType<game::PlayingGamePanel>()) {
        panel->Pause();
        return;
    }
}

namespace {

// What the page shows next, once the running scene's frame is over: a match asked for from the
// screens in a fresh game scene (so it replays bit for bit), the replay viewer, or the menus.
struct NextScene {
    // Online: a duel from the menus (roomCode empty creates a room); OnlineStage: the running
    // duel's next screen.
    enum class Kind { Menus, Match, Viewer, Online, OnlineStage } kind = Kind::Menus;
    content::MatchOptions match;
    game::Replay replay;
    std::string roomCode;
};
std::optional<NextScene> g_next;
engine::Window* g_window = nullptr;

// The bytes of a file, or none when it cannot be read or is larger than `limit`.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= limit) bytes.append(buffer, n);
    std::fclose(f);
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
}

// The browser saves the bytes as a file of that name (the page's download).
EM_JS(void, OfferDownload, (const char* name, const char* bytes, int size), {
    var data = HEAPU8.slice(bytes, bytes + size);
    var url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
});

} // namespace

// Plays the replay file at `path` (in the page's memory file system) in the viewer once the
// frame is over. Returns "" or why the file was refused.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brawlora_open_replay(const char* path) {
    static std::string error;
    game::ReplayReadResult read = game::ReadReplayFile(path ? path : "");
    error = read.replay ? "" : read.error;
    if (read.replay) g_next = NextScene{NextScene::Kind::Viewer, {}, std::move(*read.replay), {}};
    return error.c_str();
}

// Plays the replay file at `path` headless, at once, and returns its match line (as the native
// `brawlora --headless --replay FILE` prints it), or {"error": why}. Only in a page whose game is
// not running (?headless=1): the game's managers exist once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brawlora_play_replay(const char* path) {
    static std::string text;
    if (game::GameManager::Instance()) {
        text = nlohmann::json{{"error", "a game runs in this page"}}.dump();
        return text.c_str();
    }
    game::ReplayReadResult read = game::ReadReplayFile(path ? path : "");
    if (!read.replay) {
        text = nlohmann::json{{"error", read.error}}.dump();
        return text.c_str();
    }
    app::Options base;
    base.headless = true;
    base.replay = path;
    const std::string dataDir = engine::Paths::UserDataDir();
    engine::Paths::SetUserDataDir("/tmp/brawlora-replay");
    const auto line = app::PlayHeadlessMatch(app::OptionsForReplay(*read.replay, base), &*read.replay);
    engine::Paths::SetUserDataDir(dataDir);
    text = line ? line->dump() : nlohmann::json{{"error", "the match could not be built"}}.dump();
    return text.c_str();
}

// A file of the page's memory file system as hexadecimal digits (at most a replay's size), for
// tests that compare what the browser wrote with what the desktop wrote.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brawlora_file_hex(const char* path) {
    static std::string text;
    text.clear();
    if (const auto bytes = ReadSmallFile(path ? path : "", game::kMaxReplayBytes)) {
        static const char* const digits = "0123456789abcdef";
        for (unsigned char c : *bytes) {
            text.push_back(digits[c >> 4]);
            text.push_back(digits[c & 15]);
        }
    }
    return text.c_str();
}

namespace {
// After each frame: the state for the page, and the consent once it is given.
void TellThePage() {
    static int lastState = -1;
    static bool consentTold = false;
    const bool consent = engine::PlayerPrefs::GetInt(game::AdsManager::kConsentKey, 0) != 0;
    if (const game::GameManager* manager = game::GameManager::Instance()) {
        const int state = static_cast<int>(manager->gameState);
        if (state != lastState || consent != consentTold) {
            lastState = state;
            Report("state", nlohmann::json{{"state", state}, {"consent", consent}}.dump());
        }
    }
    if (!consentTold && consent) {
        consentTold = true;
        EM_ASM({ if (Module["brawloraConsentGiven"]) Module["brawloraConsentGiven"](); });
    }
}
} // namespace

// The page address's query as the native program's command line, for the options both share:
// ?mode=two-player&seed=3 reads as --mode two-player --seed 3.
std::vector<std::string> SharedArguments(const std::map<std::string, std::string>& query) {
    static const char* const shared[] = {"mode", "seed", "seconds", "map", "scene", "weapon-1", "weapon-2"};
    std::vector<std::string> args;
    for (const char* name : shared)
        if (auto it = query.find(name); it != query.end()) {
            args.push_back(std::string("--") + name);
            args.push_back(it->second);
        }
    return args;
}

// ?steprate=N: a measurement, not a game; bounded so an address cannot keep the tab busy for
// minutes (setting up a fighter and every step grow with their number).
constexpr int kMaxStepRateFighters = 200;
constexpr double kMinStepRateSeconds = 0.5;
constexpr double kMaxStepRateSeconds = 60;
constexpr int kMaxCrowdFrames = 3600;

std::optional<int> StepRateFighters(const std::string& text, int most = kMaxStepRateFighters) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > most) return std::nullopt;
    return n;
}

std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool OpenInNewTab(const char* url) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url);
    return true;
}

// --- the online duel ---------------------------------------------------------------------------

// The relay beside the page: its own host, port 8018, wss:// for a page served over https.
EM_JS(int, DefaultRelayBytes, (), {
    var h = location.hostname || '127.0.0.1';
    if (h.indexOf(':') >= 0) h = '[' + h + ']';
    Module.brawloraDefaultRelay = (location.protocol === 'https:' ? 'wss://' : 'ws://') + h + ':8018/';
    return lengthBytesUTF8(Module.brawloraDefaultRelay) + 1;
});
EM_JS(void, CopyDefaultRelay, (char* out, int size), { stringToUTF8(Module.brawloraDefaultRelay, out, size); });

std::string DefaultRelay() {
    std::string text(static_cast<std::size_t>(std::min(DefaultRelayBytes(), kMaxQueryBytes)), '\0');
    CopyDefaultRelay(text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// %XX escapes of a query value undone (a malformed one stays as it is); '+' stays '+'.
std::string PercentDecoded(const std::string& text) {
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// A note the page shows over the game for a few seconds (a bad address option).
void Notice(const std::string& message) {
    std::fprintf(stderr, "[error] %s\n", message.c_str());
    Report("notice", ErrorJson(message));
}

// The room's link passed on: the system's share sheet where the browser has one, else the
// clipboard. The link is this page with ?room=CODE, and &relay= when the page's relay is not
// the default. Returns what the waiting room says about it.
EM_JS(int, ShareRoomLink, (const char* code, const char* relay), {
    var link = location.origin + location.pathname + '?room=' + encodeURIComponent(UTF8ToString(code));
    var r = UTF8ToString(relay);
    if (r) link += '&relay=' + encodeURIComponent(r);
    var told = function(how) {
        if (Module['brawloraEvent']) Module['brawloraEvent']('roomLink', JSON.stringify({link : link, via : how}));
    };
    if (navigator.share) {
        navigator.share({ title: 'Brawlora', text: 'Join my Brawlora room', url: link }).then(
            function () { told('share'); }, function (e) { told('share declined: ' + e.name); });
        return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(link).then(
            function() { told('clipboard'); }, function(e) { told('clipboard refused: ' + e.name); });
        return 2;
    }
    told('none');
    return 0;
});
EM_JS(int, CanShare, (), { return navigator.share ? 1 : 0; });

// Starts the duel of `code` (empty: a new room) against the page's relay; false when the code is
// no room code (said on the page).
bool OpenOnlineDuel(const std::string& code) {
    app::Options o = g_options;
    o.online = g_relay;
    o.onlineCreate = code.empty();
    o.onlineJoin = code;
    app::OnlineFlow::Hooks hooks;
    hooks.fromMenu = true;
    hooks.roomMade = [](const nlohmann::ordered_json& line) {
        std::printf("%s\n", line.dump().c_str());
        Report("onlineRoom", line.dump());
    };
    hooks.shareLabel = CanShare() ? "SHARE" : "COPY LINK";
    hooks.share = [](const std::string& room) -> std::string {
        const std::string relay = g_relay == DefaultRelay() ? std::string() : g_relay;
        switch (ShareRoomLink(room.c_str(), relay.c_str())) {
        case 1: return "";
        case 2: return "LINK COPIED";
        default: return "THIS BROWSER CANNOT COPY: THE CODE IS " + room;
        }
    };
    std::string error;
    std::unique_ptr<app::OnlineFlow> flow = app::OnlineFlow::Open(o, hooks, error);
    if (!flow) {
        Notice(error);
        return false;
    }
    g_online = std::move(flow);
    g_onlineEndTold = -1;
    return true;
}

// Tells the page how the match ended, once (the browser test compares its hash).
void TellOnlineEnd() {
    if (!g_online || g_onlineEndTold == g_online->session().match() || !g_online->played()) return;
    if (g_online->session().phase() != game::online::LockstepSession::Phase::Ended) return;
    g_onlineEndTold = g_online->session().match();
    const std::string line = g_online->EndLine().dump();
    std::printf("%s\n", line.c_str());
    Report("onlineEnd", line);
}

// The running duel is done with (its screens ended, or the player went elsewhere from its end
// screen): it leaves the room and says goodbye over the next frames.
void RetireOnlineDuel() {
    if (!g_online) return;
    g_online->Close();
    TellOnlineEnd();
    const game::online::LockstepSession& session = g_online->session();
    Report("onlineOver", nlohmann::json{{"outcome", std::string(game::online::OutcomeName(session.outcome()))},
                                        {"message", session.message()}}.dump());
    g_leaving.push_back(std::move(g_online));
}

// Runs g_scene in the window until a scene is asked for (g_next): then the loop stops and the
// next scene runs from the browser's next turn (a main loop cannot start inside another).
void RunScene() {
    static bool firstFrameReported = false;
    const engine::WindowLoopOptions loop =
        g_sceneIsOnline && g_online ? g_online->LoopOptions() : engine::WindowLoopOptions{};
    engine::RunWindowed(*g_scene, *g_window, loop, [](engine::Scene& scene) {
        if (!firstFrameReported) {
            firstFrameReported = true;
            Report("firstFrame", brawlora_probe());
        }
        TellThePage();
        std::erase_if(g_leaving, [](const std::unique_ptr<app::OnlineFlow>& flow) { return !flow->Drain(); });
        if (g_sceneIsOnline && g_online && !g_next) {
            const bool more = g_online->Frame(scene);
            TellOnlineEnd();
            if (!more) {
                g_next = NextScene{};
                if (g_online->stage() != app::OnlineFlow::Stage::Over) g_next->kind = NextScene::Kind::OnlineStage;
            }
        }
        if (!g_next) return true;
        if (g_sceneIsOnline && g_next->kind != NextScene::Kind::OnlineStage) RetireOnlineDuel();
        emscripten_async_call([](void*) {
            NextScene next = std::move(*g_next);
            g_next.reset();
            delete g_scene;
            g_scene = new engine::Scene();
            g_sceneIsOnline = false;
            bool built = false;
            switch (next.kind) {
            case NextScene::Kind::Viewer:
                built = app::BuildReplayViewer(*g_scene, next.replay);
                if (content::ReplayViewer* viewer = content::ViewerOf(*g_scene))
                    viewer->onClose = [] { g_next = NextScene{}; };
                break;
            case NextScene::Kind::Match:
                built = g_scene->Instantiate(content::kGameScene) != nullptr;
                if (built) content::StartMatchAtOnce(*g_scene, next.match);
                break;
            case NextScene::Kind::Online:
            case NextScene::Kind::OnlineStage:
                if (next.kind == NextScene::Kind::OnlineStage || OpenOnlineDuel(next.roomCode)) {
                    g_sceneIsOnline = g_online && g_online->Build(*g_scene);
                    built = g_sceneIsOnline;
                    if (built) break;
                    RetireOnlineDuel();
                    delete g_scene;
                    g_scene = new engine::Scene();
                }
                [[fallthrough]];
            case NextScene::Kind::Menus: built = g_scene->Instantiate(content::kGameScene) != nullptr; break;
            }
            if (!built) Report("error", ErrorJson("the scene could not be built"));
            RunScene();
        }, nullptr, 0);
        return false;
    });
}

// Matches from the screens get a fresh game scene; WATCH REPLAY opens the viewer; the end
// screen's DOWNLOAD saves the replay file; the menu's OPEN REPLAY asks for one.
void InstallSceneHosts() {
    game::GameManager::matchHost = [](game::GameManager& gm) {
        gm.SaveIfChanged();
        g_next = NextScene{NextScene::Kind::Match, content::MatchAskedFor(gm), {}, {}};
        return true;
    };
    content::watchReplayHost = [](const std::string& path) {
        game::ReplayReadResult read = game::ReadReplayFile(path);
        if (read.replay) g_next = NextScene{NextScene::Kind::Viewer, {}, std::move(*read.replay), {}};
        else std::fprintf(stderr, "[error] cannot play the replay %s: %s\n", path.c_str(), read.error.c_str());
    };
    // The tap that chose OPEN REPLAY is a moment old: the browser still lets the page open its
    // file picker for it.
    content::openReplayHost = [] { EM_ASM({ document.getElementById('replay-file').click(); }); };
    // The menu's ONLINE panel: the duel against the page's relay, then the menus again.
    game::OnlinePanel::onlineHost = [](const std::string& code) {
        if (game::GameManager* gm = game::GameManager::Instance()) gm->SaveIfChanged();
        g_next = NextScene{NextScene::Kind::Online, {}, {}, code};
    };
    content::downloadReplayHost = [](const std::string& path) {
        const auto bytes = ReadSmallFile(path, game::kMaxReplayBytes);
        if (!bytes) return;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        OfferDownload(name.c_str(), bytes->data(), static_cast<int>(bytes->size()));
    };
}

int main() {
    const auto query = QueryOptions();
    auto option = [&](const char* name, const char* fallback) {
        auto it = query.find(name);
        return it == query.end() ? std::string(fallback) : it->second;
    };
    content::RegisterAllContent();
    const app::ParseResult parsed = app::ParseCommandLine(SharedArguments(query), engine::Templates::Names(),
                                                          content::MapIds(), content::WeaponIds());
    if (!parsed.options) {
        Report("error", ErrorJson(parsed.error));
        return 2;
    }
    app::Options o = *parsed.options;
    engine::Random::InitState(o.seed);
    // One writer per data folder: a second tab of the site plays on and saves nothing.
    if (engine::Paths::ClaimUserDataDir() == engine::Paths::Claim::HeldElsewhere)
        std::fprintf(stderr, "[warning] the game is open in another tab: nothing will be saved from this one\n");

    if (query.count("steprate")) {
        const auto fighters = StepRateFighters(option("steprate", ""));
        if (!fighters) {
            Report("error", ErrorJson("?steprate takes a whole number of fighters from 1 to " +
                                      std::to_string(kMaxStepRateFighters) + ", not " +
                                      app::QuotedValue(option("steprate", ""))));
            return 2;
        }
        const double seconds = query.count("seconds") ? o.seconds : 5;
        if (seconds < kMinStepRateSeconds || seconds > kMaxStepRateSeconds) {
            Report("error", ErrorJson("?steprate measures for " + Decimal(kMinStepRateSeconds) + " to " +
                                      Decimal(kMaxStepRateSeconds) + " seconds, not " + Decimal(seconds)));
            return 2;
        }
        const app::StepRate rate = app::MeasureStepRate(*fighters, seconds);
        std::printf("%s\n", rate.Json().c_str());
        Report("stepRate", rate.Json());
        return 0;
    }
    if (query.count("crowd")) {
        const auto fighters = StepRateFighters(option("crowd", ""));
        const auto frames = StepRateFighters(option("frames", "300"), kMaxCrowdFrames);
        if (!fighters || !frames) {
            Report("error", ErrorJson("?crowd takes 1 to " + std::to_string(kMaxStepRateFighters) +
                                      " fighters and ?frames 1 to " + std::to_string(kMaxCrowdFrames) + ", not " +
                                      app::QuotedValue(option("crowd", "")) + " and " +
                                      app::QuotedValue(option("frames", "300"))));
            return 2;
        }
        const std::string json = app::PlayCrowd(*fighters, *frames).Json();
        std::printf("%s\n", json.c_str());
        Report("crowd", json);
        return 0;
    }
    if (option("headless", "0") == "1") {
        o.headless = true;
        const auto line = app::PlayHeadlessMatch(o);
        const std::string json = line ? line->dump() : ErrorJson("the match could not be built");
        std::printf("%s\n", json.c_str());
        Report("headlessMatch", json);
        return 0;
    }

    // Window, scene and frame hook outlive main: RunWindowed hands the loop to the browser.
    std::unique_ptr<engine::Window> window = engine::Window::Open();
    if (!window) {
        Report("error", ErrorJson("WebGL 2 is not available"));
        return 1;
    }
    engine::Application::SetUrlOpener(OpenInNewTab);
    // The relay of the page's online duels: ?relay=ws://host:port/ (or wss://), else the one
    // beside the page.
    g_options = o;
    g_relay = DefaultRelay();
    if (query.count("relay")) {
        const std::string relay = PercentDecoded(option("relay", ""));
        engine::net::WebSocketUrl url;
        std::string why;
        if (engine::net::ParseWebSocketUrl(relay, url, why)) g_relay = relay;
        else
            Notice("?relay= takes a ws:// or wss:// address, not " + app::QuotedValue(relay) + " (" + why +
                   "); the relay is " + g_relay);
    }
    InstallSceneHosts(); // before the screens are built: they offer what the hosts do
    g_scene = new engine::Scene();
    // The menus, unless the address names a match (as --mode and --map do natively).
    const bool computer = option("computer", "0") == "1";
    if (!app::BuildScene(*g_scene, o, computer, !o.matchAtOnce && !computer)) {
        Report("error", ErrorJson("the scene could not be built"));
        return 2;
    }
    g_window = window.release();
    // ?room=CODE: the page opens straight into joining that room.
    if (query.count("room")) {
        const std::string code = PercentDecoded(option("room", ""));
        engine::net::RoomCode room{};
        if (engine::net::ParseRoomCode(code, room)) g_next = NextScene{NextScene::Kind::Online, {}, {}, code};
        else Notice("?room= takes a room code of 6 letters and digits, not " + app::QuotedValue(code));
    }
    RunScene();
    return 0;
}
