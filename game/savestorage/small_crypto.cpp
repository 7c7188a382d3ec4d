// A small implementation of SHA-1 (FIPS 180-4), HMAC (RFC 2104), PBKDF2 (RFC 8018) and Base64
// (RFC 4648), for the browser build. Only key derivation for saves rests on it; SHA-1's collision
// weakness does not touch PBKDF2-HMAC.
#include <unistd.h> // getentropy: the kernel's source natively, crypto.getRandomValues in the browser

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "game/savestorage/crypto.h"

namespace game::small_crypto {
namespace {

constexpr std::size_t kSha1Block = 64;  // bytes per compression
constexpr std::size_t kSha1Digest = 20; // bytes of output
using Digest = std::array<std::uint8_t, kSha1Digest>;

// n must stay between 1 and 31: at 0 the right shift would be by 32, which is undefined for a
// 32-bit value. The calls here pass 1, 5 and 30.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// A running hash: Update may be called with pieces of any size, then Finish once, since its
// padding goes into the same state and leaves the object spent. Copying an object copies the hash
// so far, which HmacSha1 relies on.
class Sha1 {
public:
    void Update(const std::uint8_t* data, std::size_t size) {
        length_ += size;
        while (size > 0) {
            // Takes only what still fits in the block. With 60 bytes buffered and 10 arriving, 4
            // complete the block and are compressed, and the other 6 start the next.
            const std::size_t take = std::min(size, kSha1Block - buffered_);
            std::memcpy(buffer_.data() + buffered_, data, take);
            buffered_ += take;
            data += take;
            size -= take;
            if (buffered_ == kSha1Block) {
                Compress(buffer_.data());
                buffered_ = 0;
            }
        }
    }

    Digest Finish() {
        // Read before the padding, because Update also adds the padding bytes to length_.
        const std::uint64_t bits = length_ * 8;
        const std::uint8_t one = 0x80, zero = 0;
        // One 0x80 byte, then zeros up to byte 56, leaving room for the length. With 60 bytes
        // buffered there is no room: 0x80 and three zeros finish that block, and 56 more zeros
        // begin another.
        Update(&one, 1);
        while (buffered_ != kSha1Block - 8) Update(&zero, 1);
        std::uint8_t size[8];
        for (int i = 0; i < 8; ++i) size[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        // These eight bytes fill the block exactly, so Update compresses it and state_ is final
        // when the digest is read, high byte first.
        Update(size, 8);
        Digest out{};
        for (std::size_t i = 0; i < 5; ++i)
            for (std::size_t b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * b));
        return out;
    }

private:
    void Compress(const std::uint8_t* block) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
                   std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
        for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else f = b ^ c ^ d, k = 0xCA62C1D6;
            const std::uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = t;
        }
        // Adding to the old state, rather than replacing it, chains each block to those before it.
        state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d, state_[4] += e;
    }

