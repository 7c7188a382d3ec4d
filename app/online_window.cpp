#include "app/online_window.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/online_flow.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/window.h"
#include "game/online/lockstep_session.h"

namespace app {
namespace {

void Print(const nlohmann::ordered_json& line) {
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

} // namespace

std::string RelayAddress() { return engine::SettingsStore::Global().GetString(kRelaySetting, kDefaultRelay); }

void SetRelayAddress(const std::string& url) {
    engine::SettingsStore& settings = engine::SettingsStore::Global();
    settings.SetString(kRelaySetting, url);
    settings.Save();
}

int RunOnlineWindow(const Options& o, engine::Window& window, const std::function<bool()>& leave, bool fromMenu) {
    OnlineFlow::Hooks hooks;
    hooks.roomMade = Print;
    hooks.fromMenu = fromMenu;
    std::string error;
    std::unique_ptr<OnlineFlow> flow = OnlineFlow::Open(o, hooks, error);
    if (!flow) {
        std::fprintf(stderr, "brawlora: %s\n", error.c_str());
        return 2;
    }
    // One scene a stage: the room, then the match; each runs until the flow moves on.
    while (flow->stage() != OnlineFlow::Stage::Over) {
        engine::Scene scene;
        if (!flow->Build(scene)) return 2;
        engine::WindowLoopOptions loop = flow->LoopOptions();
        loop.maxFrames = o.frames;
        bool moved = false; // the flow ended the scene's run
        engine::RunWindowed(scene, window, loop, [&](engine::Scene& s) {
            moved = !flow->Frame(s);
            return !moved && !(leave && leave());
        });
        // The window closed, the frame limit, or the screens asked for something else.
        if (!moved) flow->Close();
    }
    const game::online::LockstepSession& session = flow->session();
    if (!flow->played() && session.phase() == game::online::LockstepSession::Phase::Ended)
        std::fprintf(stderr, "brawlora: online: %s\n", session.message().c_str());
    while (flow->Drain()) // until the relay has the goodbye
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (flow->played()) Print(flow->EndLine());
    return flow->status();
}

} // namespace app
