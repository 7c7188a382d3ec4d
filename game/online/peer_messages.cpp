/*
 * Turns peer messages into byte blobs and back. EncodePeer picks a branch by the variant's type
 * and writes the kind byte, then the fields, through a Writer; DecodePeer switches on that byte
 * and reads the same fields through a Reader. The two sides must agree field by field in order and
 * width, since nothing on the wire names a field. A blob decodes only if it is used up exactly.
 */
#include "game/online/peer_messages.h"

#include "engine/net/protocol.h"

#include <type_traits>

namespace game::online {
namespace {

// These numbers go on the wire as the first byte, so both peers must share them; renumbering one
// makes the other side misread the blob.
enum class Kind : uint8_t { Setup = 1, Delay = 2, Probe = 3, Echo = 4, Resume = 5, InputBatch = 6, Finish = 7,
                           Rematch = 8 };

// Kind byte, 32-bit first frame and 16-bit count: 7 bytes ahead of the inputs.
constexpr std::size_t kBatchHeader = 1 + 4 + 2;

class Writer {
public:
    explicit Writer(Kind kind) { out_.push_back(static_cast<uint8_t>(kind)); }
    template <typename T> void Put(T value) {
        // Shifting makes the byte order independent of the host. A negative value is sign-extended
        // first, but just its low bytes are kept: an int16_t of -2 goes out as FE FF.
        for (std::size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<uint8_t>(uint64_t(value) >> (8 * i)));
    }
    void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // Moves the buffer out, so this is the last call on a Writer.
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    template <typename T> bool Get(T& value) {
        // at_ never passes the size, so the subtraction cannot wrap. A failed read leaves both
        // value and position untouched.
        if (bytes_.size() - at_ < sizeof(T)) return false;
        uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{bytes_[at_ + i]} << (8 * i);
        at_ += sizeof(T);
        value = static_cast<T>(v);
        return true;
    }
    // Moves to the end, so AtEnd holds afterwards; the caller must check the returned size itself.
    std::span<const uint8_t> Rest() {
        auto rest = bytes_.subspan(at_);
        at_ = bytes_.size();
        return rest;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::size_t BatchCapacity(std::size_t inputBytes) {
    // Rounds down to whole inputs: with 20 bytes left after the header and 3-byte inputs, 6 fit. A
    // zero input size would divide by zero.
    return inputBytes == 0 ? 0 : (engine::net::kMaxBlobBytes - kBatchHeader) / inputBytes;
}

std::vector<uint8_t> EncodePeer(const PeerMessage& message) {
    return std::visit([](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, SetupMessage>) {
            Writer w(Kind::Setup);
            w.Put(m.version); w.Put(m.token); w.Put(m.seed); w.Put(m.delay); w.Put(m.match);
            w.Put(m.look.skin); w.Put(m.look.hair);
            w.Bytes(m.setup);
            return w.Take();
        } else if constexpr (std::is_same_v<T, DelayMessage>) {
            Writer w(Kind::Delay);
            w.Put(m.frame); w.Put(m.delay);
            return w.Take();
        } else if constexpr (std::is_same_v<T, ProbeMessage>) {
            Writer w(Kind::Probe);
            w.Put(m.stamp);
            return w.Take();
        } else if constexpr (std::is_same_v<T, EchoMessage>) {
            Writer w(Kind::Echo);
            w.Put(m.stamp);
            return w.Take();
        } else if constexpr (std::is_same_v<T, ResumeMessage>) {
            Writer w(Kind::Resume);
            w.Put(m.token); w.Put(m.needFrom);
            return w.Take();
        } else if constexpr (std::is_same_v<T, InputBatchMessage>) {
            Writer w(Kind::InputBatch);
            w.Put(m.first); w.Put(m.count);
            w.Bytes(m.bytes);
            return w.Take();
        } else if constexpr (std::is_same_v<T, FinishMessage>) {
            Writer w(Kind::Finish);
            w.Put(m.frames); w.Put(m.hash);
            return w.Take();
        } else {
            Writer w(Kind::Rematch);
            w.Put(m.match);
            return w.Take();
        }
    }, message);
}

std::optional<PeerMessage> DecodePeer(std::span<const uint8_t> bytes, std::size_t inputBytes) {
    // The empty check must come first: subspan(1) and bytes[0] both need a byte.
    if (bytes.empty() || bytes.size() > engine::net::kMaxBlobBytes) return std::nullopt;
    Reader r(bytes.subspan(1));
    // Refuses a message with bytes left over after its last field.
    auto done = [&](PeerMessage m) -> std::optional<PeerMessage> {
        if (!r.AtEnd()) return std::nullopt;
        return m;
    };
    switch (static_cast<Kind>(bytes[0])) {
        case Kind::Setup: {
            SetupMessage m;
            if (!r.Get(m.version) || !r.Get(m.token) || !r.Get(m.seed) || !r.Get(m.delay)) return std::nullopt;
            if (m.version != kPeerVersion) return std::nullopt;
            if (!r.Get(m.match) || !r.Get(m.look.skin) || !r.Get(m.look.hair)) return std::nullopt;
            const auto rest = r.Rest();
            if (rest.size() > kMaxSetupBytes) return std::nullopt;
            m.setup.assign(rest.begin(), rest.end());
            return done(std::move(m));
        }
        case Kind::Delay: {
            DelayMessage m;
            if (!r.Get(m.frame) || !r.Get(m.delay)) return std::nullopt;
            return done(m);
        }
        case Kind::Probe: {
            ProbeMessage m;
            if (!r.Get(m.stamp)) return std::nullopt;
            return done(m);
        }
        case Kind::Echo: {
            EchoMessage m;
            if (!r.Get(m.stamp)) return std::nullopt;
            return done(m);
        }
        case Kind::Resume: {
            ResumeMessage m;
            if (!r.Get(m.token) || !r.Get(m.needFrom)) return std::nullopt;
            return done(m);
        }
        case Kind::InputBatch: {
            InputBatchMessage m;
            if (!r.Get(m.first) || !r.Get(m.count)) return std::nullopt;
            const auto rest = r.Rest();
            // The count must match the payload exactly: 4 inputs of 3 bytes need 12 bytes, neither
            // 11 nor 13.
            if (m.count == 0 || inputBytes == 0 || rest.size() != std::size_t{m.count} * inputBytes)
                return std::nullopt;
            // Keeps the frame after the batch within 32 bits, with the sum taken in 64 so it
            // cannot wrap: first 4294967290 passes with 5 inputs, not with 6.
            if (uint64_t{m.first} + m.count > UINT32_MAX) return std::nullopt;
            m.bytes.assign(rest.begin(), rest.end());
            return done(std::move(m));
        }
        case Kind::Finish: {
            FinishMessage m;
            if (!r.Get(m.frames) || !r.Get(m.hash)) return std::nullopt;
            return done(m);
        }
        case Kind::Rematch: {
            RematchMessage m;
            if (!r.Get(m.match)) return std::nullopt;
            return done(m);
        }
    }
    // An unknown kind byte matches no case and ends here.
    return std::nullopt;
}

}  // namespace game::online
