#include "app/online_window.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <chrono>

#include <nlohmann/json.hpp>

#include "app/headless_match.h"
#include "app/online_match.h"
#include "content/game_scene/match_watcher.h"
#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/physics/physics.h"
#include "engine/platform/window.h"
#include "engine/render/font.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/ui/keys.h"
#include "game/ui/match_screens.h"
#include "game/online/online_input.h"

namespace app {
namespace {

using game::online::LockstepSession;

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// What the window says about the session over whatever it shows: the room code while the other
// player is awaited, the round trip in a corner during the match, a note while the match waits
// for the other side, and how it ended.
class OnlineOverlay : public engine::Component {
public:
    const LockstepSession* session = nullptr;
    bool inMatch = false;

    void OnGUI() override {
        if (!session) return;
        const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
        const float unit = std::min(w, h) / 20.0f; // text sizes follow the window
        engine::GUI::SetDepth(1);
        engine::GUI::SetColor(engine::Color::White());
        const auto centred = [&](float y, const std::string& text, float size) {
            const auto font = engine::Font::Default();
            float width = (font ? font->Measure(text, size).x : static_cast<float>(text.size()) * size * 0.62f) + 2;
            if (width > w * 0.94f) { // a long message shrinks to fit the window
                size *= w * 0.94f / width;
                width = w * 0.94f;
            }
            engine::GUI::Label({(w - width) / 2, y, width, size * 1.4f}, text, static_cast<int>(size));
        };
        const LockstepSession& s = *session;
        if (!inMatch) {
            if (s.phase() == LockstepSession::Phase::Ended) {
                const std::string m = Upper(s.message());
                const std::size_t cut = m.find(": ");
                centred(h * 0.36f, m.substr(0, cut), unit);
                if (cut != std::string::npos) centred(h * 0.36f + unit * 1.6f, m.substr(cut + 2), unit * 0.7f);
                return;
            }
            if (s.room() && s.seat() <= 0) {
                centred(h * 0.22f, "ROOM CODE", unit);
                centred(h * 0.32f, engine::net::ToString(*s.room()), unit * 3.5f);
                centred(h * 0.60f, "WAITING FOR THE OTHER PLAYER", unit);
            } else {
                centred(h * 0.45f, s.phase() == LockstepSession::Phase::Connecting ? "JOINING..." : "STARTING...", unit);
            }
            return;
        }
        if (const auto rtt = s.roundTripMillis())
            engine::GUI::Label({w - unit * 6.5f, h - unit * 1.4f, unit * 6.5f, unit * 1.2f},
                               "RTT " + std::to_string(static_cast<int>(std::lround(*rtt))) + " ms", static_cast<int>(unit * 0.8f));
        if (s.phase() == LockstepSession::Phase::Ended) {
            if (s.outcome() != LockstepSession::Outcome::Finished) centred(h * 0.15f, Upper(s.message()), unit * 0.8f);
        } else if (const LockstepSession::Pause p = s.pause(); p.paused) {
            centred(h * 0.15f, p.ownConnection ? "CONNECTION LOST: RECONNECTING" : "WAITING FOR THE OTHER PLAYER", unit);
            centred(h * 0.15f + unit * 1.6f, std::to_string(static_cast<int>(std::ceil(p.secondsLeft))), unit * 1.4f);
        } else if (waiting) {
            centred(h * 0.15f, "WAITING FOR THE OTHER PLAYER", unit * 0.8f);
        }
    }

