/*
 * Plays one side of a two-player match in lockstep through a relay: the two games exchange inputs
 * and hashes rather than state, and a frame is played once both seats' inputs for it are stored.
 * Update polls the link, passes messages to HandleRelay and, for blobs, HandlePeer, then runs the
 * timers. Between updates the caller uses SubmitLocalInput while NeedsLocalInput holds, simulates
 * with InputAt while ReadyToAdvance holds, reports each frame through Advance and closes with
 * Finish. inputs_ holds each seat's inputs back to back from frame 0, so its size names the next
 * frame wanted.
 */
#include "game/online/lockstep_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>
#include <type_traits>

namespace game::online {

using namespace engine::net;

namespace {
constexpr std::size_t kRoundTripSamples = 10;
constexpr Millis kLinger = 2'000;           // for the relay to take the goodbye
constexpr std::size_t kUncheckedHashes = 10; // local hashes kept waiting for the peer's
constexpr int kInitialDelay = 4;             // frames, until the first round trips are in

// One draw of the device gives 32 bits, so two are joined into the 64 that tokens and seeds need.
uint64_t RandomBits() {
    std::random_device device;  // the system's random source
    return uint64_t{device()} << 32 | device();
}

std::string RefusalText(Refusal refusal) {
    switch (refusal) {
        case Refusal::UnknownRoom: return "no room has this code";
        case Refusal::RoomFull: return "the room is full";
        case Refusal::TooManyRooms: return "the relay holds as many rooms as it can: try again later";
    }
    return "refused";
}
}  // namespace

// What belongs to a single connection. OpenLink makes a new Link for each attempt, so its timers
// and flags start afresh while the match state stays in the session.
struct LockstepSession::Link {
    std::unique_ptr<Transport> transport;
    bool sentResume = false;
    std::optional<Millis> closingSince;  // a goodbye was sent
    Millis lastHeard = 0, lastPing = 0;
    // Lets Update restart lastHeard once, when the transport opens, so that time spent connecting
    // does not count as silence.
    bool opened = false;
};

std::string_view PhaseName(LockstepSession::Phase phase) {
    using P = LockstepSession::Phase;
    // There is no default case, so a compiler can warn when a new enumerator lacks a name; the
    // text after the switch serves only values outside the enumeration.
    switch (phase) {
        case P::Connecting: return "connecting";
        case P::Waiting: return "waiting";
        case P::Starting: return "starting";
        case P::Playing: return "playing";
        case P::Finishing: return "finishing";
        case P::Ended: return "ended";
    }
    return "?";
}

std::string_view OutcomeName(LockstepSession::Outcome outcome) {
    using O = LockstepSession::Outcome;
    switch (outcome) {
        case O::None: return "none";
        case O::Finished: return "finished";
        case O::Desync: return "desync";
        case O::OpponentForfeit: return "opponent-forfeit";
        case O::OpponentLeft: return "opponent-left";
        case O::ConnectionLost: return "connection-lost";
        case O::Refused: return "refused";
        case O::Failed: return "failed";
        case O::Left: return "left";
    }
    return "?";
}

std::string_view RematchName(LockstepSession::Rematch rematch) {
    using R = LockstepSession::Rematch;
    switch (rematch) {
        case R::None: return "none";
        case R::Open: return "open";
        case R::Asked: return "asked";
        case R::PeerAsked: return "peer-asked";
        case R::Gone: return "gone";
    }
    return "?";
}

std::unique_ptr<LockstepSession> LockstepSession::Create(SessionSettings settings) {
    return std::unique_ptr<LockstepSession>(new LockstepSession(std::move(settings), std::nullopt));
}

std::unique_ptr<LockstepSession> LockstepSession::Join(SessionSettings settings, const RoomCode& code) {
    if (!IsRoomCode(code)) throw std::invalid_argument("not a room code");
    return std::unique_ptr<LockstepSession>(new LockstepSession(std::move(settings), code));
}

// A missing room code is what makes this side the creator. The settings are checked before
// OpenLink, so bad ones throw without a connection having been made.
LockstepSession::LockstepSession(SessionSettings settings, std::optional<RoomCode> join)
    : settings_(std::move(settings)), room_(join), creator_(!join) {
    if (settings_.inputBytes < 1 || settings_.inputBytes > kMaxInputBytes) {
        throw std::invalid_argument("input size out of range");
    }
    if (settings_.setup.size() > kMaxSetupBytes) throw std::invalid_argument("setup too large");
    if (settings_.minDelay < 0 || settings_.minDelay > settings_.maxDelay || settings_.maxDelay > kMaxInputDelay) {
        throw std::invalid_argument("input delay range out of order");
    }
    // The steady clock never goes back, which the timers depend on: they subtract earlier readings
    // from Now(). A clock given in the settings must keep to that and count milliseconds.
    if (!settings_.clock) {
        settings_.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
    if (!settings_.connect) settings_.connect = [](std::string_view url) { return Connect(url); };
    token_ = RandomBits();
    // The creator decides seed and delay for both sides; the joiner gets them from the creator's
    // setup message.
    if (creator_) {
        seed_ = settings_.seed ? *settings_.seed : RandomBits();
        // delays_ is a schedule of pairs, first frame and delay from there on, in rising order of
        // frames. It needs an entry for frame 0.
        delays_ = {{0, std::clamp(kInitialDelay, settings_.minDelay, settings_.maxDelay)}};
    }
    message_ = "connecting to the relay";
    OpenLink();
}

LockstepSession::~LockstepSession() {
    // Without Leave first, the relay sees a connection close: to the peer, a drop.
    if (link_) link_->transport->Close();
}

// The hello goes first, then the request for a seat. A creator whose room already exists has room_
// set too, so after a drop it joins its own room again with seatToken_ instead of making a second
// one.
void LockstepSession::OpenLink() {
    link_ = std::make_unique<Link>();
    link_->lastHeard = link_->lastPing = Now();
    link_->transport = settings_.connect(settings_.relayUrl);
    link_->transport->Send(Encode(Hello{}));
    if (room_) {
        link_->transport->Send(Encode(JoinRoom{*room_, seatToken_}));
    } else {
        link_->transport->Send(Encode(CreateRoom{settings_.inputBytes}));
    }
}

void LockstepSession::Update() {
    if (link_) {
        std::vector<std::vector<uint8_t>> received;
        // Handlers may reset link_ while the messages are worked through. The raw pointer is kept
        // only to compare with link_, and that comparison has to come before any use of polled,
        // which may be freed by then.
        Link* const polled = link_.get();
        polled->transport->Poll(received);
        if (!received.empty()) polled->lastHeard = Now();
        if (!polled->opened && polled->transport->state() == Transport::State::Open) {
            polled->opened = true;
            polled->lastHeard = Now();
        }
        for (const auto& bytes : received) {
            if (link_.get() != polled || polled->closingSince) break;
            const Decoded decoded = Decode(bytes);
            if (!decoded.ok) {
                Fail("the relay sent a message this game cannot read");
                break;
            }
            HandleRelay(decoded.message);
        }
        if (link_.get() == polled && polled->transport->state() == Transport::State::Closed) {
            // After the match a closed transport is the expected answer to a goodbye. Without a
            // goodbye it means that the room kept for a rematch is lost.
            if (phase_ == Phase::Ended) {
                if (!polled->closingSince) RematchGone("lost the connection to the relay");
                link_.reset();
            } else {
                OnLinkLost();
            }
        }
    }
    CheckTimers(Now());
}

void LockstepSession::HandleRelay(const Message& message) {
    std::visit([&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Hello>) {
            // The relay's version: it refuses a client of another one with a bye.
        } else if constexpr (std::is_same_v<T, RoomCreated>) {
            if (!creator_ || room_) return Fail("the relay made a room nobody asked for");
            room_ = m.code;
            seatToken_ = m.token;
            seat_ = 0;
            inputBytes_ = settings_.inputBytes;
            phase_ = Phase::Waiting;
            message_ = "room " + ToString(m.code) + ": waiting for the other player";
        } else if constexpr (std::is_same_v<T, RoomJoined>) {
            // Checked before being stored because later code uses both without asking: seat_
            // indexes inputs_, and inputBytes_ divides its sizes.
            if (m.seat > 1 || m.inputBytes < 1 || m.inputBytes > kMaxInputBytes)
                return Fail("the relay gave a seat that is no seat");
            // A token of 0 brings no new one, so the token already held stays good for the next
            // reconnect.
            if (m.token != 0) seatToken_ = m.token;
            // Still Connecting means a first join; in a later phase the same answer means that
            // this side has reconnected to a match under way.
            if (phase_ == Phase::Connecting) {
                if (!m.peerPresent) return Fail("the player who made this room has left it");
                seat_ = m.seat;
                inputBytes_ = m.inputBytes;
                OnPeerSeated();
                return;
            }
            // Back after a drop: the same seat, or someone else holds ours.
            if (m.seat != seat_ || m.inputBytes != inputBytes_) {
                return End(Outcome::ConnectionLost, "the seat was taken while the connection was down");
            }
            message_ = "reconnected: resuming";
            if (m.peerPresent) {
                link_->sentResume = true;
                // The number of peer frames stored is also the first one missing. With inputs of 2
                // bytes and 240 bytes stored, frames 0 to 119 are in and the peer is asked to send
                // from 120.
                SendBlob(ResumeMessage{token_, static_cast<uint32_t>(inputs_[1 - seat_].size() / inputBytes_)});
            }
        } else if constexpr (std::is_same_v<T, PeerJoined>) {
            if (phase_ == Phase::Waiting) return OnPeerSeated();
            if (phase_ == Phase::Playing || phase_ == Phase::Finishing) {
                // The peer is back. The side that dropped starts the resume; after a drop of
                // both, both do.
                if (ownDrop_ && !link_->sentResume) {
                    link_->sentResume = true;
                    SendBlob(ResumeMessage{token_, static_cast<uint32_t>(inputs_[1 - seat_].size() / inputBytes_)});
                }
            }
        } else if constexpr (std::is_same_v<T, PeerLeft>) {
            OnPeerGone(m.reason);
        } else if constexpr (std::is_same_v<T, Refused>) {
            if (phase_ == Phase::Connecting) return End(Outcome::Refused, RefusalText(m.reason));
            if (m.reason == Refusal::RoomFull && ownDrop_) {
                // The relay has not seen the old connection go yet: the next attempt.
                link_->transport->Close();
                // With link_ empty and ownDrop_ set, CheckTimers opens another link once
                // nextReconnect_ is reached. The reconnect window keeps running meanwhile.
                link_.reset();
                return;
            }
            End(Outcome::ConnectionLost, "the room is gone: " + RefusalText(m.reason));
        } else if constexpr (std::is_same_v<T, Input>) {
            HandleInput(m);
        } else if constexpr (std::is_same_v<T, engine::net::StateHash>) {
            // Frames travel as base_ plus the frame of the match, with base_ raised for each
            // rematch. Anything below it is a leftover, and the subtraction further down cannot
            // wrap.
            if (m.frame < base_) return;  // of an earlier match in the room
            if (phase_ != Phase::Playing && phase_ != Phase::Finishing) return Fail("a state hash before the match");
            if (peerLinked_) HandleHash(m.frame - base_, m.hash);
        } else if constexpr (std::is_same_v<T, Blob>) {
            HandlePeer(m.bytes);
        } else if constexpr (std::is_same_v<T, Pong>) {
            // Round trips are measured to the peer (probe blobs); a pong only shows the link lives.
        } else if constexpr (std::is_same_v<T, Bye>) {
            const std::string why(ReasonName(m.reason));
            if (phase_ == Phase::Playing || phase_ == Phase::Finishing) {
                message_ = "the relay closed the connection (" + why + ")";
                return;  // the transport closes next; the drop is handled then
            }
            Fail("the relay closed the connection: " + why);
        } else {
            Fail("the relay sent a message only clients send");
        }
    }, message);
}

void LockstepSession::OnPeerSeated() {
    phase_ = Phase::Starting;
    message_ = "starting the match";
    SendSetup();
}

// Both sides send a setup and neither waits for the other's first. The joiner sends 0 for seed and
// delay, which the creator ignores.
void LockstepSession::SendSetup() {
    SetupMessage setup;
    setup.token = token_;
    setup.seed = creator_ ? seed_ : 0;
    setup.delay = creator_ ? static_cast<uint8_t>(delays_.front().second) : 0;
    setup.match = static_cast<uint16_t>(match_);
    setup.look = settings_.look;
    setup.setup = settings_.setup;
    SendBlob(setup);
    sentSetup_ = true;
    // The peer's setup may arrive before or after ours goes out. Whichever of the two comes second
    // starts the match, here or in HandlePeer.
    if (haveSetup_) StartPlaying();
}

void LockstepSession::StartPlaying() {
    phase_ = Phase::Playing;
    peerLinked_ = true;
    message_.clear();
    // Makes the first probe due at once, so that round trips are in before the creator first
    // reviews the delay.
    nextProbe_ = Now();
}

// Drops the message quietly when there is no link or a goodbye was sent, so callers need not
// check. What must survive a drop has to be sent again on resume.
void LockstepSession::SendBlob(const PeerMessage& message) {
    if (link_ && !link_->closingSince) link_->transport->Send(Encode(Blob{EncodePeer(message)}));
}

// Setup, resume and rematch messages are handled ahead of the peerLinked_ test because they are
// what leads to a linked peer. The other kinds count only while peerLinked_ is set, so stragglers
// of an ended match are ignored.
void LockstepSession::HandlePeer(std::span<const uint8_t> blob) {
    if (phase_ == Phase::Connecting || phase_ == Phase::Waiting) return Fail("a message from a peer not seated");
    const auto decoded = DecodePeer(blob, inputBytes_);
    if (!decoded) return Fail("the other player's game sent a message this game cannot read");
    std::visit([&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, SetupMessage>) {
            if (haveSetup_) return Fail("the other player's game sent its setup twice");
            if (m.match != match_) return Fail("the other player's game set up another match of the room");
            if (!creator_) {
                if (m.delay > kMaxInputDelay)
                    return Fail("the other player's game asked for an input delay out of range");
                seed_ = m.seed;
                delays_ = {{0, m.delay}};
            }
            haveSetup_ = true;
            peerToken_ = m.token;
            peerSetup_ = m.setup;
            peerLook_ = m.look;
            if (sentSetup_) StartPlaying();
        } else if constexpr (std::is_same_v<T, ResumeMessage>) {
            if (phase_ != Phase::Playing && phase_ != Phase::Finishing) return Fail("a resume before the match");
            // The peer's token came with its setup and stands for that one game. Without this
            // test, anyone joining with the room code could carry on the match in its place.
            if (m.token != peerToken_) {
                // Someone with the code took the empty seat: nothing of theirs counts.
                message_ = "someone else took the other seat: waiting for the other player";
                return;
            }
            if (!link_->sentResume) {
                link_->sentResume = true;
                SendBlob(ResumeMessage{token_, static_cast<uint32_t>(inputs_[1 - seat_].size() / inputBytes_)});
            }
            // Asking for the frame right after our last is fine and yields an empty resend. With
            // 300 frames stored, 300 passes and 301 fails.
            if (m.needFrom > inputs_[seat_].size() / inputBytes_)
                return Fail("the other player's game resumed from a frame not played");
            peerLinked_ = true;
            ownDrop_ = false;
            droppedAt_.reset();
            message_.clear();
            SendLocalFrom(m.needFrom);
            if (localFinish_) SendBlob(*localFinish_);
        } else if constexpr (std::is_same_v<T, RematchMessage>) {
            if (phase_ != Phase::Ended) return Fail("the other player's game asked for a rematch during the match");
            if (m.match != match_ + 1) return Fail("the other player's game asked for a rematch of another match");
            if (rematch_ == Rematch::Open) {
                rematch_ = Rematch::PeerAsked;
                rematchMessage_ = "the other player wants a rematch";
            } else if (rematch_ == Rematch::Asked) {
                StartNextMatch();
            }
        } else if (!peerLinked_) {
            // Until a seat taken back shows its token, nothing it sends counts.
        } else if constexpr (std::is_same_v<T, DelayMessage>) {
            // Only the creator schedules delays. The frame may equal that of the last entry but
            // not precede it, since DelayAt stops at the first entry beyond the frame it looks
            // for.
            if (creator_) return Fail("the joiner's game set the input delay");
            if (m.delay > kMaxInputDelay || m.frame < delays_.back().first) {
                return Fail("the other player's game set an input delay out of range");
            }
            delays_.emplace_back(m.frame, m.delay);
        } else if constexpr (std::is_same_v<T, ProbeMessage>) {
            // The stamp goes back untouched, so the sender measures the round trip on its own
            // clock and the two clocks need not agree.
            SendBlob(EchoMessage{m.stamp});
        } else if constexpr (std::is_same_v<T, EchoMessage>) {
            const Millis took = Now() - static_cast<Millis>(m.stamp);
            if (took < 0 || took > 60'000) return;  // no probe of ours
            samples_.push_back(static_cast<double>(took));
            if (samples_.size() > kRoundTripSamples) samples_.pop_front();
            std::vector<double> sorted(samples_.begin(), samples_.end());
            std::sort(sorted.begin(), sorted.end());
            // The median, so that one stalled packet does not move the figure. Of 10 samples it
            // takes index 5, the sixth smallest.
            roundTrip_ = sorted[sorted.size() / 2];
        } else if constexpr (std::is_same_v<T, InputBatchMessage>) {
            // The phase is tested for every frame because storing one can end the session in the
            // middle of the batch.
            for (uint16_t i = 0; i < m.count && phase_ != Phase::Ended; ++i) {
                StorePeerInput(m.first + i, std::span(m.bytes).subspan(std::size_t{i} * inputBytes_, inputBytes_));
            }
        } else if constexpr (std::is_same_v<T, FinishMessage>) {
            if (peerFinish_) return Fail("the other player's game ended the match twice");
            peerFinish_ = m;
            // frame_ counts the frames played here. If the peer ended after 1800, a count of 1790
            // simply plays on and 1800 may still finish alike, but 1801 means that this side ran
            // past the end.
            if (localFinish_) CompareFinish();
            else if (frame_ > m.frames) End(Outcome::Desync, "the other player's match ended at an earlier frame");
        }
    }, *decoded);
}

void LockstepSession::HandleInput(const Input& input) {
    if (input.frame < base_) return;  // of an earlier match in the room
    if (phase_ != Phase::Playing && phase_ != Phase::Finishing) return Fail("an input before the match");
    // Inputs dropped here are not lost: they stay missing from inputs_, so the next resume message
    // asks for them.
    if (!peerLinked_) return;
    if (input.bytes.size() != inputBytes_) return Fail("an input of the wrong size");
    StorePeerInput(input.frame - base_, input.bytes);
}

// Keeps the stored inputs free of gaps, since a frame's place in the vector is its only index. A
// repeated frame is skipped and the first copy stands; a skipped frame is an error.
void LockstepSession::StorePeerInput(uint32_t frame, std::span<const uint8_t> bytes) {
    auto& peer = inputs_[1 - seat_];
    const std::size_t have = peer.size() / inputBytes_;
    if (frame < have) return;  // sent again after a drop
    if (frame > have) return Fail("the other player's inputs skipped a frame");
    // The peer simulates no frame whose input of ours it lacks, and samples at most the longest
    // delay beyond: an input further ahead is no input of a game.
    if (frame > inputs_[seat_].size() / inputBytes_ + 2 * kMaxInputDelay + 2) {
        // With 300 of our own frames stored and a kMaxInputDelay of 10, frame 322 would be the
        // last one accepted.
        return Fail("the other player's inputs ran ahead of the match");
    }
    peer.insert(peer.end(), bytes.begin(), bytes.end());
}

// The last entry starting at or before the frame wins, also among entries for the same frame. With
// {0, 4} and {120, 6}, frame 119 gives 4 and frame 120 gives 6. An empty schedule gives 0.
int LockstepSession::DelayAt(uint32_t frame) const {
    int delay = delays_.empty() ? 0 : delays_.front().second;
    for (const auto& [from, d] : delays_) {
        if (from > frame) break;
        delay = d;
    }
    return delay;
}

// Inputs must be stored up to and including frame_ plus the delay. At frame 0 with delay 4 that is
// five inputs, frames 0 to 4; after frame 0 is played, frame 5 is wanted.
bool LockstepSession::NeedsLocalInput() const {
    if (phase_ != Phase::Playing) return false;
    return inputs_[seat_].size() / inputBytes_ <= frame_ + static_cast<uint32_t>(DelayAt(frame_));
}

// The size must match even when no input is needed, else this throws. A call made when none is
// needed changes nothing, so an input is never replaced once it was sent.
void LockstepSession::SubmitLocalInput(std::span<const uint8_t> input) {
    if (input.size() != inputBytes_) throw std::invalid_argument("local input of the wrong size");
    if (!NeedsLocalInput()) return;
    auto& local = inputs_[seat_];
    const auto first = static_cast<uint32_t>(local.size() / inputBytes_);
    const uint32_t target = frame_ + static_cast<uint32_t>(DelayAt(frame_));
    // One sample may fill several frames. If the delay rises from 4 to 6 at frame 120, frames up
    // to 123 are stored and 124 to 126 all get this input. After a fall from 6 to 4, none is taken
    // until frame 122.
    for (uint32_t f = first; f <= target; ++f) {
        local.insert(local.end(), input.begin(), input.end());
        // While the peer is away the input is only stored; SendLocalFrom delivers it after the
        // resume.
        if (peerLinked_ && link_) link_->transport->Send(Encode(Input{base_ + f, {input.begin(), input.end()}}));
    }
}

// Sends the stored local inputs from `first` on, in batches. With 250 stored and room for 100 in a
// batch, starting at 0 gives 100, 100 and 50. Nothing is sent when `first` is already the count.
void LockstepSession::SendLocalFrom(uint32_t first) {
    const auto& local = inputs_[seat_];
    const auto have = static_cast<uint32_t>(local.size() / inputBytes_);
    const std::size_t capacity = BatchCapacity(inputBytes_);
    while (first < have) {
        const auto count = static_cast<uint16_t>(std::min<std::size_t>(capacity, have - first));
        // Batches number frames within the match, without base_, unlike single inputs. HandlePeer
        // stores them as they come, so both ends have to keep to this.
        InputBatchMessage batch{first, count, {}};
        const auto begin = local.begin() + static_cast<std::ptrdiff_t>(std::size_t{first} * inputBytes_);
        batch.bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(std::size_t{count} * inputBytes_));
        SendBlob(batch);
        first += count;
    }
}

