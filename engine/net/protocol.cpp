/*
 * Turns relay messages into bytes and bytes back into messages, and room codes into text or bits
 * and back. Encode visits the variant and lays the type byte and the fields down through a Writer.
 * Decode picks a case by the first byte, pulls the fields through a Reader in the same order, and
 * ends in Finish or Fail, which build the Decoded result. A read past the end is remembered by the
 * Reader, so a case can read its fields in a row and leave the check to Finish. The two sides must
 * change together: field order and widths are written out once in each.
 */
#include "engine/net/protocol.h"

#include <type_traits>

namespace engine::net {
namespace {

// Little-endian writer and a reader that fails once past the end.
class Writer {
public:
    // The type byte goes in first, so the fields start at offset 1, where a Reader begins.
    explicit Writer(MessageType type) { bytes_.push_back(static_cast<uint8_t>(type)); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) { Unsigned(v, 2); }
    void U32(uint32_t v) { Unsigned(v, 4); }
    void U64(uint64_t v) { Unsigned(v, 8); }
    void Bytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void Code(const RoomCode& c) { for (char ch : c) bytes_.push_back(static_cast<uint8_t>(ch)); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    // Shifting the value gives the same byte order on every host: U16(0x0102) appends 02, then 01.
    void Unsigned(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // The subtraction is unsigned and at_ starts at 1, so an empty span would wrap to a huge
    // count. Decode turns empty input away before it builds a Reader, and each read checks Left
    // before it moves at_.
    std::size_t Left() const { return bytes_.size() - at_; }
    uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Unsigned(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Unsigned(4)); }
    uint64_t U64() { return Unsigned(8); }
    std::vector<uint8_t> Bytes(std::size_t n) {
        if (Left() < n) { failed_ = true; return {}; }
        std::vector<uint8_t> out(bytes_.begin() + at_, bytes_.begin() + at_ + n);
        at_ += n;
        return out;
    }
    // When the message is too short, the characters that could not be read become '\0'.
    RoomCode Code() {
        RoomCode c{};
        for (char& ch : c) ch = static_cast<char>(U8());
        return c;
    }
    // The whole message was read, and nothing more was asked for.
    bool Done() const { return !failed_ && at_ == bytes_.size(); }

private:
    // A read that does not fit returns 0 and leaves at_ where it was, so a smaller read after it
    // may still succeed; failed_ stays set and Done reports it. The byte is widened to 64 bits
    // before the shift because U64 shifts by up to 56, more than an int holds.
    uint64_t Unsigned(int size) {
        if (Left() < static_cast<std::size_t>(size)) { failed_ = true; return 0; }
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += size;
        return v;
    }
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 1;  // past the type byte
    bool failed_ = false;
};

// Takes the raw byte, before it is treated as a CloseReason. The reasons run from 1 to 17 without
// a gap, so 0 and 18 are both refused.
bool ValidReason(uint8_t v) { return v >= 1 && v <= kLastCloseReason; }
bool ValidInputSize(std::size_t n) { return n >= 1 && n <= kMaxInputBytes; }

// The variant has to hold something, so a default Hello fills it. It looks like a real greeting
// with the current version, so read ok before message.
Decoded Fail(CloseReason why) { return Decoded{Hello{}, false, why}; }

// The one place where a decoded message is accepted. Done also refuses bytes left over: a Hello of
// four bytes fails although its version was read. fieldsValid may have been worked out from the
// zeros of a failed read, which does no harm because Done is false then. On success the error
// value means nothing.
template <class T>
Decoded Finish(const Reader& r, T&& message, bool fieldsValid = true) {
    if (!r.Done() || !fieldsValid) return Fail(CloseReason::Malformed);
    return Decoded{std::forward<T>(message), true, CloseReason::Malformed};
}

}  // namespace

std::string_view ReasonName(CloseReason reason) {
    switch (reason) {
    case CloseReason::Leaving: return "leaving";
    case CloseReason::ProtocolVersion: return "protocol-version";
    case CloseReason::Malformed: return "malformed";
    case CloseReason::UnknownMessage: return "unknown-message";
    case CloseReason::UnexpectedMessage: return "unexpected-message";
    case CloseReason::TextMessage: return "text-message";
    case CloseReason::TooLarge: return "too-large";
    case CloseReason::WrongInputSize: return "wrong-input-size";
    case CloseReason::FrameOrder: return "frame-order";
    case CloseReason::RateLimited: return "rate-limited";
    case CloseReason::TooManyJoinAttempts: return "too-many-join-attempts";
    case CloseReason::HelloTimeout: return "hello-timeout";
    case CloseReason::Idle: return "idle";
    case CloseReason::ServerFull: return "server-full";
    case CloseReason::ServerShutdown: return "server-shutdown";
    case CloseReason::SlowReader: return "slow-reader";
    case CloseReason::ConnectionLost: return "connection-lost";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an unchecked
    // byte.
    return "unknown";
}

std::string_view RefusalName(Refusal refusal) {
    switch (refusal) {
    case Refusal::UnknownRoom: return "unknown-room";
    case Refusal::RoomFull: return "room-full";
    case Refusal::TooManyRooms: return "too-many-rooms";
    }
    return "unknown";
}

// Checks no ranges: the caller keeps the fields within the limits in the header, which Decode
// enforces on the receiving side.
std::vector<uint8_t> Encode(const Message& message) {
    return std::visit([](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Hello>) {
            Writer w(MessageType::Hello); w.U16(m.version); return w.Take();
        } else if constexpr (std::is_same_v<T, CreateRoom>) {
            Writer w(MessageType::CreateRoom); w.U8(m.inputBytes); return w.Take();
        } else if constexpr (std::is_same_v<T, JoinRoom>) {
            Writer w(MessageType::JoinRoom); w.Code(m.code); return w.Take();
        } else if constexpr (std::is_same_v<T, RoomCreated>) {
            Writer w(MessageType::RoomCreated); w.Code(m.code); return w.Take();
        } else if constexpr (std::is_same_v<T, RoomJoined>) {
            Writer w(MessageType::RoomJoined);
            w.U8(m.seat); w.U8(m.inputBytes); w.U8(m.peerPresent ? 1 : 0);
            return w.Take();
        } else if constexpr (std::is_same_v<T, PeerJoined>) {
            Writer w(MessageType::PeerJoined); w.U8(m.seat); return w.Take();
        } else if constexpr (std::is_same_v<T, PeerLeft>) {
            Writer w(MessageType::PeerLeft); w.U8(m.seat); w.U8(static_cast<uint8_t>(m.reason));
            return w.Take();
        } else if constexpr (std::is_same_v<T, Refused>) {
            Writer w(MessageType::Refused); w.U8(static_cast<uint8_t>(m.reason)); return w.Take();
        } else if constexpr (std::is_same_v<T, Input>) {
            // The size is implied by the message length (the room fixes it).
            Writer w(MessageType::Input); w.U32(m.frame); w.Bytes(m.bytes); return w.Take();
        } else if constexpr (std::is_same_v<T, StateHash>) {
            Writer w(MessageType::StateHash); w.U32(m.frame); w.U64(m.hash); return w.Take();
        } else if constexpr (std::is_same_v<T, Blob>) {
            Writer w(MessageType::Blob);
            // The length goes ahead of the bytes, low byte first: 300 bytes are announced as 2C
            // 01.
            w.U16(static_cast<uint16_t>(m.bytes.size())); w.Bytes(m.bytes);
            return w.Take();
        } else if constexpr (std::is_same_v<T, Ping>) {
            Writer w(MessageType::Ping); w.U64(m.stamp); return w.Take();
        } else if constexpr (std::is_same_v<T, Pong>) {
            Writer w(MessageType::Pong); w.U64(m.stamp); return w.Take();
        } else {
            // A type added to Message without a branch above stops the build here instead of being
            // sent as a Bye.
            static_assert(std::is_same_v<T, Bye>);
            Writer w(MessageType::Bye); w.U8(static_cast<uint8_t>(m.reason)); return w.Take();
        }
    }, message);
}

Decoded Decode(std::span<const uint8_t> bytes) {
    // Must come first: both bytes[0] and the Reader need at least one byte.
    if (bytes.empty()) return Fail(CloseReason::Malformed);
    if (bytes.size() > kMaxMessageBytes) return Fail(CloseReason::TooLarge);
    Reader r(bytes);
    switch (static_cast<MessageType>(bytes[0])) {
    case MessageType::Hello: {
        Hello m{r.U16()};
        return Finish(r, m);
    }
    case MessageType::CreateRoom: {
        CreateRoom m{r.U8()};
        return Finish(r, m, ValidInputSize(m.inputBytes));
    }
    case MessageType::JoinRoom: {
        JoinRoom m{r.Code()};
        return Finish(r, m, IsRoomCode(m.code));
    }
    case MessageType::RoomCreated: {
        RoomCreated m{r.Code()};
        return Finish(r, m, IsRoomCode(m.code));
    }
    case MessageType::RoomJoined: {
        RoomJoined m;
        m.seat = r.U8();
        m.inputBytes = r.U8();
        // Kept as a byte until it is checked: a 2 would turn into false and pass unnoticed, and
        // the message would not encode back to the same bytes.
        const uint8_t present = r.U8();
        m.peerPresent = present == 1;
        return Finish(r, m, m.seat <= 1 && ValidInputSize(m.inputBytes) && present <= 1);
    }
    case MessageType::PeerJoined: {
        PeerJoined m{r.U8()};
        return Finish(r, m, m.seat <= 1);
    }
    case MessageType::PeerLeft: {
        PeerLeft m;
        m.seat = r.U8();
        const uint8_t reason = r.U8();
        m.reason = static_cast<CloseReason>(reason);
        return Finish(r, m, m.seat <= 1 && ValidReason(reason));
    }
    case MessageType::Refused: {
        const uint8_t reason = r.U8();
        return Finish(r, Refused{static_cast<Refusal>(reason)}, reason >= 1 && reason <= kLastRefusal);
    }
    case MessageType::Input: {
        Input m;
        m.frame = r.U32();
        // Whatever follows the frame is the input, so a 13-byte message carries 13 - 1 - 4 = 8
        // bytes. If the frame itself is cut short, as in a 3-byte message, the failed read leaves
        // 2 bytes that pass as an input size; Finish still refuses it because the Reader has
        // failed.
        const std::size_t size = r.Left();
        if (!ValidInputSize(size)) return Fail(CloseReason::Malformed);
        m.bytes = r.Bytes(size);
        return Finish(r, std::move(m));
    }
    case MessageType::StateHash: {
        StateHash m;
        m.frame = r.U32();
        m.hash = r.U64();
        return Finish(r, m);
    }
    case MessageType::Blob: {
        // The announced size must match the rest exactly: too large and Bytes fails, too small and
        // bytes are left over, and Finish refuses both.
        const uint16_t size = r.U16();
        if (size > kMaxBlobBytes) return Fail(CloseReason::Malformed);
        Blob m{r.Bytes(size)};
        return Finish(r, std::move(m));
    }
    case MessageType::Ping: {
        Ping m{r.U64()};
        return Finish(r, m);
    }
    case MessageType::Pong: {
        Pong m{r.U64()};
        return Finish(r, m);
    }
    case MessageType::Bye: {
        const uint8_t reason = r.U8();
        return Finish(r, Bye{static_cast<CloseReason>(reason)}, ValidReason(reason));
    }
    }
    // Type bytes without a case, such as 0 or 15, end up here.
    return Fail(CloseReason::UnknownMessage);
}

bool IsRoomCode(const RoomCode& code) {
    for (char c : code) {
        if (c == '\0' || kRoomCodeAlphabet.find(c) == std::string_view::npos) return false;
    }
    return true;
}

// Builds the code in a local copy, so a refused entry leaves the caller's code alone. "ab-cd ef"
// becomes ABCDEF.
bool ParseRoomCode(std::string_view typed, RoomCode& code) {
    RoomCode parsed{};
    std::size_t n = 0;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Tested before the write, so a seventh character cannot land past the end of the array.
        if (n == kRoomCodeLength) return false;
        parsed[n++] = c;
    }
    if (n != kRoomCodeLength || !IsRoomCode(parsed)) return false;
    code = parsed;
    return true;
}

// Each character takes five bits, lowest first, and the mask keeps the index within the 32
// letters. For bits = 33 the indexes are 1, 1, 0, 0, 0, 0, which gives BBAAAA; the top two bits
// are ignored.
RoomCode RoomCodeFromBits(uint32_t bits) {
    RoomCode code{};
    for (std::size_t i = 0; i < kRoomCodeLength; ++i) {
        code[i] = kRoomCodeAlphabet[(bits >> (5 * i)) & 31u];
    }
    return code;
}

// BBAAAA gives 1 | 1 << 5 = 33 again. A character outside the alphabet would make find return npos
// and flood the result with ones, hence the need for a valid code.
uint32_t RoomCodeBits(const RoomCode& code) {
    uint32_t bits = 0;
    for (std::size_t i = 0; i < kRoomCodeLength; ++i) {
        bits |= static_cast<uint32_t>(kRoomCodeAlphabet.find(code[i])) << (5 * i);
    }
    return bits;
}

}  // namespace engine::net
