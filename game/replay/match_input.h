#pragma once
// A seat's stick input in one simulation frame, and the interfaces that hand such frames out and
// take them in. The fighter's input controller reads its stick once per simulation frame, rounds
// it to this record and acts on the rounded value, so a match played live and the same match
// fed from a recording compute exactly the same thing.
//
// Where frames come from is the source's business: the live stick, a replay file, later a peer.
// Nothing here knows files or sockets.
#include <cstdint>
#include <optional>

#include "engine/core/math.h"

namespace game {

// Seats that take stick input: player 1 and player 2.
inline constexpr int kInputSeats = 2;

struct StickInput {
    static constexpr int kScale = 127; // a component of 1 reads 127

    std::int8_t x = 0, y = 0; // the stick direction times kScale, rounded
    bool held = false;        // a finger, key or gamepad holds the stick

    bool operator==(const StickInput&) const = default;
};

// Rounds a stick direction (components in -1..1) to the record; values beyond are clamped.
StickInput QuantizeStick(engine::Vec2 direction, bool held);
// The direction the simulation uses for a record.
engine::Vec2 StickDirection(StickInput input);

// Gives the input of a seat in a frame of the match (frames count from 0, the first frame in
// which that seat's fighter reads its stick).
class IMatchInputSource {
public:
    virtual ~IMatchInputSource() = default;
    // None when the source holds nothing for that frame; the fighter then lets go of the stick.
    virtual std::optional<StickInput> InputAt(int seat, std::uint32_t frame) = 0;
};

// Takes the input a seat acted on in a frame, in frame order.
class IMatchInputSink {
public:
    virtual ~IMatchInputSink() = default;
    virtual void Record(int seat, std::uint32_t frame, StickInput input) = 0;
};

} // namespace game
