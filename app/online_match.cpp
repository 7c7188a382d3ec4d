/*
 * Plays online duels without a window, from opening the room to the exit status. RunOnlineMatch
 * creates or joins a session, waits until it is Playing, plays a match and repeats that for
 * rematches, then says goodbye to the relay. Within a match the session sets the pace: the
 * headless match calls back after a frame, the callback advances the session, and the next frame
 * waits until the session is ready for it. Everything runs on the calling thread, so network work
 * happens only while some loop here keeps calling Update. The setup, look and settings helpers
 * turn the command line into what the session sends and what both sides derive from it.
 */
#include "app/online_match.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/headless_match.h"
#include "content/online/online_looks.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/online/online_input.h"

namespace app {
namespace {

using game::online::LockstepSession;
using Clock = std::chrono::steady_clock;
// One sixtieth of a second, rounded up to a whole microsecond.
constexpr auto kFrame = std::chrono::microseconds(16'667);
constexpr int kOnlineWeapons = 10; // catalog ids 1..10

// Flushed at once, so that a program reading the output through a pipe gets the room's code while
// this one still waits for the other player.
void Print(const nlohmann::ordered_json& line) {
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

// Network work until the session can run its next frame, at 60 frames a second from `start`.
// False when the session ended.
bool AwaitFrame(LockstepSession& session, game::online::ScriptedStick& stick, Clock::time_point start) {
    for (;;) {
        session.Update();
        if (session.phase() != LockstepSession::Phase::Playing) return false;
        // Submitted as soon as the session wants it, even when the frame is not due yet, so the
        // input can travel during the wait.
        if (session.NeedsLocalInput()) session.SubmitLocalInput(game::online::EncodeStick(stick.Next()));
        // Counted from the start and not from the previous frame, so one late frame does not push
        // back the rest: frame 60 is due 1.00002 s after `start` however long frame 59 took. After
        // a stall, overdue frames run without pacing until the schedule is met again.
        const bool due = Clock::now() >= start + kFrame * session.frame();
        if (due && session.ReadyToAdvance()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// A player's setup for the other side: the weapon it asked for (--weapon-1), catalog id as two
// bytes, little-endian; 0 for none.
std::vector<uint8_t> OnlineSetup(const Options& o) {
    // An id outside 1 to 10 is sent as 0, which makes both sides draw the weapon from the seed.
    const int weapon = o.weapon1 >= 1 && o.weapon1 <= kOnlineWeapons ? o.weapon1 : 0;
    return {static_cast<uint8_t>(weapon), static_cast<uint8_t>(weapon >> 8)};
}

game::online::PlayerLook OnlineLook(const Options& o) {
    game::online::PlayerLook look = content::StoredLook();
    // Skin and hair override the stored look separately; one that was not given keeps its stored
    // value.
    if (o.skin1) look.skin = static_cast<int16_t>(*o.skin1);
    if (o.hair1) look.hair = static_cast<int16_t>(*o.hair1);
    return look;
}

Options OnlineMatchOptions(const Options& o, const LockstepSession& session) {
    // The weapon a seat fights with: the one its player asked for, else one drawn from the
    // match's seed. Both sides work it out alike: a random owned weapon would depend on each
    // side's record.
    const auto weaponOf = [&](const std::vector<uint8_t>& setup, int seat) {
        // The bytes may come from the other side, so a wrong length or an id out of range falls
        // through to the draw.
        if (setup.size() == 2) {
            const int asked = setup[0] | setup[1] << 8;
            if (asked >= 1 && asked <= kOnlineWeapons) return asked;
        }
        // Each seat draws from different bits of the seed. With seed 0x00030007, seat 0 gets 1 +
        // 196615 % 10 = 6 and seat 1 gets 1 + 3 % 10 = 4.
        return 1 + static_cast<int>((session.seed() >> (seat * 16)) % kOnlineWeapons);
    };
    Options match = o;
    match.mode = MatchMode::TwoPlayer;
    match.modeName = "two-player";
    match.seed = static_cast<std::uint32_t>(session.seed());
    const std::vector<uint8_t> mine = OnlineSetup(o);
    const int seat = session.seat();
    // Weapons go by seat, not by "mine" and "theirs", so both sides arrive at the same pair. The
    // other side's setup must have arrived before this is called.
    match.weapon1 = weaponOf(seat == 0 ? mine : session.peerSetup(), 0);
    match.weapon2 = weaponOf(seat == 1 ? mine : session.peerSetup(), 1);
    return match;
}

namespace {

// Plays the match `session` is Playing and prints its line. True when both sides ended it alike.
bool PlayOneMatch(const Options& o, LockstepSession& session, const game::online::PlayerLook& look) {
    const Options match = OnlineMatchOptions(o, session);
    game::online::ScriptedStick stick(session.seed(), session.seat());
    game::online::SessionInputSource source(session);
    bool hooked = false;
    std::optional<std::array<game::online::PlayerLook, 2>> worn;
    const Clock::time_point start = Clock::now();
    // The first frame also needs its inputs, so the wait comes before the match starts. If the
    // session ends here, no match is played and only the outcome is printed.
    bool playing = AwaitFrame(session, stick, start);
    std::optional<nlohmann::ordered_json> line;
    if (playing) {
        line = PlayHeadlessMatch(match, nullptr, [&](engine::Scene& scene) {
            // Both seats read the session from the first frame their fighters stand in, and wear
            // what their players chose.
            if (!hooked) {
                // Kept apart from `hooked`: the fighters may take several frames to appear, and
                // once `worn` is set they are not dressed again.
                if (!worn) worn = content::DressOnlineFighters(session, look);
                game::GameManager* gm = game::GameManager::Instance();
                for (const auto& handle : gm ? gm->players() : std::vector<engine::Handle<game::Player>>{}) {
                    game::Player* p = handle.get();
                    if (!p || !p->inputController.get()) continue;
                    const int seat = p->playerId() == game::PlayerId::PLAYER_1   ? 0
                                     : p->playerId() == game::PlayerId::PLAYER_2 ? 1
                                                                                 : -1;
                    if (seat < 0) continue;
                    p->inputController.get()->SetInputSource(&source, seat);
                    hooked = true;
                }
            }
            // Read before Advance, so that the checkpoint test and the hash belong to the frame
            // just played. Other frames pass 0 and skip the hashing.
            const uint32_t frame = session.frame();
            session.Advance(game::online::IsCheckpoint(frame) ? engine::PhysicsWorld::Of(scene).StateHash() : 0);
            return AwaitFrame(session, stick, start);
        });
    }
    if (line && session.phase() == LockstepSession::Phase::Playing) {
        // The match's line holds the hash as hexadecimal text, hence base 16. A session that has
        // already ended is not finished again.
        session.Finish(std::stoull(line->value("state_hash", std::string("0")), nullptr, 16));
    }
    // The outcome is read only once the session has Ended, so updates go on after Finish.
    while (session.phase() != LockstepSession::Phase::Ended) {
        session.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!line) line = nlohmann::ordered_json{{"mode", "two-player"}};
    (*line)["online"] = std::string(game::online::OutcomeName(session.outcome()));
    if (worn) {
        nlohmann::ordered_json looks = nlohmann::ordered_json::array();
        for (const auto& w : *worn) looks.push_back({{"skin", w.skin}, {"hair", w.hair}});
        (*line)["looks"] = looks;
    }
    if (session.outcome() != LockstepSession::Outcome::Finished) (*line)["online_message"] = session.message();
    Print(*line);
    return session.outcome() == LockstepSession::Outcome::Finished;
}

// Network work until the session is Playing or Ended. False when it ended.
bool AwaitStart(const Options& o, LockstepSession& session, bool& printedRoom) {
    while (session.phase() != LockstepSession::Phase::Playing && session.phase() != LockstepSession::Phase::Ended) {
        session.Update();
        // The flag belongs to the caller and outlives this call, so a rematch in the same room
        // does not print the code again.
        if (!printedRoom && o.onlineCreate && session.room()) {
            Print({{"room", engine::net::ToString(*session.room())}});
            printedRoom = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return session.phase() == LockstepSession::Phase::Playing;
}

} // namespace

game::online::SessionSettings OnlineSessionSettings(const Options& o, bool rematch) {
    game::online::SessionSettings settings;
    settings.relayUrl = o.online;
    settings.inputBytes = game::online::kStickInputBytes;
    settings.setup = OnlineSetup(o);
    settings.look = OnlineLook(o);
    settings.rematch = rematch;
    return settings;
}

int RunOnlineMatch(const Options& o) {
    game::online::SessionSettings settings = OnlineSessionSettings(o, o.rematches > 0);
    // Only the creator passes on a seed from the command line; a joiner's is ignored.
    if (o.onlineCreate && o.seedGiven) settings.seed = o.seed;
    std::unique_ptr<LockstepSession> session;
    if (o.onlineCreate) {
        session = LockstepSession::Create(settings);
    } else {
        engine::net::RoomCode code{};
        if (!engine::net::ParseRoomCode(o.onlineJoin, code)) {
            std::fprintf(stderr, "brawlora: %s is no room code (6 letters and digits)\n",
                         QuotedValue(o.onlineJoin).c_str());
            return 2;
        }
        session = LockstepSession::Join(settings, code);
    }
    bool printedRoom = false;
    if (!AwaitStart(o, *session, printedRoom)) {
        std::fprintf(stderr, "brawlora: online: %s\n", session->message().c_str());
        return 1;
    }
    bool alike = PlayOneMatch(o, *session, settings.look);
    // `rematches` counts the matches after the first: 2 allows up to three in all. The first match
    // that does not end alike stops the series.
    for (int more = o.rematches; alike && more > 0; --more) {
        // Another match in the room: both sides ask, the creator's new seed comes with its setup.
        session->RequestRematch();
        // AwaitStart returns at once while the phase is Ended, so the request must be settled
        // first; without this loop a rematch still being asked for would count as refused.
        while (session->phase() == LockstepSession::Phase::Ended &&
               session->rematch() == LockstepSession::Rematch::Asked) {
            session->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!AwaitStart(o, *session, printedRoom)) {
            std::fprintf(stderr, "brawlora: online: no rematch: %s\n",
                         (session->rematchMessage().empty() ? session->message() : session->rematchMessage()).c_str());
            alike = false;
            break;
        }
        alike = PlayOneMatch(o, *session, settings.look);
    }
    session->Leave();
    // Leave alone is not enough: the updates must go on until the connection closes, before the
    // session is destroyed on return.
    while (session->connected()) {  // until the relay has the goodbye
        session->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return alike ? 0 : 1;
}

} // namespace app
