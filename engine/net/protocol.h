#pragma once
// The relay's wire protocol: a small set of binary messages that the relay server and its clients
// both speak. Each message is one WebSocket binary message: a type byte, then fixed little-endian
// fields (docs/relay.md has the table). Inputs are opaque: a fixed number of bytes per seat and
// frame that only the game reads. Decoding checks every size and value; encoding writes exactly
// what decoding reads back, so a decoded message re-encodes to the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::net {

// Raised when a message's layout changes; a relay refuses a client of another version.
constexpr uint16_t kProtocolVersion = 1;

// Room codes: 6 characters of 32 (5 bits each: 30 bits). Look-alikes are left out: no 0/O, no
// 1/I. L stays: with 1 and I gone it looks like nothing else.
constexpr std::string_view kRoomCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kRoomCodeLength = 6;
constexpr int kRoomCodeBits = 30;
using RoomCode = std::array<char, kRoomCodeLength>;

constexpr std::size_t kMaxInputBytes = 64;     // one seat's input for one frame
constexpr std::size_t kMaxBlobBytes = 1024;    // one opaque game message (the fighters' looks ...)
// The longest message of all (a blob: type, 2-byte length, bytes); a relay reads no more.
constexpr std::size_t kMaxMessageBytes = 1 + 2 + kMaxBlobBytes;

enum class MessageType : uint8_t {
    Hello = 1,       // both ways: the sender's protocol version
    CreateRoom = 2,  // client: a new room whose inputs are this many bytes
    JoinRoom = 3,    // client: the room with this code
    RoomCreated = 4, // relay: the new room's code; the creator has seat 0
    RoomJoined = 5,  // relay: the joiner's seat, the room's input size, whether the peer is there
    PeerJoined = 6,  // relay: the other seat is taken
    PeerLeft = 7,    // relay: the other seat left, and why
    Refused = 8,     // relay: a create or join that did not happen, and why
    Input = 9,       // relayed: one frame's input of the sender's seat
    StateHash = 10,  // relayed: the sender's state hash at a frame
    Blob = 11,       // relayed: opaque bytes for the peer
    Ping = 12,       // client: answered by the relay with a pong carrying the same stamp
    Pong = 13,       // relay
    Bye = 14,        // both ways: the sender closes the connection, and why
};

// Why a connection ends. A relay sends it in a bye before it closes; a client reads it from the
// bye it received, or gets ConnectionLost when the connection dropped without one.
enum class CloseReason : uint8_t {
    Leaving = 1,            // the client said bye
    ProtocolVersion = 2,    // hello with another protocol version
    Malformed = 3,          // a message of the wrong size, or a field out of range
    UnknownMessage = 4,     // a type byte no message has
    UnexpectedMessage = 5,  // a message not allowed now (input outside a room, a second hello ...)
    TextMessage = 6,        // a WebSocket text message: the protocol is binary
    TooLarge = 7,           // a message longer than kMaxMessageBytes
    WrongInputSize = 8,     // an input of another size than the room's
    FrameOrder = 9,         // an input or hash whose frame does not follow the sender's last
    RateLimited = 10,       // more messages or bytes per second than a game sends
    TooManyJoinAttempts = 11, // too many joins of codes that name no room
    HelloTimeout = 12,      // no hello soon after connecting
    Idle = 13,              // nothing relayed for too long (room or lobby)
    ServerFull = 14,        // the relay holds as many connections as it takes
    ServerShutdown = 15,
    SlowReader = 16,        // the client does not read what the relay sends it
    ConnectionLost = 17,    // client side only: the connection ended without a bye
};
constexpr uint8_t kLastCloseReason = static_cast<uint8_t>(CloseReason::ConnectionLost);

enum class Refusal : uint8_t {
    UnknownRoom = 1,  // no room has this code
    RoomFull = 2,     // both seats taken
    TooManyRooms = 3, // the relay holds as many rooms as its setting allows
};
constexpr uint8_t kLastRefusal = static_cast<uint8_t>(Refusal::TooManyRooms);

// A short lower-case name for logs and messages ("rate-limited").
std::string_view ReasonName(CloseReason reason);
std::string_view RefusalName(Refusal refusal);

struct Hello { uint16_t version = kProtocolVersion; };
struct CreateRoom { uint8_t inputBytes = 0; };          // 1..kMaxInputBytes
struct JoinRoom { RoomCode code{}; };
struct RoomCreated { RoomCode code{}; };
struct RoomJoined { uint8_t seat = 0; uint8_t inputBytes = 0; bool peerPresent = false; };
struct PeerJoined { uint8_t seat = 0; };
struct PeerLeft { uint8_t seat = 0; CloseReason reason = CloseReason::Leaving; };
struct Refused { Refusal reason = Refusal::UnknownRoom; };
struct Input { uint32_t frame = 0; std::vector<uint8_t> bytes; };  // 1..kMaxInputBytes bytes
struct StateHash { uint32_t frame = 0; uint64_t hash = 0; };
struct Blob { std::vector<uint8_t> bytes; };                        // 0..kMaxBlobBytes bytes
struct Ping { uint64_t stamp = 0; };
struct Pong { uint64_t stamp = 0; };
struct Bye { CloseReason reason = CloseReason::Leaving; };

using Message = std::variant<Hello, CreateRoom, JoinRoom, RoomCreated, RoomJoined, PeerJoined,
                             PeerLeft, Refused, Input, StateHash, Blob, Ping, Pong, Bye>;

std::vector<uint8_t> Encode(const Message& message);

struct Decoded {
    Message message;
    // Set when the bytes are no valid message (Malformed, UnknownMessage); message is then empty.
    bool ok = false;
    CloseReason error = CloseReason::Malformed;
};
Decoded Decode(std::span<const uint8_t> bytes);

// The type byte of a message, or 0 for an empty one (no allocation, no decoding).
inline uint8_t TypeByte(std::span<const uint8_t> bytes) { return bytes.empty() ? 0 : bytes[0]; }

// A code typed by a player: upper case, spaces and dashes dropped. False (code untouched) when it
// is not 6 characters of the alphabet after that.
bool ParseRoomCode(std::string_view typed, RoomCode& code);
bool IsRoomCode(const RoomCode& code);
inline std::string ToString(const RoomCode& code) { return std::string(code.data(), code.size()); }

// A code from 30 random bits (the low 30 bits of `bits`), and back.
RoomCode RoomCodeFromBits(uint32_t bits);
uint32_t RoomCodeBits(const RoomCode& code);  // the code must be valid (IsRoomCode)

}  // namespace engine::net