bool LockstepSession::ReadyToAdvance() const {
    if (phase_ != Phase::Playing) return false;
    return inputs_[0].size() / inputBytes_ > frame_ && inputs_[1].size() / inputBytes_ > frame_;
}

// Gives an empty span for a seat other than 0 or 1, before the input size is known, or for a frame
// not stored yet. The span points into inputs_, so it must not be kept past the next input stored
// for that seat or the start of another match.
std::span<const uint8_t> LockstepSession::InputAt(int seat, uint32_t frame) const {
    if (seat < 0 || seat > 1 || inputBytes_ == 0) return {};
    const auto& bytes = inputs_[seat];
    if (bytes.size() / inputBytes_ <= frame) return {};
    return std::span(bytes).subspan(std::size_t{frame} * inputBytes_, inputBytes_);
}

// To be called once per frame, after simulating frame_ with both inputs, with the hash of the
// state that results. Both sides must hash at the same moment or equal games will look different.
void LockstepSession::Advance(uint64_t stateHash) {
    if (!ReadyToAdvance()) throw std::logic_error("advanced a frame whose inputs are not in");
    const uint32_t done = frame_++;
    if (IsCheckpoint(done)) {
        localHashes_[done] = stateHash;
        if (peerLinked_ && link_) link_->transport->Send(Encode(engine::net::StateHash{base_ + done, stateHash}));
        Compare(done);
        // A hash lost with a drop is never compared: keep the waiting ones few.
        while (localHashes_.size() > kUncheckedHashes) localHashes_.erase(localHashes_.begin());
    }
    // The phase is asked again because Compare may just have ended the match.
    if (phase_ == Phase::Playing && peerFinish_ && frame_ > peerFinish_->frames) {
        return End(Outcome::Desync, "the other player's match ended at an earlier frame");
    }
    if (creator_ && frame_ >= nextDelayReview_) {
        nextDelayReview_ = frame_ + kCheckpointFrames;
        ConsiderDelay();
    }
}

