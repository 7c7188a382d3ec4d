/*
 * Keeps the relay's rooms and connections as a state machine that does no network work itself. The
 * caller reports events with the current time, and the answers gather in actions_ until
 * TakeActions fetches them. A connection goes from AwaitingHello to Lobby to Seated, and to
 * Closing once its end is decided; its entry stays until Closed is called, so each close must be
 * followed by that call. Seated connections and rooms refer to each other by id and code bits, and
 * LeaveRoom undoes both sides. There is no locking here, so calls must not overlap.
 */
#include "relay/relay_core.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <type_traits>

namespace relay {

using namespace engine::net;

namespace {
constexpr std::size_t kTagKeyBytes = 32;
constexpr int kCodeDraws = 64;  // a free code is found at the first draw unless the table is full
}  // namespace

void SystemRandom(std::span<uint8_t> out) {
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop goes on from where it stopped.
    // A signal only means another try; other errors throw, so a half-filled buffer is never used.
    while (filled < out.size()) {
        const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed");
        }
        filled += static_cast<std::size_t>(n);
    }
}

Relay::Relay(RelaySettings settings, RandomSource random, LogSink log)
    : settings_(settings), random_(std::move(random)), log_(std::move(log)), tagKey_(kTagKeyBytes) {
    // The key is drawn afresh for each Relay, so the tags in the log cannot be matched across
    // restarts.
    random_(tagKey_);
}

// Stands in for the code in the log: lines about one room can be matched without giving away the
// code that lets a player in. The hash is keyed because a plain one could be undone by hashing
// every possible code.
std::string Relay::RoomTag(const RoomCode& code) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), tagKey_.data(), static_cast<int>(tagKey_.size()),
         reinterpret_cast<const unsigned char*>(code.data()), code.size(), digest, &length);
    // Eight hex digits and the terminator: digest bytes 0a ff 00 1c give "0aff001c".
    char tag[9];
    std::snprintf(tag, sizeof tag, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
    return tag;
}

bool Relay::HasRoom(const RoomCode& code) const {
    // The form is checked first, so only a well-formed code is turned into bits.
    return IsRoomCode(code) && rooms_.contains(RoomCodeBits(code));
}

// The swap hands over the actions in the order they arose and leaves the queue empty.
std::vector<Relay::Action> Relay::TakeActions() {
    std::vector<Action> out;
    out.swap(actions_);
    return out;
}

void Relay::Send(ConnectionId to, const Message& message) {
    actions_.push_back(Action{Action::Kind::Send, to, Encode(message), CloseReason::Leaving});
}

// The id must be unique and not 0, since 0 marks an empty seat. A refused connection gets no
// entry, so later calls with its id do nothing. Connections that are closing still count towards
// the limit.
bool Relay::Open(ConnectionId id, Millis now) {
    if (connections_.size() >= settings_.maxConnections) {
        actions_.push_back(Action{Action::Kind::Close, id, Encode(Bye{CloseReason::ServerFull}),
                                  CloseReason::ServerFull});
        Log("connection " + std::to_string(id) + " refused: server-full (" +
            std::to_string(connections_.size()) + " connections)");
        return false;
    }
    Connection c;
    c.opened = c.lastActive = now;
    // Both buckets start full, so a new connection may send a burst at once.
    c.messages = {settings_.messageBurst, now};
    c.bytes = {settings_.byteBurst, now};
    connections_.emplace(id, c);
    return true;
}

// A token bucket: time since the last call adds tokens at `rate` per second, up to `burst`. With
// 10 tokens left, a rate of 60 and 500 ms gone, it holds 40. The time is noted even on a refusal,
// or the same interval would be credited twice; a refusal takes no tokens.
bool Relay::Spend(Bucket& bucket, double amount, double rate, double burst, Millis now) {
    bucket.tokens = std::min(burst, bucket.tokens + rate * static_cast<double>(now - bucket.refilled) / 1000.0);
    bucket.refilled = now;
    if (bucket.tokens < amount) return false;
    bucket.tokens -= amount;
    return true;
}