    std::array<std::uint32_t, 5> state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::array<std::uint8_t, kSha1Block> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

// HMAC-SHA1 with the key's inner and outer states hashed once and copied for every message.
class HmacSha1 {
public:
    // Brings the key to exactly one block: longer keys are replaced by their 20-byte digest,
    // shorter ones are padded with zeros. Each pad therefore compresses at once, and inner_ and
    // outer_ hold no buffered bytes.
    explicit HmacSha1(std::string_view key) {
        std::array<std::uint8_t, kSha1Block> block{};
        if (key.size() > kSha1Block) {
            Sha1 h;
            h.Update(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
            const Digest d = h.Finish();
            std::copy(d.begin(), d.end(), block.begin());
        } else {
            std::memcpy(block.data(), key.data(), key.size());
        }
        std::array<std::uint8_t, kSha1Block> pad{};
        for (std::size_t i = 0; i < kSha1Block; ++i) pad[i] = block[i] ^ 0x36;
        inner_.Update(pad.data(), pad.size());
        for (std::size_t i = 0; i < kSha1Block; ++i) pad[i] = block[i] ^ 0x5c;
        outer_.Update(pad.data(), pad.size());
    }

    // Authenticates a followed by b as one message, so the caller need not join them. It works on
    // copies of the keyed states, which keeps the object reusable for the next message.
    Digest Mac(const std::uint8_t* a, std::size_t aSize, const std::uint8_t* b = nullptr, std::size_t bSize = 0) const {
        Sha1 inner = inner_;
        inner.Update(a, aSize);
        if (bSize) inner.Update(b, bSize);
        const Digest innerDigest = inner.Finish();
        Sha1 outer = outer_;
        outer.Update(innerDigest.data(), innerDigest.size());
        return outer.Finish();
    }

private:
    Sha1 inner_, outer_;
};

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

// Fills key in 20-byte blocks, each costing `iterations` MACs. A 32-byte key needs two blocks, the
// second cut to 12 bytes.
void Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> key) {
    // Without this check, zero or a negative count would quietly give the result of one iteration,
    // as the first MAC is computed before the loop.
    if (iterations < 1) throw std::invalid_argument("PBKDF2 needs at least one iteration");
    const HmacSha1 hmac(password);
    std::size_t done = 0;
    // Block numbers start at 1 and are appended to the salt high byte first; the standard fixes
    // both, so changing either changes every derived key.
    for (std::uint32_t blockIndex = 1; done < key.size(); ++blockIndex) {
        const std::uint8_t index[4] = {
            static_cast<std::uint8_t>(blockIndex >> 24), static_cast<std::uint8_t>(blockIndex >> 16),
            static_cast<std::uint8_t>(blockIndex >> 8), static_cast<std::uint8_t>(blockIndex)};
        Digest u = hmac.Mac(salt.data(), salt.size(), index, sizeof index);
        Digest t = u;
        // Starts at 1 because u already holds the first MAC. Each round feeds on the previous u,
        // while t collects the XOR of them all.
        for (int i = 1; i < iterations; ++i) {
            u = hmac.Mac(u.data(), u.size());
            for (std::size_t b = 0; b < kSha1Digest; ++b) t[b] ^= u[b];
        }
        const std::size_t take = std::min(kSha1Digest, key.size() - done);
        std::memcpy(key.data() + done, t.data(), take);
        done += take;
    }
}

// Asks in pieces: 600 bytes become calls for 256, 256 and 88. On failure it throws, and earlier
// pieces may already be filled.
void SecureRandom(std::span<std::uint8_t> bytes) {
    constexpr std::size_t kMaxPerCall = 256; // getentropy's limit
    for (std::size_t at = 0; at < bytes.size(); at += kMaxPerCall)
        if (getentropy(bytes.data() + at, std::min(kMaxPerCall, bytes.size() - at)) != 0)
            throw std::runtime_error("the secure random source failed");
}

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    text.reserve(4 * ((bytes.size() + 2) / 3));
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < n ? static_cast<std::uint8_t>(bytes[at + i]) : 0u);
        // n input bytes give n + 1 letters, and '=' fills the rest. The single byte 0x4D makes the
        // group 0x4D0000, whose sextets 19 and 16 give "TQ==".
        for (std::size_t i = 0; i < 4; ++i) text.push_back(i <= n ? kAlphabet[(group >> (18 - 6 * i)) & 63] : '=');
    }
    return text;
}

// Stops at the first '=' and throws on other characters outside the alphabet, line breaks
// included. For "TQ==", 19 and 16 make the 12 bits 0x4D0; the top eight give 0x4D and the four
// left over are dropped.
std::string DecodeCheckedBase64(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = Sextet(c);
        if (v < 0) {
            if (c == '=') break;
            throw std::invalid_argument("text is not valid Base64");
        }
        // Old bits fall off the top of the unsigned value harmlessly, since no more than the
        // lowest 12 are still needed.
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

} // namespace game::small_crypto
