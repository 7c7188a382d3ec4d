#pragma once
// What two sessions tell each other inside the relay's opaque blobs: each player's setup, the
// input delay's schedule, round-trip probes, the resume after a reconnect, inputs resent in
// batches and the match's last state. One kind byte, then fixed little-endian fields. Decoding
// checks every size and value: the peer is outside input.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace game::online {

constexpr uint8_t kPeerVersion = 3;
// A player's setup (the weapon: opaque to the session), at most this many bytes.
constexpr std::size_t kMaxSetupBytes = 512;
using ResumeToken = uint64_t;

// What a player's fighter wears: ids of the skin and hair catalogs. The session carries them as
// they came; whoever dresses a fighter checks them against its catalogs.
struct PlayerLook {
    int16_t skin = 0;
    int16_t hair = 0;
    bool operator==(const PlayerLook&) const = default;
};

struct SetupMessage {
    uint8_t version = kPeerVersion;
    ResumeToken token = 0;     // what this player shows to take its seat back after a drop
    uint64_t seed = 0;         // the match's seed: the creator's counts, the joiner sends 0
    uint8_t delay = 0;         // the input delay from frame 0: the creator's counts
    uint16_t match = 0;        // which match of the room this setup is for: 0, then one more a rematch
    PlayerLook look;
    std::vector<uint8_t> setup;
};
// From `frame` on, each side samples its input `delay` frames ahead. Sent by the creator.
struct DelayMessage { uint32_t frame = 0; uint8_t delay = 0; };
struct ProbeMessage { uint64_t stamp = 0; };   // answered with an echo of the same stamp
struct EchoMessage { uint64_t stamp = 0; };
// After a reconnect: the sender's token and the first frame of the receiver's inputs it lacks.
struct ResumeMessage { ResumeToken token = 0; uint32_t needFrom = 0; };
// Inputs of the sender's seat for frames first, first+1, ... (the ones a drop lost).
struct InputBatchMessage { uint32_t first = 0; uint16_t count = 0; std::vector<uint8_t> bytes; };
// The match ended after `frames` frames with this state.
struct FinishMessage { uint32_t frames = 0; uint64_t hash = 0; };

// After a match both sides finished alike: the sender wants to play match `match` in the room.
struct RematchMessage { uint16_t match = 0; };

using PeerMessage = std::variant<SetupMessage, DelayMessage, ProbeMessage, EchoMessage, ResumeMessage,
                                 InputBatchMessage, FinishMessage, RematchMessage>;

std::vector<uint8_t> EncodePeer(const PeerMessage& message);
// None when the bytes are no valid message. Batches are checked against the room's input size.
std::optional<PeerMessage> DecodePeer(std::span<const uint8_t> bytes, std::size_t inputBytes);

// Inputs that fit one batch blob.
std::size_t BatchCapacity(std::size_t inputBytes);

}  // namespace game::online