void Relay::Receive(ConnectionId id, std::span<const uint8_t> message, Millis now) {
    auto it = connections_.find(id);
    // Messages still arriving after the close was decided are dropped.
    if (it == connections_.end() || it->second.stage == Stage::Closing) return;
    Connection& c = it->second;
    // Charged before decoding, so malformed messages cost as much as good ones. A message larger
    // than byteBurst can never pass, however long the sender waits.
    if (!Spend(c.messages, 1, settings_.messagesPerSecond, settings_.messageBurst, now) ||
        !Spend(c.bytes, static_cast<double>(message.size()), settings_.bytesPerSecond, settings_.byteBurst, now)) {
        return CloseConnection(id, CloseReason::RateLimited, now);
    }
    const Decoded decoded = Decode(message);
    if (!decoded.ok) return CloseConnection(id, decoded.error, now);
    // The raw bytes go along so that a message for the peer is passed on unchanged, without
    // encoding it again.
    Handle(id, c, decoded.message, message, now);
}

void Relay::Handle(ConnectionId id, Connection& c, const Message& message, std::span<const uint8_t> raw,
                   Millis now) {
    // Each branch checks the stage before acting, except Bye, which is welcome at any stage.
    // CloseConnection keeps the entry in the table, so `c` stays valid after it.
    std::visit([&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Bye>) {
            CloseConnection(id, CloseReason::Leaving, now);
        } else if constexpr (std::is_same_v<T, Hello>) {
            // A second Hello is an error too, as the first one moved the stage on.
            if (c.stage != Stage::AwaitingHello) return CloseConnection(id, CloseReason::UnexpectedMessage, now);
            if (m.version != kProtocolVersion) return CloseConnection(id, CloseReason::ProtocolVersion, now);
            c.stage = Stage::Lobby;
            c.lastActive = now;
            Send(id, Hello{kProtocolVersion});
        } else if constexpr (std::is_same_v<T, Ping>) {
            if (c.stage == Stage::AwaitingHello) return CloseConnection(id, CloseReason::UnexpectedMessage, now);
            // lastActive is left alone, so pings do not save a connection from the lobby's idle
            // limit.
            Send(id, Pong{m.stamp});
        } else if constexpr (std::is_same_v<T, engine::net::CreateRoom>) {
            if (c.stage != Stage::Lobby) return CloseConnection(id, CloseReason::UnexpectedMessage, now);
            CreateRoom(id, c, m.inputBytes, now);
        } else if constexpr (std::is_same_v<T, engine::net::JoinRoom>) {
            if (c.stage != Stage::Lobby) return CloseConnection(id, CloseReason::UnexpectedMessage, now);
            JoinRoom(id, c, m.code, now);
        } else if constexpr (std::is_same_v<T, Input>) {
            if (c.stage != Stage::Seated) return CloseConnection(id, CloseReason::UnexpectedMessage, now);
            // A seated connection's room is in the table, which is what `at` relies on.
            if (m.bytes.size() != rooms_.at(c.room).inputBytes) {
                return CloseConnection(id, CloseReason::WrongInputSize, now);
            }
            // The first input may have any frame, 0 included; after that frames must rise, though
            // gaps are allowed. After frame 5, another 5 closes the connection and 8 passes.
            if (c.sentInput && m.frame <= c.lastInputFrame) return CloseConnection(id, CloseReason::FrameOrder, now);
            c.sentInput = true;
            c.lastInputFrame = m.frame;
            ToPeer(c, raw, now);
        } else if constexpr (std::is_same_v<T, StateHash>) {
            if (c.stage != Stage::Seated) return CloseConnection(id, CloseReason::UnexpectedMessage, now);
            // Hashes have their own counter, so a hash may name a frame older than the last input.
            if (c.sentHash && m.frame <= c.lastHashFrame) return CloseConnection(id, CloseReason::FrameOrder, now);
            c.sentHash = true;
            c.lastHashFrame = m.frame;
            ToPeer(c, raw, now);
        } else if constexpr (std::is_same_v<T, Blob>) {
            if (c.stage != Stage::Seated) return CloseConnection(id, CloseReason::UnexpectedMessage, now);
            ToPeer(c, raw, now);
        } else {
            // RoomCreated, RoomJoined, PeerJoined, PeerLeft, Refused, Pong: only the relay sends them.
            CloseConnection(id, CloseReason::UnexpectedMessage, now);
        }
    }, message);
}