    bool waiting = false; // the last game frame asked for could not be played yet
};

void Print(const nlohmann::ordered_json& line) {
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

game::InputController* ControllerOf(game::PlayerId id) {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return nullptr;
    for (const auto& handle : gm->players())
        if (game::Player* p = handle.get(); p && p->playerId() == id) return p->inputController.get();
    return nullptr;
}

} // namespace

std::string RelayAddress() { return engine::SettingsStore::Global().GetString(kRelaySetting, kDefaultRelay); }

void SetRelayAddress(const std::string& url) {
    engine::SettingsStore& settings = engine::SettingsStore::Global();
    settings.SetString(kRelaySetting, url);
    settings.Save();
}

int RunOnlineWindow(const Options& o, engine::Window& window, const std::function<bool()>& leave) {
    game::online::SessionSettings settings;
    settings.relayUrl = o.online;
    settings.inputBytes = game::online::kStickInputBytes;
    settings.setup = OnlineSetup(o);
    std::unique_ptr<LockstepSession> session;
    if (o.onlineCreate) {
        session = LockstepSession::Create(settings);
    } else {
        engine::net::RoomCode code{};
        if (!engine::net::ParseRoomCode(o.onlineJoin, code)) {
            std::fprintf(stderr, "brawlora: %s is no room code (6 letters and digits)\n", QuotedValue(o.onlineJoin).c_str());
            return 2;
        }
        session = LockstepSession::Join(settings, code);
    }

    engine::WindowLoopOptions loop;
    loop.maxFrames = o.frames;
    loop.pauseWhenInactive = false; // the other side plays on
    bool printedRoom = false;
    {
        // The room: its code while the other player is awaited.
        engine::Scene scene;
        auto* overlay = scene.CreateGameObject("OnlineOverlay")->AddComponent<OnlineOverlay>();
        overlay->session = session.get();
        std::optional<double> endedAt;
        engine::RunWindowed(scene, window, loop, [&](engine::Scene&) {
            session->Update();
            if (!printedRoom && o.onlineCreate && session->room()) {
                Print({{"room", engine::net::ToString(*session->room())}});
                printedRoom = true;
            }
            // Why the room ended (a refused code, a full room, no relay) stays up a moment.
            if (session->phase() == LockstepSession::Phase::Ended && !endedAt) endedAt = scene.time().unscaledTime;
            return session->phase() != LockstepSession::Phase::Playing && (!endedAt || scene.time().unscaledTime < *endedAt + 3.0);
        });
    }
    if (session->phase() != LockstepSession::Phase::Playing) {
        if (session->phase() == LockstepSession::Phase::Ended) std::fprintf(stderr, "brawlora: online: %s\n", session->message().c_str());
        session->Leave();
        for (int i = 0; i < 200 && session->connected(); ++i) {
            session->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 1;
    }

    const Options match = OnlineMatchOptions(o, *session);
    engine::Scene scene;
    if (!BuildScene(scene, match, false)) return 2;
    auto* watcher = scene.CreateGameObject("MatchWatcher")->AddComponent<content::MatchWatcher>();
    auto* overlay = scene.CreateGameObject("OnlineOverlay")->AddComponent<OnlineOverlay>();
    overlay->session = session.get();
    overlay->inMatch = true;
    // The match cannot pause on one side only: no pause button and no pause key (Escape, Start)
    // until it is over.
    const auto allowPause = [&](bool allow) {
        game::GameManager* gm = game::GameManager::Instance();
        if (auto* playing = gm ? dynamic_cast<game::PlayingGamePanel*>(gm->playingGamePanel.get()) : nullptr)
            if (engine::Button* b = playing->pauseButton.get()) b->gameObject().SetActive(allow);
        for (const auto& object : scene.objects())
            if (auto* keys = object->GetComponent<game::PanelKeys>()) keys->SetEnabled(allow);
    };
    allowPause(false);
    game::online::SessionInputSource source(*session);
    bool hooked = false, finished = false;
    uint64_t finalHash = 0;
    // The local stick is player 1's controls whichever seat this side has; the fighter of that
    // seat, like the other, acts on what the session hands out, so both sides run the same frames.
    const auto localStick = [&]() {
        game::InputController* c = ControllerOf(game::PlayerId::PLAYER_1);
        return c ? c->SampleStick() : game::StickInput{};
    };
    loop.gameFrameReady = [&](engine::Scene&) {
        session->Update();
        if (finished) return true; // the end screen runs on its own
        if (session->phase() != LockstepSession::Phase::Playing) return false;
        if (session->NeedsLocalInput()) session->SubmitLocalInput(game::online::EncodeStick(localStick()));
        overlay->waiting = !session->ReadyToAdvance();
        return !overlay->waiting;
    };
    loop.afterGameFrame = [&](engine::Scene& s) {
        if (finished) return;
        // Both seats read the session from the first frame their fighters stand in, as the
        // headless side does.
        if (!hooked) {
            for (const game::PlayerId id : {game::PlayerId::PLAYER_1, game::PlayerId::PLAYER_2})
                if (game::InputController* c = ControllerOf(id)) {
                    c->SetInputSource(&source, id == game::PlayerId::PLAYER_1 ? 0 : 1);
                    hooked = true;
                }
        }
        const uint32_t frame = session->frame();
        session->Advance(game::online::IsCheckpoint(frame) ? engine::PhysicsWorld::Of(s).StateHash() : 0);
        // The match ends where the headless side's does: once the end screen paid the reward,
        // or kAfterEndSeconds after the end, or at the time limit.
        const content::MatchReport& r = watcher->report();
        game::GameManager* gm = game::GameManager::Instance();
        const bool over = r.ended ? (gm && gm->endGameRewardPaid()) || s.time().time >= r.endTime + kAfterEndSeconds
                                  : s.time().time >= match.seconds;
        if (over) {
            finalHash = engine::PhysicsWorld::Of(s).StateHash();
            session->Finish(finalHash);
            finished = true;
            allowPause(true);
            for (const game::PlayerId id : {game::PlayerId::PLAYER_1, game::PlayerId::PLAYER_2})
                if (game::InputController* c = ControllerOf(id)) c->SetInputSource(nullptr, id == game::PlayerId::PLAYER_1 ? 0 : 1);
        }
    };
    const long long frames = engine::RunWindowed(scene, window, loop, [&](engine::Scene&) {
        session->Update();
        return !(leave && leave());
    });
    if (session->phase() != LockstepSession::Phase::Ended) session->Leave();
    for (int i = 0; i < 400 && session->connected(); ++i) { // until the relay has the goodbye
        session->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Print({{"online", std::string(game::online::OutcomeName(session->outcome()))},
           {"message", session->message()},
           {"session_frames", session->frame()},
           {"shown_frames", frames},
           {"state_hash", finished ? StateHashText(finalHash) : std::string()}});
    return session->outcome() == LockstepSession::Outcome::Finished ? 0 : 1;
}

} // namespace app
