#pragma once
// The online duel's side of the fighters' input: a seat's stick record as the session's input
// bytes, the session as the input source of both seats, and the scripted stick a headless
// client plays with.
#include <array>
#include <cstdint>
#include <optional>

#include "game/online/lockstep_session.h"
#include "game/replay/match_input.h"

namespace game::online {

// A StickInput on the wire: x, y (two's complement), held (0 or 1).
constexpr uint8_t kStickInputBytes = 3;
std::array<uint8_t, kStickInputBytes> EncodeStick(StickInput input);
// None when the bytes are no stick record (a size other than 3, held neither 0 nor 1).
std::optional<StickInput> DecodeStick(std::span<const uint8_t> bytes);

// Both seats' frames from the session. A fighter counts its frames from its own set-up, so each
// seat's first frame asked for is taken as the session's frame 0 of that seat; the game loop
// runs one session frame per scene frame and only once both inputs are in, so what a fighter
// asks for is always there (none otherwise: the fighter lets go).
class SessionInputSource : public IMatchInputSource {
public:
    explicit SessionInputSource(const LockstepSession& session) : session_(session) {}
    std::optional<StickInput> InputAt(int seat, std::uint32_t frame) override;

private:
    const LockstepSession& session_;
    std::optional<std::uint32_t> base_[kInputSeats];
};

// A headless client's stick: a direction held for a while, then another, from a seeded draw of
// its own (a 32-bit mixing hash of seed, seat and the segment's number, so it is the same on
// every build). Segments last 20 to 79 samples; one in five lets go.
class ScriptedStick {
public:
    ScriptedStick(std::uint64_t seed, int seat);
    StickInput Next();

private:
    std::uint32_t key_;
    std::uint32_t segment_ = 0, left_ = 0;
    StickInput current_;
};

}  // namespace game::online
