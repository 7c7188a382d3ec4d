#include "app/online_flow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/headless_match.h"
#include "app/online_match.h"
#include "content/online/online_looks.h"
#include "content/game_scene/match_watcher.h"
#include "content/ui/ui_kit.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/font.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "engine/ui/joystick.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/online/lockstep_session.h"
#include "game/online/online_input.h"
#include "game/ui/keys.h"
#include "game/ui/menu_panels.h"
#include "game/ui/online_panel.h"
#include "game/ui/match_screens.h"

namespace app {

using game::online::LockstepSession;

namespace {

// A room that could not be had (a refused code, a full room, no relay) says why this long before
// the command line's duel ends.
constexpr double kRoomEndSeconds = 3.0;
// The most the goodbye is waited for once the duel is over.
constexpr auto kDrainTime = std::chrono::seconds(2);
// How long a note under the room code (the link was copied) stays.
constexpr double kNoteSeconds = 2.5;

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

game::InputController* ControllerOf(game::PlayerId id) {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return nullptr;
    for (const auto& handle : gm->players())
        if (game::Player* p = handle.get(); p && p->playerId() == id) return p->inputController.get();
    return nullptr;
}

// The match cannot pause on one side only: no pause button and no pause key (Escape, Start)
// until it is over.
void AllowPause(engine::Scene& scene, bool allow) {
    game::GameManager* gm = game::GameManager::Instance();
    if (auto* playing = gm ? dynamic_cast<game::PlayingGamePanel*>(gm->playingGamePanel.get()) : nullptr)
        if (engine::Button* b = playing->pauseButton.get()) b->gameObject().SetActive(allow);
    for (const auto& object : scene.objects())
        if (auto* keys = object->GetComponent<game::PanelKeys>()) keys->SetEnabled(allow);
}

} // namespace

// What the window says about the session over whatever it shows: the room code while the other
// player is awaited, the round trip in a corner during the match, a note while the match waits
// for the other side, and how it ended.
class OnlineOverlay : public engine::Component {
public:
    const LockstepSession* session = nullptr;
    bool inMatch = false;
    bool waiting = false;  // the last game frame asked for could not be played yet
    bool matchOver = false; // the match ended on its own (its end screen shows)
    std::string note;      // said under the code for a moment
    double noteUntil = 0;