void LockstepSession::HandleHash(uint32_t frame, uint64_t hash) {
    if (!IsCheckpoint(frame)) return Fail("the other player's game hashed a frame that is no checkpoint");
    // A hash may come before this side has played its frame, and then waits in peerHashes_. The
    // limit keeps that lead within what the input delays allow.
    if (frame > frame_ + 2 * kMaxInputDelay + 2) return Fail("the other player's hash ran ahead of the match");
    peerHashes_[frame] = hash;
    while (peerHashes_.size() > kUncheckedHashes) peerHashes_.erase(peerHashes_.begin());
    Compare(frame);
}

// Called when either hash of a frame arrives and does nothing until both are there, so the order
// of arrival does not matter. A compared pair is removed.
void LockstepSession::Compare(uint32_t frame) {
    const auto local = localHashes_.find(frame);
    const auto peer = peerHashes_.find(frame);
    if (local == localHashes_.end() || peer == peerHashes_.end()) return;
    // Taken before the erasures, which invalidate both iterators.
    const bool same = local->second == peer->second;
    localHashes_.erase(local);
    peerHashes_.erase(peer);
    if (!same) {
        End(Outcome::Desync, "the two games went apart (state differs at frame " + std::to_string(frame) +
                                 "): the match is stopped");
    }
}

