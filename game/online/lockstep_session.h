#pragma once
// One player's side of an online duel: a room on the relay, the two players' setups exchanged,
// then delay-based lockstep. Each side sends its input for frame f + D while it simulates frame f,
// and simulates a frame only once both seats' inputs for it are in, so both run the same frames
// from the same inputs. D (the input delay) follows the measured round trip; the creator picks it
// and announces each change for a frame ahead. Every 60 frames both sides exchange their state
// hash and the match ends on the first that differs. A dropped connection pauses the match: the
// side that dropped reconnects and resumes within the reconnect window, or the side still
// connected wins by forfeit when it runs out.
//
// After a match both sides finished alike, a session made with `rematch` keeps the room: when
// both players ask (RequestRematch), the next match starts in it with the same seats and a new
// seed from the creator. Frames on the relay keep counting across the room's matches (each match
// starts above every frame the last one could have sent), so the relay's rule that a
// connection's frames rise holds unchanged.
//
// The session knows nothing of the game: inputs are opaque bytes of a fixed size per seat and
// frame, a player's setup is opaque bytes. It never blocks: Update does the network work.

#include "engine/net/protocol.h"
#include "engine/net/transport.h"
#include "game/online/peer_messages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game::online {

using Millis = int64_t;  // a steady clock's reading in milliseconds

// Frames between two state-hash exchanges: the hash is taken after every frame f with
// (f + 1) % kCheckpointFrames == 0.
constexpr uint32_t kCheckpointFrames = 60;
// No side samples its input further ahead than this (a peer announcing more breaks the protocol).
constexpr int kMaxInputDelay = 60;
inline bool IsCheckpoint(uint32_t frame) { return (frame + 1) % kCheckpointFrames == 0; }

struct SessionSettings {
    std::string relayUrl;                // ws://host:port/
    uint8_t inputBytes = 1;              // one seat's input for one frame: 1..kMaxInputBytes
    std::vector<uint8_t> setup;          // this player's setup for the peer: at most kMaxSetupBytes
    PlayerLook look;                     // what this player's fighter wears, for the peer to show
    std::optional<uint64_t> seed;        // the creator's seed; drawn at random when empty
    int minDelay = 2;                    // frames
    int maxDelay = 15;                   // frames: a quarter of a second
    double frameMillis = 1000.0 / 60.0;  // how long a frame lasts where the match is shown
    Millis reconnectWindow = 10'000;     // a dropped side has this long to come back
    Millis reconnectInterval = 1'000;    // between two attempts to reconnect
    Millis probeInterval = 500;          // between two round-trip probes
    Millis finishWait = 5'000;           // for the peer's final state after the match ended
    // A connection from which nothing came this long (not even the answer to a ping to the relay,
    // sent every relayPingInterval) counts as dropped: a network that vanished closes nothing.
    Millis silenceLimit = 5'000;
    Millis relayPingInterval = 1'000;
    // Keep the room after a match both sides finished alike, for a rematch (RequestRematch);
    // otherwise the session says goodbye to the relay as soon as it ends.
    bool rematch = false;
    std::function<Millis()> clock;       // default: the steady clock
    // Opens a connection; default engine::net::Connect. Tests put a fault in between.
    std::function<std::unique_ptr<engine::net::Transport>(std::string_view url)> connect;
};

class LockstepSession {
public:
    enum class Phase {
        Connecting,  // to the relay, and into the room
        Waiting,     // in the room, the other seat empty (the creator shows the code)
        Starting,    // both seated, setups being exchanged
        Playing,     // lockstep (maybe paused: see pause())
        Finishing,   // the match ended here; waiting for the peer's final state
        Ended,       // see outcome() and message()
    };
    enum class Outcome {
        None,
        Finished,         // the match ran to its end on both sides with the same state
        Desync,           // the two sides' states differed: the match stopped
        OpponentForfeit,  // the other player dropped and did not come back in time: a win
        OpponentLeft,     // the other player quit: a win
        ConnectionLost,   // this side's connection is gone and did not come back
        Refused,          // the relay refused the room (no such code, full, too many rooms)
        Failed,           // the relay closed the connection, or the peer broke the protocol
        Left,             // this player left
    };
    // The rematch, once a match ended with Finished and both sides alike (settings.rematch).
    enum class Rematch {
        None,       // not offered: no match over, the match ended otherwise, or a new one began
        Open,       // either side may ask
        Asked,      // this side asked: waiting for the other
        PeerAsked,  // the other side asked: the next match starts once this side does
        Gone,       // the other player left (or the connection went): see message()
    };
    struct Pause {
        bool paused = false;
        bool ownConnection = false;  // this side's connection dropped (else the peer's)
        double secondsLeft = 0;      // until the forfeit
    };

    // A new room; room() reads its code once the relay made it.
    static std::unique_ptr<LockstepSession> Create(SessionSettings settings);
    // The room with this code.
    static std::unique_ptr<LockstepSession> Join(SessionSettings settings, const engine::net::RoomCode& code);
    ~LockstepSession();

    // Does the pending network work. Call it every shown frame, and while waiting.
    void Update();

