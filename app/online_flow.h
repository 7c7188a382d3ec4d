#pragma once
// The online duel's screens, as one object the window's loop drives a frame at a time: the room
// (its code while the other player is awaited, or that it joins; CANCEL leaves it), then the
// match in lockstep with the other side, then the end (why it ended, and the way back; after a
// match both sides finished alike, REMATCH too: the next match in the same room). Nothing
// here blocks or sleeps: the desktop window (app/online_window.cpp) and the page (app/web_main.cpp)
// run the same object, each scene in its own window loop, one after the other.
//
// A host runs it so:
//
//   while (flow->stage() != OnlineFlow::Stage::Over) {
//       fresh scene; flow->Build(scene);
//       run the window loop with flow->LoopOptions(), calling flow->Frame(scene) after every
//       shown frame, until it returns false
//   }
//   then flow->Drain() every frame (or every few milliseconds) while it returns true.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "engine/platform/window.h"
#include "game/online/peer_messages.h"

namespace engine {
class Button;
class GameObject;
class Scene;
}
namespace content {
class MatchWatcher;
}
namespace game::online {
class LockstepSession;
class SessionInputSource;
}

namespace app {

class OnlineOverlay;

class OnlineFlow {
public:
    enum class Stage {
        Room,   // connecting, the room waiting for the other player, or why it failed
        Match,  // the match (and its end screen, or why it stopped)
        Over,   // the duel's screens are done: the host goes back to its menus, or ends
    };
    struct Hooks {
        // The relay made the room (creator only): {"room":"CODE"}.
        std::function<void(const nlohmann::ordered_json&)> roomMade;
        // When set, the waiting room offers a button (shareLabel) that hands it the room's code;
        // what it returns is said under the code for a moment ("LINK COPIED").
        std::function<std::string(const std::string& code)> share;
        std::string shareLabel = "SHARE";
        // Opened from the menus: every end offers MAIN MENU and leads back there. Otherwise (the
        // command line) a room that failed ends after a few seconds and an end offers CLOSE.
        bool fromMenu = false;
    };

    // The duel of `o` (o.online the relay, o.onlineCreate or o.onlineJoin): the session starts
    // connecting at once. None, with `error`, when the code to join is no room code.
    static std::unique_ptr<OnlineFlow> Open(const Options& o, Hooks hooks, std::string& error);
    ~OnlineFlow();

    Stage stage() const { return stage_; }
    // Builds the current stage's scene into `scene` (empty). False when it cannot be built.
    bool Build(engine::Scene& scene);
    // The window loop's options for the current stage (the match holds a game frame until both
    // inputs for it are in); the host sets maxFrames as it likes.
    engine::WindowLoopOptions LoopOptions();
    // After every shown frame: the network work and the stage's progress. False when the scene's
    // run is over: the stage moved on (build the next), or it is Over.
    bool Frame(engine::Scene& scene);
    // Closes the duel from outside (the window closes, the screens asked for something else):
    // leaves the room unless the session has ended, and the stage is Over.
    void Close();
    // After Over: the network work until the relay has the goodbye (or it gave up waiting).
    // True while it should be called again.
    bool Drain();

    const game::online::LockstepSession& session() const { return *session_; }
    // The match was played (its line is EndLine()), or the room never got that far.
    bool played() const { return played_; }
    // How the match ended: {"online","message","session_frames","shown_frames","state_hash"}.
    nlohmann::ordered_json EndLine() const;
    // The exit status of the command line's duel: 0 when the match ended alike on both sides.
    int status() const;
    // What the waiting room shows and the probe reads: the room's code, once there.
    std::string roomCode() const;

private:
    OnlineFlow() = default;
    void BuildRoom(engine::Scene& scene);
    bool BuildMatch(engine::Scene& scene);
    bool RoomFrame(engine::Scene& scene);
    bool MatchFrame(engine::Scene& scene);
    void AfterGameFrame(engine::Scene& scene);
    // Shows REMATCH while the session offers one, beside the way back of the end on show.
    void ShowRematch();
    // CANCEL, or the end's button: leaves the room (unless the session ended) and the stage is Over.
    void LeaveNow();

    Options options_;
    Hooks hooks_;
    std::unique_ptr<game::online::LockstepSession> session_;
    Stage stage_ = Stage::Room;
    bool leaveAsked_ = false;            // a button of the running scene asked to leave
    OnlineOverlay* overlay_ = nullptr;   // of the running scene
    engine::GameObject* roomButtons_ = nullptr;  // CANCEL (and SHARE) while the room waits
    engine::GameObject* endButton_ = nullptr;    // MAIN MENU / CLOSE once it ended
    engine::Button* closeButton_ = nullptr;      // in endButton_'s group
    engine::Button* duelRematch_ = nullptr;      // beside it, when the duel's own end shows
    engine::Button* screenRematch_ = nullptr;    // on the game's end screen, beside HOME
    bool printedRoom_ = false;
    std::optional<double> endedAt_;      // the room ended then (the scene's unscaled time)
    std::optional<std::chrono::steady_clock::time_point> drainUntil_;

    // The match.
    Options match_;
    content::MatchWatcher* watcher_ = nullptr;
    std::unique_ptr<game::online::SessionInputSource> source_;
    bool played_ = false, hooked_ = false, finished_ = false;
    int builtMatch_ = 0; // the session's match the scene was built for
    bool timeUp_ = false; // finished at the time limit, before the game's own end
    uint64_t finalHash_ = 0;
    long long shownFrames_ = 0;
    game::online::PlayerLook look_;  // what this side sent; the other's comes with its setup
    std::optional<std::array<game::online::PlayerLook, 2>> worn_;  // both fighters dressed in these
};

}  // namespace app