// Run by the creator at each review: derives a delay from the recent round trips and schedules a
// change for both sides. Without samples the delay stays as it is.
void LockstepSession::ConsiderDelay() {
    if (samples_.empty()) return;
    std::vector<double> sorted(samples_.begin(), samples_.end());
    std::sort(sorted.begin(), sorted.end());
    // The round trip of a clear link: a low one of the recent ones. Above it, the median shows how
    // much they spread.
    const double clear = sorted[sorted.size() / 5];
    const double median = sorted[sorted.size() / 2];
    // An input must cross one way (half the round trip) within the delay's frames, plus one frame
    // for where in its frame it was sent, plus one more when the round trips spread by more than
    // a frame. A stall (a lost segment on TCP waits for its resend) is not covered: a delay that
    // long would hold every input of the match back for the sake of a few.
    int wanted = static_cast<int>(std::ceil(clear / 2 / settings_.frameMillis)) + 1;
    // With frames of 16 ms and a clear round trip of 80 ms, one way takes 2.5 frames, rounded up
    // to 3, plus 1 makes 4. A median of 100 ms lies 20 above the clear one, more than a frame, so
    // 5 is wanted.
    if (median - clear > settings_.frameMillis) ++wanted;
    wanted = std::clamp(wanted, settings_.minDelay, settings_.maxDelay);
    const int current = DelayAt(frame_);
    // A higher delay skips the vote, as the count is only raised when wanted is lower, and so
    // takes effect at the first review. A review that agrees with the current delay clears the
    // vote.
    if (wanted < current && ++lowerVotes_ < 2) return;  // lowered only when it holds for two reviews
    if (wanted == current) {
        lowerVotes_ = 0;
        return;
    }
    lowerVotes_ = 0;
    // From a frame neither side has sampled yet (each samples at most the longest delay ahead).
    const uint32_t from = std::max(frame_ + 2 * static_cast<uint32_t>(std::max(current, wanted)) + 2,
                                   delays_.back().first);
    // At frame 600, going from 4 to 6, the change starts at 600 + 12 + 2 = 614. Taking at least
    // the last entry's frame keeps the schedule in order, which the peer checks.
    delays_.emplace_back(from, wanted);
    SendBlob(DelayMessage{from, static_cast<uint8_t>(wanted)});
}