    Phase phase() const { return phase_; }
    Outcome outcome() const { return outcome_; }
    // What a player reads about the state: why the session ended, or what it waits for.
    const std::string& message() const { return message_; }
    std::optional<engine::net::RoomCode> room() const { return room_; }
    int seat() const { return seat_; }         // 0: the creator, 1: the joiner, -1 before seated
    uint64_t seed() const { return seed_; }    // valid from Playing on
    const std::vector<uint8_t>& peerSetup() const { return peerSetup_; }
    const PlayerLook& peerLook() const { return peerLook_; } // as sent: unchecked ids
    std::size_t inputBytes() const { return inputBytes_; }
    // Which match of the room this is: 0, then one more for every rematch.
    int match() const { return match_; }
    Rematch rematch() const { return rematch_; }
    // What a player reads about the rematch (message() keeps saying how the match ended).
    const std::string& rematchMessage() const { return rematchMessage_; }
    // Asks for another match in the room (from Rematch::Open or PeerAsked; otherwise nothing).
    // When both have asked, the session is Starting the next match: frame 0, a new seed.
    void RequestRematch();

    // Lockstep, from Playing on. frame() is the next frame to simulate.
    uint32_t frame() const { return frame_; }
    int inputDelay() const { return DelayAt(frame_); }
    // True when this seat's input for the frame the delay points at is not sampled yet.
    bool NeedsLocalInput() const;
    // This seat's input, sampled now: it counts for frame() + inputDelay() (and for any frames the
    // delay's growth skipped). `input` has inputBytes() bytes.
    void SubmitLocalInput(std::span<const uint8_t> input);
    // Both seats' inputs for frame() are in.
    bool ReadyToAdvance() const;
    // A seat's input for a frame below frame() + 1 whose inputs are in (seat 0 or 1).
    std::span<const uint8_t> InputAt(int seat, uint32_t frame) const;
    // frame() was simulated; `stateHash` is the state after it (read when IsCheckpoint(frame())).
    void Advance(uint64_t stateHash);
    // The match ended after frame() frames with this state: waits for the peer's, then Ended.
    void Finish(uint64_t stateHash);
    // Leaves the room (a player quitting: the peer wins at once; after a match, no rematch). Destroying the session without
    // it reads as a drop to the peer, as a crash would.
    void Leave();

    std::optional<double> roundTripMillis() const { return roundTrip_; }
    Pause pause() const;
    // Still holding a connection (after Ended: until the relay has the goodbye, a moment).
    bool connected() const { return link_ != nullptr; }

private:
    struct Link;  // one connection to the relay

    LockstepSession(SessionSettings settings, std::optional<engine::net::RoomCode> join);
    void OpenLink();
    void HandleRelay(const engine::net::Message& message);
    void HandlePeer(std::span<const uint8_t> blob);
    void HandleInput(const engine::net::Input& input);
    void HandleHash(uint32_t frame, uint64_t hash);
    void OnPeerSeated();
    void OnPeerGone(engine::net::CloseReason reason);
    void OnLinkLost(std::string why = {});
    void SendSetup();
    void SendBlob(const PeerMessage& message);
    void SendLocalFrom(uint32_t first);
    void StartPlaying();
    void StartNextMatch();
    void SayGoodbye();
    void RematchGone(std::string why);
    void Probe(Millis now);
    void ConsiderDelay();
    void CheckTimers(Millis now);
    void Compare(uint32_t frame);
    void CompareFinish();
    void StorePeerInput(uint32_t frame, std::span<const uint8_t> bytes);
    int DelayAt(uint32_t frame) const;
    void End(Outcome outcome, std::string message);
    void Fail(std::string message) { End(Outcome::Failed, std::move(message)); }
    Millis Now() const { return settings_.clock(); }

    SessionSettings settings_;
    std::unique_ptr<Link> link_;
    Phase phase_ = Phase::Connecting;
    Outcome outcome_ = Outcome::None;
    std::string message_;

    std::optional<engine::net::RoomCode> room_;
    // The relay's token for our seat: a reconnect shows it to take the seat back.
    engine::net::SeatToken seatToken_ = 0;
    const bool creator_;
    int seat_ = -1;
    std::size_t inputBytes_ = 0;
    uint64_t seed_ = 0;
    ResumeToken token_ = 0, peerToken_ = 0;
    bool sentSetup_ = false, haveSetup_ = false;
    std::vector<uint8_t> peerSetup_;
    PlayerLook peerLook_;

    // Both seats' inputs from frame 0, inputBytes_ each, in frame order.
    std::vector<uint8_t> inputs_[2];
    uint32_t frame_ = 0;
    // (from frame, delay) in frame order; the first from frame 0.
    std::vector<std::pair<uint32_t, int>> delays_;

    // Whether inputs can go to the peer now: the peer is seated, and after a drop the resume is
    // done. Until then local inputs only pile up, and go out in a batch with the resume.
    bool peerLinked_ = false;
    bool resuming_ = false;      // this side came back and waits for the peer's resume
    std::optional<Millis> droppedAt_;  // the match is paused since then
    bool ownDrop_ = false;
    Millis nextReconnect_ = 0;

    std::map<uint32_t, uint64_t> localHashes_, peerHashes_;
    std::optional<FinishMessage> peerFinish_, localFinish_;
    Millis finishedAt_ = 0;

    Millis nextProbe_ = 0;
    std::deque<double> samples_;  // the latest round trips, oldest first
    std::optional<double> roundTrip_;
    uint32_t nextDelayReview_ = kCheckpointFrames;
    int lowerVotes_ = 0;

    // The room's matches: this one's frame 0 is frame base_ on the relay.
    int match_ = 0;
    uint32_t base_ = 0;
    Rematch rematch_ = Rematch::None;
    std::string rematchMessage_;
};

std::string_view PhaseName(LockstepSession::Phase phase);
std::string_view OutcomeName(LockstepSession::Outcome outcome);
std::string_view RematchName(LockstepSession::Rematch rematch);

}  // namespace game::online