void Relay::CreateRoom(ConnectionId id, Connection& c, uint8_t inputBytes, Millis now) {
    // Asking counts as lobby activity even when the request is refused.
    c.lastActive = now;
    if (rooms_.size() >= settings_.maxRooms) {
        Send(id, Refused{Refusal::TooManyRooms});
        Log("create refused: too-many-rooms (" + std::to_string(rooms_.size()) + " rooms)");
        return;
    }
    uint32_t bits = 0;
    bool found = false;
    for (int draw = 0; draw < kCodeDraws && !found; ++draw) {
        uint8_t raw[4];
        random_(raw);
        // Four random bytes, lowest first, cut to the width of a room code. The resulting number
        // is also the room's key in the table.
        bits = (uint32_t{raw[0]} | uint32_t{raw[1]} << 8 | uint32_t{raw[2]} << 16 | uint32_t{raw[3]} << 24) &
               ((1u << kRoomCodeBits) - 1);
        found = !rooms_.contains(bits);
    }
    if (!found) {  // only with a random source that repeats itself
        Send(id, Refused{Refusal::TooManyRooms});
        Log("create refused: no free code found");
        return;
    }
    Room room;
    room.code = RoomCodeFromBits(bits);
    room.tag = RoomTag(room.code);
    room.inputBytes = inputBytes;
    room.seats[0] = id;
    room.lastRelayed = now;
    c.stage = Stage::Seated;
    c.room = bits;
    c.seat = 0;
    Send(id, RoomCreated{room.code});
    // The new room is not in the table yet, hence the added one in the count.
    Log("room " + room.tag + " created: seat 0, " + std::to_string(inputBytes) + "-byte inputs (" +
        std::to_string(rooms_.size() + 1) + " rooms)");
    // Last, because the move empties `room`, whose code and tag the lines above still need.
    rooms_.emplace(bits, std::move(room));
}

void Relay::JoinRoom(ConnectionId id, Connection& c, const RoomCode& code, Millis now) {
    c.lastActive = now;
    auto it = rooms_.find(RoomCodeBits(code));
    if (it == rooms_.end()) {
        // The code is not logged, not even its tag: a wrong guess says nothing worth keeping.
        if (++c.failedJoins >= settings_.maxFailedJoins) {
            return CloseConnection(id, CloseReason::TooManyJoinAttempts, now);
        }
        Send(id, Refused{Refusal::UnknownRoom});
        return;
    }
    Room& room = it->second;
    // The lowest free seat is taken, so a joiner gets seat 0 when the room's creator has left and
    // the other player stayed.
    const int seat = room.seats[0] == 0 ? 0 : room.seats[1] == 0 ? 1 : -1;
    if (seat < 0) {
        Send(id, Refused{Refusal::RoomFull});
        Log("room " + room.tag + " join refused: room-full");
        return;
    }
    const ConnectionId peer = room.seats[1 - seat];
    room.seats[seat] = id;
    room.lastRelayed = now;
    c.stage = Stage::Seated;
    c.room = it->first;
    c.seat = static_cast<uint8_t>(seat);
    // The joiner learns its seat, the input size it must keep to and whether somebody is already
    // there; the peer hears of it only if present.
    Send(id, RoomJoined{c.seat, room.inputBytes, peer != 0});
    if (peer != 0) Send(peer, PeerJoined{c.seat});
    Log("room " + room.tag + " joined: seat " + std::to_string(seat));
}

void Relay::ToPeer(const Connection& c, std::span<const uint8_t> message, Millis now) {
    Room& room = rooms_.at(c.room);
    // Counts even when nobody receives the message, so a lone player who keeps sending keeps the
    // room from going idle.
    room.lastRelayed = now;
    // With the other seat empty the message goes nowhere: the relay keeps no history.
    const ConnectionId peer = room.seats[1 - c.seat];
    if (peer != 0) {
        // The bytes are copied, because the action outlives the caller's buffer.
        actions_.push_back(Action{Action::Kind::Send, peer, {message.begin(), message.end()}, CloseReason::Leaving});
    }
}