// To be called after the last Advance, so that frame_ is the number of frames played. Further
// calls do nothing, as the phase is no longer Playing.
void LockstepSession::Finish(uint64_t stateHash) {
    if (phase_ != Phase::Playing) return;
    localFinish_ = FinishMessage{frame_, stateHash};
    phase_ = Phase::Finishing;
    finishedAt_ = Now();
    if (peerLinked_) SendBlob(*localFinish_);
    if (peerFinish_) CompareFinish();
    else message_ = "match over: waiting for the other side's end state";
}

// Needs both end states, so callers check for them first. The frame counts and the hashes must
// both agree.
void LockstepSession::CompareFinish() {
    if (peerFinish_->frames != localFinish_->frames || peerFinish_->hash != localFinish_->hash) {
        return End(Outcome::Desync, "the two games ended apart (frames " + std::to_string(localFinish_->frames) +
                                        " and " + std::to_string(peerFinish_->frames) + ", or states differ)");
    }
    // Alike on both sides: the room stays for a rematch when this side offers one. A match
    // whose end was never confirmed offers none.
    if (settings_.rematch && link_ && !link_->closingSince) rematch_ = Rematch::Open;
    // rematch_ has to be set before this call: End says goodbye, which gives up the room, unless
    // it finds Open.
    End(Outcome::Finished, "match over: both sides ended with the same state");
}