    void OnGUI() override {
        if (!session) return;
        const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
        const float unit = std::min(w, h) / 20.0f; // text sizes follow the window
        engine::GUI::SetDepth(1);
        const LockstepSession& s = *session;
        const bool ended = s.phase() == LockstepSession::Phase::Ended;
        if (ended && inMatch && !s.rematchMessage().empty() && s.rematch() != LockstepSession::Rematch::None) {
            // After the match: the rematch asked for, or why there will be none.
            engine::GUI::SetColor(engine::Color::White());
            Centred(w, h * (matchOver ? 0.08f : 0.76f), Upper(s.rematchMessage()), unit * 0.8f);
            if (matchOver) return;
        }
        if (ended && (!inMatch || !matchOver)) {
            // Why it ended, above the button that leads back (in a match, over its dimmer).
            engine::GUI::SetColor(engine::Color::White());
            const std::string m = Upper(s.message());
            const std::size_t cut = m.find(": ");
            const float y = h * (inMatch ? 0.36f : 0.30f); // in a match, below the fighters' health bars
            Centred(w, y, m.substr(0, cut), unit * 1.2f);
            if (cut != std::string::npos) Centred(w, y + unit * 2.0f, m.substr(cut + 2), unit * 0.9f);
            return;
        }
        engine::GUI::SetColor(engine::Color::White());
        if (!inMatch) {
            if (s.room() && s.seat() <= 0) {
                Centred(w, h * 0.12f, "ROOM CODE", unit);
                Centred(w, h * 0.22f, engine::net::ToString(*s.room()), unit * 3.5f);
                Centred(w, h * 0.50f, "WAITING FOR THE OTHER PLAYER", unit);
                if (!note.empty() && scene().time().unscaledTime < noteUntil) Centred(w, h * 0.60f, note, unit * 0.8f);
            } else {
                Centred(w, h * 0.40f, s.phase() == LockstepSession::Phase::Connecting ? "JOINING..." : "STARTING...",
                        unit);
            }
            return;
        }
        if (const auto rtt = s.roundTripMillis())
            engine::GUI::Label({w - unit * 6.5f, h - unit * 1.4f, unit * 6.5f, unit * 1.2f},
                               "RTT " + std::to_string(static_cast<int>(std::lround(*rtt))) + " ms",
                               static_cast<int>(unit * 0.8f));
        if (ended) {
            if (s.outcome() != LockstepSession::Outcome::Finished)
                Centred(w, h * 0.15f, Upper(s.message()), unit * 0.8f);
        } else if (const LockstepSession::Pause p = s.pause(); p.paused) {
            Centred(w, h * 0.15f, p.ownConnection ? "CONNECTION LOST: RECONNECTING" : "WAITING FOR THE OTHER PLAYER",
                    unit);
            Centred(w, h * 0.15f + unit * 1.6f, std::to_string(static_cast<int>(std::ceil(p.secondsLeft))),
                    unit * 1.4f);
        } else if (waiting) {
            Centred(w, h * 0.15f, "WAITING FOR THE OTHER PLAYER", unit * 0.8f);
        }
    }

private:
    // A line centred across the window; a long one shrinks to fit.
    static void Centred(float w, float y, const std::string& text, float size) {
        const auto font = engine::Font::Default();
        float width = (font ? font->Measure(text, size).x : static_cast<float>(text.size()) * size * 0.62f) + 2;
        if (width > w * 0.94f) {
            size *= w * 0.94f / width;
            width = w * 0.94f;
        }
        engine::GUI::Label({(w - width) / 2, y, width, size * 1.4f}, text, static_cast<int>(size));
    }
};

std::unique_ptr<OnlineFlow> OnlineFlow::Open(const Options& o, Hooks hooks, std::string& error) {
    // The end of a match both finished alike offers REMATCH.
    const game::online::SessionSettings settings = OnlineSessionSettings(o, true);
    std::unique_ptr<OnlineFlow> flow(new OnlineFlow());
    flow->look_ = settings.look;
    if (o.onlineCreate) {
        flow->session_ = LockstepSession::Create(settings);
    } else {
        engine::net::RoomCode code{};
        if (!engine::net::ParseRoomCode(o.onlineJoin, code)) {
            error = QuotedValue(o.onlineJoin) + " is no room code (6 letters and digits)";
            if (hooks.fromMenu) game::OnlinePanel::ShowError(error);
            return nullptr;
        }
        flow->session_ = LockstepSession::Join(settings, code);
    }
    flow->options_ = o;
    flow->hooks_ = std::move(hooks);
    return flow;
}

OnlineFlow::~OnlineFlow() = default;

std::string OnlineFlow::roomCode() const {
    return session_->room() ? engine::net::ToString(*session_->room()) : std::string();
}

bool OnlineFlow::Build(engine::Scene& scene) {
    overlay_ = nullptr;
    roomButtons_ = endButton_ = nullptr;
    closeButton_ = duelRematch_ = screenRematch_ = nullptr;
    leaveAsked_ = false;
    switch (stage_) {
    case Stage::Room: BuildRoom(scene); return true;
    case Stage::Match: return BuildMatch(scene);
    case Stage::Over: break;
    }
    return false;
}

namespace {
// A button of the duel's own: at `at` (reference units from the canvas's centre), `onClick` on a tap.
engine::Button* DuelButton(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                           const std::string& text, const engine::Color& color, engine::Vec2 at, float width,
                           std::function<void()> onClick) {
    engine::Button* b = content::ui::MakeButton(scene, parent, name, text, color, 56);
    b->Place(engine::Vec2(0.5f, 0.5f), at, engine::Vec2(width, 150));
    b->onClick.Add([onClick = std::move(onClick)] {
        onClick();
        game::PlayClick();
    });
    return b;
}
} // namespace

void OnlineFlow::BuildRoom(engine::Scene& scene) {
    engine::GameObject* root = scene.CreateGameObject("Canvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    overlay_ = root->AddComponent<OnlineOverlay>();
    overlay_->session = session_.get();
    // While the room waits: CANCEL (Escape too) and, where the app can pass a link on, SHARE.
    roomButtons_ = scene.CreateGameObject("RoomButtons", &root->transform());
    roomButtons_->AddComponent<engine::Widget>()->Stretch();
    const bool share = static_cast<bool>(hooks_.share);
    DuelButton(scene, roomButtons_->transform(), "Cancel", "CANCEL", content::ui::palette::kGrey,
               engine::Vec2(share ? -300.0f : 0.0f, 330), 480, [this] { LeaveNow(); });
    if (share)
        DuelButton(scene, roomButtons_->transform(), "Share", hooks_.shareLabel, content::ui::palette::kBlue,
                   engine::Vec2(300, 330), 480, [this] {
                       if (!session_->room()) return;
                       overlay_->note = hooks_.share(roomCode());
                       overlay_->noteUntil = overlay_->scene().time().unscaledTime + kNoteSeconds;
                   });
    canvas->onBack.Add([this] {
        if (stage_ == Stage::Room && (session_->phase() != LockstepSession::Phase::Ended || hooks_.fromMenu))
            LeaveNow();
    });
    if (hooks_.fromMenu) {
        endButton_ = &DuelButton(scene, root->transform(), "DuelMenu", "MAIN MENU", content::ui::palette::kBlue,
                                engine::Vec2(0, 330), 520, [this] { LeaveNow(); })->gameObject();
        endButton_->SetActive(false);
    }
}

bool OnlineFlow::BuildMatch(engine::Scene& scene) {
    match_ = OnlineMatchOptions(options_, *session_);
    if (!BuildScene(scene, match_, false)) return false;
    played_ = true;
    builtMatch_ = session_->match();
    hooked_ = finished_ = timeUp_ = false;
    worn_.reset();
    shownFrames_ = 0;
    watcher_ = scene.CreateGameObject("MatchWatcher")->AddComponent<content::MatchWatcher>();
    overlay_ = scene.CreateGameObject("OnlineOverlay")->AddComponent<OnlineOverlay>();
    overlay_->session = session_.get();
    overlay_->inMatch = true;
    source_ = std::make_unique<game::online::SessionInputSource>(*session_);
    AllowPause(scene, false);
    // Why the match stopped short (the other side left or dropped, the games went apart) comes
    // with the way back, drawn over the game's own screens.
    if (auto* canvas = scene.FindObjectOfType<engine::Canvas>()) {
        engine::Widget* end = content::ui::Group(scene, canvas->transform(), "OnlineEnd");
        content::ui::Backdrop(scene, end->transform());
        closeButton_ = DuelButton(scene, end->transform(), "DuelMenu", hooks_.fromMenu ? "MAIN MENU" : "CLOSE",
                                  content::ui::palette::kBlue, engine::Vec2(0, 160), 520, [this] { LeaveNow(); });
        duelRematch_ = DuelButton(scene, end->transform(), "DuelRematch", "REMATCH", content::ui::palette::kOrange,
                                  engine::Vec2(300, 160), 520, [this] { session_->RequestRematch(); });
        duelRematch_->gameObject().SetActive(false);
        endButton_ = &end->gameObject();
        endButton_->SetActive(false);
    }
    // The game's end screen: its REPLAY would start a match of this side alone, so REMATCH takes
    // its place beside HOME.
    game::GameManager* gm = game::GameManager::Instance();
    if (auto* endPanel = gm ? dynamic_cast<game::EndGamePanel*>(gm->endGamePanel.get()) : nullptr) {
        if (engine::Button* replay = endPanel->replayGameButton.get()) {
            replay->gameObject().SetActive(false);
            screenRematch_ = content::ui::MakeButton(scene, *replay->transform().parent(), "Rematch", "REMATCH",
                                                     content::ui::palette::kOrange, 56);
            screenRematch_->Place(engine::Vec2(0.5f, 1), engine::Vec2(-200, -50), engine::Vec2(360, 120),
                                  engine::Vec2(0.5f, 1));
            screenRematch_->onClick.Add([this] {
                session_->RequestRematch();
                game::PlayClick();
            });
            screenRematch_->gameObject().SetActive(false);
        }
    }
    return true;
}

void OnlineFlow::ShowRematch() {
    const LockstepSession::Rematch r = session_->rematch();
    const bool offered = session_->phase() == LockstepSession::Phase::Ended &&
                         (r == LockstepSession::Rematch::Open || r == LockstepSession::Rematch::PeerAsked);
    if (screenRematch_ && screenRematch_->gameObject().activeSelf() != (offered && !timeUp_))
        screenRematch_->gameObject().SetActive(offered && !timeUp_);
    if (duelRematch_ && duelRematch_->gameObject().activeSelf() != (offered && timeUp_)) {
        duelRematch_->gameObject().SetActive(offered && timeUp_);
        // The way back moves aside for REMATCH, and back to the middle when it goes.
        if (closeButton_)
            closeButton_->Place(engine::Vec2(0.5f, 0.5f), engine::Vec2(offered && timeUp_ ? -300.0f : 0.0f, 160),
                                engine::Vec2(520, 150));
    }
}

engine::WindowLoopOptions OnlineFlow::LoopOptions() {
    engine::WindowLoopOptions loop;
    loop.pauseWhenInactive = false; // the other side plays on
    if (stage_ != Stage::Match) return loop;
    // The local stick is player 1's controls whichever seat this side has; the fighter of that
    // seat, like the other, acts on what the session hands out, so both sides run the same frames.
    loop.gameFrameReady = [this](engine::Scene& scene) {
        session_->Update();
        if (finished_ && !timeUp_) return true; // the end screen runs on its own
        if (!finished_ && session_->phase() == LockstepSession::Phase::Playing) {
            if (session_->NeedsLocalInput()) {
                game::InputController* c = ControllerOf(game::PlayerId::PLAYER_1);
                session_->SubmitLocalInput(game::online::EncodeStick(c ? c->SampleStick() : game::StickInput{}));
            }
            overlay_->waiting = !session_->ReadyToAdvance();
            return !overlay_->waiting;
        }
        if (session_->phase() != LockstepSession::Phase::Ended) return false; // the other side's end is awaited
        // Ended short of the match's end, or called off at the time limit: the match stands still
        // (no scaled time) while its screens run, so the way back takes a tap.
        scene.time().timeScale = 0;
        return true;
    };
    loop.afterGameFrame = [this](engine::Scene& s) { AfterGameFrame(s); };
    return loop;
}

void OnlineFlow::AfterGameFrame(engine::Scene& s) {
    if (finished_ || session_->phase() != LockstepSession::Phase::Playing) return;
    // Both seats read the session from the first frame their fighters stand in, as the headless
    // side does.
    if (!hooked_) {
        if (!worn_) worn_ = content::DressOnlineFighters(*session_, look_);
        for (const game::PlayerId id : {game::PlayerId::PLAYER_1, game::PlayerId::PLAYER_2})
            if (game::InputController* c = ControllerOf(id)) {
                c->SetInputSource(source_.get(), id == game::PlayerId::PLAYER_1 ? 0 : 1);
                hooked_ = true;
            }
        // The other seat is played over there: its touch stick here would steer nothing.
        if (game::InputController* other = ControllerOf(game::PlayerId::PLAYER_2))
            if (engine::Joystick* stick = other->joystick()) stick->Hide();
    }
    const uint32_t frame = session_->frame();
    session_->Advance(game::online::IsCheckpoint(frame) ? engine::PhysicsWorld::Of(s).StateHash() : 0);
    // The match ends where the headless side's does: once the end screen paid the reward, or
    // kAfterEndSeconds after the end, or at the time limit.
    const content::MatchReport& r = watcher_->report();
    game::GameManager* gm = game::GameManager::Instance();
    const bool over = r.ended ? (gm && gm->endGameRewardPaid()) || s.time().time >= r.endTime + kAfterEndSeconds
                              : s.time().time >= match_.seconds;
    if (!over) return;
    finalHash_ = engine::PhysicsWorld::Of(s).StateHash();
    session_->Finish(finalHash_);
    finished_ = true;
    // At the time limit the match is called off where it stands: no end screen of the game's,
    // the duel's own end says how it went.
    timeUp_ = !r.ended;
    overlay_->matchOver = !timeUp_;
    if (timeUp_) return;
    AllowPause(s, true);
    for (const game::PlayerId id : {game::PlayerId::PLAYER_1, game::PlayerId::PLAYER_2})
        if (game::InputController* c = ControllerOf(id))
            c->SetInputSource(nullptr, id == game::PlayerId::PLAYER_1 ? 0 : 1);
}

bool OnlineFlow::Frame(engine::Scene& scene) {
    switch (stage_) {
    case Stage::Room: return RoomFrame(scene);
    case Stage::Match: return MatchFrame(scene);
    case Stage::Over: break;
    }
    return false;
}

bool OnlineFlow::RoomFrame(engine::Scene& scene) {
    session_->Update();
    if (leaveAsked_) return false;
    if (!printedRoom_ && options_.onlineCreate && session_->room()) {
        if (hooks_.roomMade) hooks_.roomMade({{"room", roomCode()}});
        printedRoom_ = true;
    }
    if (session_->phase() == LockstepSession::Phase::Playing) {
        stage_ = Stage::Match;
        return false;
    }
    if (session_->phase() == LockstepSession::Phase::Ended) {
        const double now = scene.time().unscaledTime;
        if (!endedAt_) {
            endedAt_ = now;
            if (roomButtons_) roomButtons_->SetActive(false);
            if (endButton_) endButton_->SetActive(true);
        }
        // From the command line, why the room ended stays up a moment, then the duel is over.
        if (!hooks_.fromMenu && now >= *endedAt_ + kRoomEndSeconds) {
            stage_ = Stage::Over;
            return false;
        }
    }
    return true;
}

bool OnlineFlow::MatchFrame(engine::Scene&) {
    ++shownFrames_;
    session_->Update();
    if (leaveAsked_) return false;
    // Both asked for a rematch and it is on: the next match's scene.
    if (session_->match() != builtMatch_ && session_->phase() == LockstepSession::Phase::Playing) return false;
    ShowRematch();
    // Ended short of the match's own end (or called off at the time limit): the way back comes up.
    if (session_->phase() == LockstepSession::Phase::Ended && (!finished_ || timeUp_) && endButton_ &&
        !endButton_->activeSelf())
        endButton_->SetActive(true);
    return true;
}

void OnlineFlow::LeaveNow() {
    Close();
    leaveAsked_ = true;
}

void OnlineFlow::Close() {
    // A room that failed (no relay, a code without a room, a full room) leads back to the online
    // panel, which says why where the player left off.
    if (hooks_.fromMenu && stage_ == Stage::Room && session_->phase() == LockstepSession::Phase::Ended &&
        session_->outcome() != LockstepSession::Outcome::Left)
        game::OnlinePanel::ShowError(session_->message());
    session_->Leave(); // after a match, no rematch
    stage_ = Stage::Over;
}

bool OnlineFlow::Drain() {
    const auto now = std::chrono::steady_clock::now();
    if (!drainUntil_) drainUntil_ = now + kDrainTime;
    if (!session_->connected()) return false;
    session_->Update();
    return session_->connected() && now < *drainUntil_;
}

nlohmann::ordered_json OnlineFlow::EndLine() const {
    return {{"online", std::string(game::online::OutcomeName(session_->outcome()))},
            {"message", session_->message()},
            {"session_frames", session_->frame()},
            {"shown_frames", shownFrames_},
            {"state_hash", finished_ ? StateHashText(finalHash_) : std::string()}};
}

int OnlineFlow::status() const { return played_ && session_->outcome() == LockstepSession::Outcome::Finished ? 0 : 1; }

} // namespace app