// Frees the seat and tells the peer why. A room with a peer left stays open under the same code,
// so the seat can be taken again; with both seats empty it is erased.
void Relay::LeaveRoom(ConnectionId id, Connection& c, CloseReason why, Millis now) {
    if (c.stage != Stage::Seated) return;
    auto it = rooms_.find(c.room);
    c.stage = Stage::Lobby;
    if (it == rooms_.end()) return;
    Room& room = it->second;
    room.seats[c.seat] = 0;
    const ConnectionId peer = room.seats[1 - c.seat];
    Log("room " + room.tag + " left: seat " + std::to_string(c.seat) + ", " + std::string(ReasonName(why)));
    if (peer != 0) {
        Send(peer, PeerLeft{c.seat, why});
        return;
    }
    // Logged before the erase, since `room` refers to the entry; the count already leaves this
    // room out.
    Log("room " + room.tag + " closed: both seats left (" + std::to_string(rooms_.size() - 1) + " rooms)");
    rooms_.erase(it);
}

void Relay::CloseConnection(ConnectionId id, CloseReason why, Millis now) {
    auto it = connections_.find(id);
    // Makes a repeated close harmless: the first reason stands and one Close action is queued.
    if (it == connections_.end() || it->second.stage == Stage::Closing) return;
    // Must come before the stage changes, because LeaveRoom acts only on a seated connection.
    LeaveRoom(id, it->second, why, now);
    it->second.stage = Stage::Closing;
    actions_.push_back(Action{Action::Kind::Close, id, Encode(Bye{why}), why});
    // An ordinary goodbye is not worth a line of its own.
    if (why != CloseReason::Leaving) {
        Log("connection " + std::to_string(id) + " closed: " + std::string(ReasonName(why)));
    }
}

// Control frames draw on the same message bucket as normal messages, so they cannot be used to get
// round the limit; their bytes are not charged.
void Relay::ControlFrame(ConnectionId id, Millis now) {
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second.stage == Stage::Closing) return;
    if (!Spend(it->second.messages, 1, settings_.messagesPerSecond, settings_.messageBurst, now)) {
        CloseConnection(id, CloseReason::RateLimited, now);
    }
}

void Relay::Violation(ConnectionId id, CloseReason reason, Millis now) { CloseConnection(id, reason, now); }

// For a connection already closing, LeaveRoom does nothing and only the entry goes. One that drops
// while seated is reported to its peer as ConnectionLost.
void Relay::Closed(ConnectionId id, Millis now) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    LeaveRoom(id, it->second, CloseReason::ConnectionLost, now);
    connections_.erase(it);
}

void Relay::Tick(Millis now) {
    // Collected first, because closing the last seat erases the room and would break the loop over
    // the table.
    std::vector<uint32_t> idleRooms;
    for (const auto& [bits, room] : rooms_) {
        if (now - room.lastRelayed >= settings_.roomIdleLimit) idleRooms.push_back(bits);
    }
    for (uint32_t bits : idleRooms) {
        auto it = rooms_.find(bits);
        if (it == rooms_.end()) continue;
        Log("room " + it->second.tag + " idle for " + std::to_string(settings_.roomIdleLimit / 1000) + " s");
        // Copied, since the second close erases the room these ids come from.
        const ConnectionId seats[2] = {it->second.seats[0], it->second.seats[1]};
        for (ConnectionId seat : seats) {
            if (seat != 0) CloseConnection(seat, CloseReason::Idle, now);
        }
    }
    // Seated connections have no limit of their own here; the room's idle limit covers them. Those
    // closed just above are in Closing and match neither test.
    std::vector<std::pair<ConnectionId, CloseReason>> expired;
    for (const auto& [id, c] : connections_) {
        if (c.stage == Stage::AwaitingHello && now - c.opened >= settings_.helloTimeout) {
            expired.emplace_back(id, CloseReason::HelloTimeout);
        } else if (c.stage == Stage::Lobby && now - c.lastActive >= settings_.lobbyIdleLimit) {
            expired.emplace_back(id, CloseReason::Idle);
        }
    }
    for (const auto& [id, why] : expired) CloseConnection(id, why, now);
}

// Connections already closing are skipped by CloseConnection. The goodbyes are only queued, so the
// caller still has to take and send them.
void Relay::Shutdown(Millis now) {
    std::vector<ConnectionId> ids;
    for (const auto& [id, c] : connections_) ids.push_back(id);
    for (ConnectionId id : ids) CloseConnection(id, CloseReason::ServerShutdown, now);
}

}  // namespace relay