void LockstepSession::RequestRematch() {
    if (phase_ != Phase::Ended) return;
    if (rematch_ != Rematch::Open && rematch_ != Rematch::PeerAsked) return;
    // Must go out before StartNextMatch sends our setup. The peer starts its own next match on
    // this request, which clears haveSetup_; a setup arriving earlier would count as a second one
    // for the old match.
    SendBlob(RematchMessage{static_cast<uint16_t>(match_ + 1)});
    if (rematch_ == Rematch::PeerAsked) return StartNextMatch();
    rematch_ = Rematch::Asked;
    rematchMessage_ = "waiting for the other player";
}

// Reached only after CompareFinish found both ends alike, so localFinish_ is set and both sides
// add the same frame count to base_. After 1800 frames, and with a kMaxInputDelay of 10, base_
// would grow by 1811.
void LockstepSession::StartNextMatch() {
    // The last match sent no input beyond its last frame plus the longest delay, and no hash
    // beyond its last frame: the next one's frames on the relay begin above both, so every
    // connection's frames keep rising.
    base_ += localFinish_->frames + static_cast<uint32_t>(kMaxInputDelay) + 1;
    // Read before frame_ and delays_ are reset, so that the next match opens with the delay the
    // last one had settled on. samples_ is not cleared either.
    const int delay = DelayAt(frame_);
    ++match_;
    phase_ = Phase::Starting;
    outcome_ = Outcome::None;
    rematch_ = Rematch::None;
    rematchMessage_.clear();
    message_ = "starting the next match";
    for (auto& seatInputs : inputs_) seatInputs.clear();
    frame_ = 0;
    // The joiner's schedule stays empty until the creator's setup fills it; the phase is Starting
    // until then, so no input is sampled from it.
    delays_.clear();
    if (creator_) {
        // A fixed seed gives a fixed series of matches; otherwise each is drawn anew.
        seed_ = settings_.seed ? *settings_.seed + static_cast<uint64_t>(match_) : RandomBits();
        delays_ = {{0, delay}};
    }
    sentSetup_ = haveSetup_ = false;
    peerSetup_.clear();
    localHashes_.clear();
    peerHashes_.clear();
    peerFinish_.reset();
    localFinish_.reset();
    nextDelayReview_ = kCheckpointFrames;
    lowerVotes_ = 0;
    ownDrop_ = false;
    link_->sentResume = false;
    SendSetup();
}

