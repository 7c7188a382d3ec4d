/*
 * Packs stick samples into three-byte records and back, feeds both seats' frames out of the
 * lockstep session, and makes up stick samples from a seed. Session bytes pass through
 * DecodeStick, so a record that fails its checks reaches the caller as no input.
 */
#include "game/online/online_input.h"

namespace game::online {

std::array<uint8_t, kStickInputBytes> EncodeStick(StickInput input) {
    return {static_cast<uint8_t>(input.x), static_cast<uint8_t>(input.y), static_cast<uint8_t>(input.held ? 1 : 0)};
}

std::optional<StickInput> DecodeStick(std::span<const uint8_t> bytes) {
    if (bytes.size() != kStickInputBytes || bytes[2] > 1) return std::nullopt;
    StickInput input;
    input.x = static_cast<std::int8_t>(bytes[0]);
    input.y = static_cast<std::int8_t>(bytes[1]);
    input.held = bytes[2] == 1;
    return input;
}

std::optional<StickInput> SessionInputSource::InputAt(int seat, std::uint32_t frame) {
    if (seat < 0 || seat >= kInputSeats) return std::nullopt;
    // The first call fixes the seat's offset for the life of this object: if it asks for frame
    // 120, frame 125 later reads session frame 5, and frame 119 gives none.
    if (!base_[seat]) base_[seat] = frame;
    if (frame < *base_[seat]) return std::nullopt;
    return DecodeStick(session_.InputAt(seat, frame - *base_[seat]));
}

namespace {
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
}  // namespace

ScriptedStick::ScriptedStick(std::uint64_t seed, int seat)
    : key_(Mix(static_cast<uint32_t>(seed) ^
               Mix(static_cast<uint32_t>(seed >> 32) + 0x9e3779b9u * uint32_t(seat + 1)))) {}

StickInput ScriptedStick::Next() {
    if (left_ == 0) {
        const uint32_t draw = Mix(key_ + segment_++ * 0x632be5abu);
        left_ = 20 + draw % 60;
        current_ = {};
        current_.held = (draw >> 8) % 5 != 0;
        if (current_.held) {
            // The remainder is 0 to 254, so the axis runs evenly from -127 to 127 and never
            // reaches -128.
            current_.x = static_cast<std::int8_t>(static_cast<int>((draw >> 12) % 255) - 127);
            current_.y = static_cast<std::int8_t>(static_cast<int>((draw >> 20) % 255) - 127);
        }
    }
    --left_;
    return current_;
}

}  // namespace game::online
