#pragma once
// The relay's rules, apart from any socket: connections, rooms of two seats, what may be sent
// when, rate limits, idle rooms. The server (relay_server.h) feeds it what arrives and carries
// out the actions it returns; tests drive it directly with their own clock.
//
// The relay simulates nothing and trusts nothing: every message is decoded with its size checked,
// every connection has a budget of messages and bytes per second, and a connection that breaks a
// rule gets a bye with the reason and is closed.

#include "engine/net/protocol.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace relay {

using ConnectionId = uint64_t;
using Millis = int64_t;  // a steady clock's reading in milliseconds

struct RelaySettings {
    std::size_t maxRooms = 1000;
    // Connections held at once: both seats of every room and some in the lobby.
    std::size_t maxConnections = 2 * 1000 + 256;
    Millis roomIdleLimit = 120'000;   // a room in which nothing was relayed this long closes
    Millis lobbyIdleLimit = 120'000;  // a connection in no room this long is closed
    Millis helloTimeout = 10'000;     // from connecting to the hello
    // Token buckets per connection. A game sends 60 inputs, a hash and a few pings a second; the
    // burst covers what piles up behind a few seconds' stall of the network.
    double messagesPerSecond = 200;
    double messageBurst = 600;
    double bytesPerSecond = 16 * 1024;
    double byteBurst = 48 * 1024;
    // Joins naming no room before the connection is closed: guessing codes takes a connection
    // (a WebSocket handshake) per few guesses.
    int maxFailedJoins = 5;
};

class Relay {
public:
    struct Action {
        enum class Kind { Send, Close } kind = Kind::Send;
        ConnectionId to = 0;
        std::vector<uint8_t> bytes;  // Send: one message; Close: the bye to send before closing
        engine::net::CloseReason reason = engine::net::CloseReason::Leaving;  // Close
    };
    // Fills the span with bytes from the system's random source (the server uses getrandom).
    using RandomSource = std::function<void(std::span<uint8_t>)>;
    using LogSink = std::function<void(const std::string&)>;

    Relay(RelaySettings settings, RandomSource random, LogSink log);

    // False (and a Close action with ServerFull) when the relay holds maxConnections already.
    bool Open(ConnectionId id, Millis now);
    void Receive(ConnectionId id, std::span<const uint8_t> message, Millis now);
    // A WebSocket ping or pong from the client: answered by the transport, but it counts against
    // the connection's message budget like any message.
    void ControlFrame(ConnectionId id, Millis now);
    // A rule the transport saw broken (a text message, one too large): closed with that reason.
    void Violation(ConnectionId id, engine::net::CloseReason reason, Millis now);
    // The connection ended (after a Close action, or ended by the client without a bye: `why` is
    // ConnectionLost, and the seat waits for its token); frees its seat.
    void Closed(ConnectionId id, Millis now,
                engine::net::CloseReason why = engine::net::CloseReason::ConnectionLost);
    // Closes idle rooms and lobby connections, and connections that never said hello.
    void Tick(Millis now);
    // Closes every connection with ServerShutdown.
    void Shutdown(Millis now);

    std::vector<Action> TakeActions();

    std::size_t RoomCount() const { return rooms_.size(); }
    std::size_t ConnectionCount() const { return connections_.size(); }
    // True when a room has this code (for tests of the code space).
    bool HasRoom(const engine::net::RoomCode& code) const;
    // The short tag that stands for a room's code in the log: a keyed hash of the code, the key
    // drawn at start and never written anywhere, so the log cannot be turned back into codes (an
    // unkeyed hash of 30 bits could: by hashing every code).
    std::string RoomTag(const engine::net::RoomCode& code) const;

private:
    enum class Stage { AwaitingHello, Lobby, Seated, Closing };
    struct Bucket {
        double tokens = 0;
        Millis refilled = 0;
    };
    struct Connection {
        Stage stage = Stage::AwaitingHello;
        Millis opened = 0;
        Millis lastActive = 0;
        uint32_t room = 0;  // the room's code bits while seated
        uint8_t seat = 0;
        int failedJoins = 0;
        bool sentInput = false, sentHash = false;
        uint32_t lastInputFrame = 0, lastHashFrame = 0;
        Bucket messages, bytes;
    };
    struct Room {
        engine::net::RoomCode code{};
        std::string tag;
        uint8_t inputBytes = 0;
        ConnectionId seats[2] = {0, 0};  // 0: free
        engine::net::SeatToken tokens[2] = {0, 0};  // 0: never given
        bool bothTaken = false;  // from then on an empty seat is kept for its token
        Millis lastRelayed = 0;
    };

    // `raw` is the message as received: it is what the peer gets (a decoded message re-encodes to
    // the same bytes, so nothing unchecked passes).
    void Handle(ConnectionId id, Connection& c, const engine::net::Message& message,
                std::span<const uint8_t> raw, Millis now);
    void CreateRoom(ConnectionId id, Connection& c, uint8_t inputBytes, Millis now);
    void JoinRoom(ConnectionId id, Connection& c, const engine::net::JoinRoom& join, Millis now);
    engine::net::SeatToken DrawToken();
    void ToPeer(const Connection& c, std::span<const uint8_t> message, Millis now);
    void LeaveRoom(ConnectionId id, Connection& c, engine::net::CloseReason why, Millis now);
    void CloseConnection(ConnectionId id, engine::net::CloseReason why, Millis now);
    bool Spend(Bucket& bucket, double amount, double rate, double burst, Millis now);
    void Send(ConnectionId to, const engine::net::Message& message);
    void Log(const std::string& line) { if (log_) log_(line); }

    RelaySettings settings_;
    RandomSource random_;
    LogSink log_;
    std::vector<uint8_t> tagKey_;
    std::unordered_map<ConnectionId, Connection> connections_;
    std::unordered_map<uint32_t, Room> rooms_;
    std::vector<Action> actions_;
};

// Reads the system's random source (getrandom); throws when it fails.
void SystemRandom(std::span<uint8_t> out);

}  // namespace relay