// Takes effect once per link. Setting closingSince also stops SendBlob and the handling of further
// messages, and starts the kLinger wait in CheckTimers.
void LockstepSession::SayGoodbye() {
    if (link_ && !link_->closingSince) {
        // The relay answers a goodbye by closing; what is queued before it still goes out.
        link_->transport->Send(Encode(Bye{CloseReason::Leaving}));
        link_->closingSince = Now();
    }
}

void LockstepSession::RematchGone(std::string why) {
    if (rematch_ != Rematch::Open && rematch_ != Rematch::Asked && rematch_ != Rematch::PeerAsked) return;
    rematch_ = Rematch::Gone;
    rematchMessage_ = std::move(why);
    SayGoodbye();
}

// What a departure means depends on the phase: after the match it only ends the chance of a
// rematch, in Finishing the wait for the end state goes on, and in play a goodbye wins the match
// while a drop starts the reconnect window.
void LockstepSession::OnPeerGone(CloseReason reason) {
    if (phase_ == Phase::Ended) {
        return RematchGone(reason == CloseReason::Leaving ? "the other player left"
                                                          : "the other player's connection dropped");
    }
    if (phase_ == Phase::Finishing) return;
    if (phase_ != Phase::Playing) return Fail("the other player left before the match began");
    // Gone after its last frame: this side plays up to it with the inputs it has.
    if (peerFinish_) return;
    if (reason == CloseReason::Leaving) return End(Outcome::OpponentLeft, "the other player left: you win");
    peerLinked_ = false;
    // The first drop's time is kept, so dropping again before a resume does not lengthen the
    // window.
    if (!droppedAt_) droppedAt_ = Now();
    message_ = "the other player's connection dropped: waiting for them";
}

void LockstepSession::OnLinkLost(std::string why) {
    // The reason lives in the transport, so it is read before the link is destroyed.
    if (why.empty()) why = link_->transport->closeReason();
    link_.reset();
    peerLinked_ = false;
    if (phase_ != Phase::Playing && phase_ != Phase::Finishing) {
        return End(Outcome::ConnectionLost, "lost the connection to the relay: " + why);
    }
    if (phase_ == Phase::Finishing && peerFinish_) return CompareFinish();
    if (!droppedAt_) droppedAt_ = Now();
    ownDrop_ = true;
    nextReconnect_ = Now();
    message_ = "connection lost (" + why + "): reconnecting";
}

LockstepSession::Pause LockstepSession::pause() const {
    Pause p;
    if (!droppedAt_ || (phase_ != Phase::Playing && phase_ != Phase::Finishing)) return p;
    p.paused = true;
    p.ownConnection = ownDrop_;
    // With a window of 30,000 ms and a drop 12,500 ms ago this gives 17.5; past the deadline it
    // stays at 0.
    p.secondsLeft =
        static_cast<double>(std::max<Millis>(0, settings_.reconnectWindow - (Now() - *droppedAt_))) / 1000.0;
    return p;
}

void LockstepSession::CheckTimers(Millis now) {
    if (phase_ == Phase::Ended) {
        if (link_ && !link_->closingSince && rematch_ != Rematch::None && rematch_ != Rematch::Gone) {
            // The room is kept for a rematch: the link must stay alive and be seen to.
            if (now - link_->lastHeard >= settings_.silenceLimit) {
                link_->transport->Close();
                link_.reset();
                rematch_ = Rematch::Gone;
                rematchMessage_ =
                    "nothing heard from the relay for " + std::to_string(settings_.silenceLimit / 1000) + " s";
            } else if (now - link_->lastPing >= settings_.relayPingInterval) {
                link_->lastPing = now;
                link_->transport->Send(Encode(Ping{static_cast<uint64_t>(now)}));
            }
            return;
        }
        // With no rematch to wait for, the link is closed here at once if no goodbye was sent,
        // otherwise only when the relay has not closed it within kLinger.
        if (link_ && (!link_->closingSince || now - *link_->closingSince >= kLinger)) {
            link_->transport->Close();
            link_.reset();
        }
        return;
    }
    if (phase_ == Phase::Finishing && now - finishedAt_ >= settings_.finishWait) {
        return End(Outcome::Finished, "match over (the other side's end state did not arrive to compare)");
    }
    // The same deadline decides against whoever dropped: this side loses if its own link went,
    // also when both went, and wins if only the peer's did.
    if (droppedAt_ && now - *droppedAt_ >= settings_.reconnectWindow) {
        if (ownDrop_) return End(Outcome::ConnectionLost, "the connection did not come back: the match is lost");
        return End(Outcome::OpponentForfeit, "the other player did not come back: you win by forfeit");
    }
    if (link_ && !link_->closingSince && (phase_ == Phase::Playing || phase_ == Phase::Finishing) &&
        link_->transport->state() == Transport::State::Open) {
        // Any message resets lastHeard. On a quiet link that is the answer to the ping below, so
        // relayPingInterval has to be shorter than silenceLimit.
        if (now - link_->lastHeard >= settings_.silenceLimit) {
            link_->transport->Close();
            return OnLinkLost("nothing heard from the relay for " + std::to_string(settings_.silenceLimit / 1000) +
                              " s");
        }
        if (now - link_->lastPing >= settings_.relayPingInterval) {
            link_->lastPing = now;
            link_->transport->Send(Encode(Ping{static_cast<uint64_t>(now)}));
        }
    }
    // An attempt in progress keeps link_ set, so there is never more than one connection at a
    // time.
    if (ownDrop_ && !link_ && now >= nextReconnect_) {
        nextReconnect_ = now + settings_.reconnectInterval;
        OpenLink();
    }
    if ((phase_ == Phase::Playing) && peerLinked_ && now >= nextProbe_) {
        nextProbe_ = now + settings_.probeInterval;
        SendBlob(ProbeMessage{static_cast<uint64_t>(now)});
    }
}

void LockstepSession::Leave() {
    if (phase_ != Phase::Ended) return End(Outcome::Left, "you left the match");
    // After a match: no rematch, the room is left as it is (the match's outcome stands).
    if (rematch_ != Rematch::None && rematch_ != Rematch::Gone) rematch_ = Rematch::None;
    SayGoodbye();
}

// The first end stands: later calls return at once, so a drop that follows the goodbye cannot
// replace the outcome.
void LockstepSession::End(Outcome outcome, std::string message) {
    if (phase_ == Phase::Ended) return;
    phase_ = Phase::Ended;
    outcome_ = outcome;
    message_ = std::move(message);
    peerLinked_ = false;
    droppedAt_.reset();
    if (rematch_ != Rematch::Open) SayGoodbye();
}

}  // namespace game::online
