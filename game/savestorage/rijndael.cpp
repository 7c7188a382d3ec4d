/*
 * Enciphers and deciphers single blocks in place, working byte by byte from lookup tables that are
 * computed once per process. The constructor expands the key into one round key per round plus an
 * initial one, and both block functions only read that schedule, so one object can serve many
 * blocks. EncryptBlock applies the round keys from first to last and DecryptBlock from last to
 * first, undoing each step in reverse. Both take their row shifts from the same helper, which
 * keeps them inverse to each other for each block length.
 */
#include "game/savestorage/rijndael.h"

#include <algorithm>
#include <stdexcept>

namespace game {
namespace {

// Doubles x in GF(2^8). When the top bit falls out, 0x1B is folded back in, so 0x80 gives 0x1B.
std::uint8_t XTime(std::uint8_t x) { return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication with XOR as the addition: a doubles for each bit of b and is added
// where that bit is set. Mul(0x80, 3) starts with 0x80, doubles a to 0x1B and returns 0x80 ^ 0x1B
// = 0x9B.
std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

// The S-box and its inverse, computed from their definition (inverse in GF(2^8), then the affine
// map), and the products inverse MixColumns needs, so deciphering does no bitwise multiplication.
struct SBoxes {
    std::array<std::uint8_t, 256> forward{}, inverse{};
    std::array<std::uint8_t, 256> mul9{}, mul11{}, mul13{}, mul14{};
    SBoxes() {
        for (int x = 0; x < 256; ++x) {
            // Zero has no inverse and keeps 0 here, so forward[0] becomes 0x63.
            std::uint8_t inv = 0;
            for (int y = 1; y < 256 && x != 0; ++y)
                if (Mul(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1) {
                    inv = static_cast<std::uint8_t>(y);
                    break;
                }
            std::uint8_t s = inv;
            // XORs in the inverse rotated left by 1 to 4 bits. For x = 1 the inverse is 1, s
            // becomes 0x1F, and the constant below makes it 0x7C.
            for (int k = 1; k <= 4; ++k) s ^= static_cast<std::uint8_t>((inv << k) | (inv >> (8 - k)));
            s ^= 0x63;
            forward[x] = s;
            // The map is one to one, so the 256 passes fill each slot of the inverse table exactly
            // once.
            inverse[s] = static_cast<std::uint8_t>(x);
            const auto b = static_cast<std::uint8_t>(x);
            mul9[x] = Mul(b, 9);
            mul11[x] = Mul(b, 11);
            mul13[x] = Mul(b, 13);
            mul14[x] = Mul(b, 14);
        }
    }
};
const SBoxes& Boxes() {
    // Built on the first call; C++ guarantees that concurrent first callers wait for that one
    // construction.
    static const SBoxes boxes;
    return boxes;
}

// Row shifts per block length (columns 4, 6, 8): rows 1..3 move left by these many columns.
void Shifts(int nb, int (&c)[4]) {
    c[0] = 0;
    c[1] = 1;
    c[2] = nb == 8 ? 3 : 2;
    c[3] = nb == 8 ? 4 : 3;
}

} // namespace

Rijndael::Rijndael(std::span<const std::uint8_t> key, int blockBytes) {
    const int nk = static_cast<int>(key.size()) / 4;
    if ((key.size() != 16 && key.size() != 24 && key.size() != 32) ||
        (blockBytes != 16 && blockBytes != 24 && blockBytes != 32))
        throw std::invalid_argument("Rijndael needs a key and a block of 16, 24 or 32 bytes");
    nb_ = blockBytes / 4;
    // The longer of key and block sets the rounds: 32 bytes for both gives max(8, 8) + 6 = 14
    // rounds, hence 8 * 15 = 120 words or 480 bytes of round keys.
    nr_ = std::max(nb_, nk) + 6;
    const auto& sbox = Boxes().forward;
    const int words = nb_ * (nr_ + 1);
    roundKeys_.assign(static_cast<std::size_t>(words) * 4, 0);
    std::copy(key.begin(), key.end(), roundKeys_.begin());
    std::uint8_t rcon = 1;
    for (int i = nk; i < words; ++i) {
        std::uint8_t t[4];
        std::copy_n(&roundKeys_[(i - 1) * 4], 4, t);
        if (i % nk == 0) {
            // t[0] is overwritten first, yet its old value is still needed for t[3].
            const std::uint8_t first = t[0];
            t[0] = static_cast<std::uint8_t>(sbox[t[1]] ^ rcon);
            t[1] = sbox[t[2]];
            t[2] = sbox[t[3]];
            t[3] = sbox[first];
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Only 32-byte keys (nk = 8) get this extra substitution, halfway between two rcon
            // steps.
            for (auto& b : t) b = sbox[b];
        }
        // Each word builds on the one before it and the one nk earlier, so the schedule must be
        // filled in ascending order.
        for (int j = 0; j < 4; ++j) roundKeys_[i * 4 + j] = roundKeys_[(i - nk) * 4 + j] ^ t[j];
    }
}

// The state is kept as the block itself: byte (row r, column c) is block[4c + r].
void Rijndael::EncryptBlock(std::uint8_t* s) const {
    const auto& sbox = Boxes().forward;
    const int n = nb_ * 4;
    int shift[4];
    Shifts(nb_, shift);
    std::uint8_t tmp[32];
    auto addRoundKey = [&](int round) {
        for (int i = 0; i < n; ++i) s[i] ^= roundKeys_[round * n + i];
    };
    addRoundKey(0);
    for (int round = 1; round <= nr_; ++round) {
        // SubBytes and ShiftRows together.
        for (int c = 0; c < nb_; ++c)
            for (int r = 0; r < 4; ++r) tmp[4 * c + r] = sbox[s[4 * ((c + shift[r]) % nb_) + r]];
        // The shifted rows read from other columns, so the result is gathered in tmp and copied
        // back only when complete.
        std::copy_n(tmp, n, s);
        // The last round mixes no columns; DecryptBlock relies on this when it starts with a bare
        // round key.
        if (round != nr_) {
            for (int c = 0; c < nb_; ++c) {
                std::uint8_t* col = s + 4 * c;
                const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                // Multiplying by 3 is XTime(a) ^ a, so this is 2*a0 ^ 3*a1 ^ a2 ^ a3; the next
                // rows rotate the same factors.
                col[0] = static_cast<std::uint8_t>(XTime(a0) ^ XTime(a1) ^ a1 ^ a2 ^ a3);
                col[1] = static_cast<std::uint8_t>(a0 ^ XTime(a1) ^ XTime(a2) ^ a2 ^ a3);
                col[2] = static_cast<std::uint8_t>(a0 ^ a1 ^ XTime(a2) ^ XTime(a3) ^ a3);
                col[3] = static_cast<std::uint8_t>(XTime(a0) ^ a0 ^ a1 ^ a2 ^ XTime(a3));
            }
        }
        addRoundKey(round);
    }
}

void Rijndael::DecryptBlock(std::uint8_t* s) const {
    const SBoxes& boxes = Boxes();
    const auto& inv = boxes.inverse;
    const auto &m9 = boxes.mul9, &m11 = boxes.mul11, &m13 = boxes.mul13, &m14 = boxes.mul14;
    const int n = nb_ * 4;
    int shift[4];
    Shifts(nb_, shift);
    std::uint8_t tmp[32];
    auto addRoundKey = [&](int round) {
        for (int i = 0; i < n; ++i) s[i] ^= roundKeys_[round * n + i];
    };
    addRoundKey(nr_);
    for (int round = nr_ - 1; round >= 0; --round) {
        // Inverse ShiftRows and inverse SubBytes together.
        for (int c = 0; c < nb_; ++c)
            for (int r = 0; r < 4; ++r) tmp[4 * ((c + shift[r]) % nb_) + r] = inv[s[4 * c + r]];
        std::copy_n(tmp, n, s);
        // The round key comes off before the columns are unmixed, because EncryptBlock added it
        // after mixing them.
        addRoundKey(round);
        // Round 0 is the key added before any mixing, so nothing is left to unmix.
        if (round != 0) {
            for (int c = 0; c < nb_; ++c) {
                std::uint8_t* col = s + 4 * c;
                const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = static_cast<std::uint8_t>(m14[a0] ^ m11[a1] ^ m13[a2] ^ m9[a3]);
                col[1] = static_cast<std::uint8_t>(m9[a0] ^ m14[a1] ^ m11[a2] ^ m13[a3]);
                col[2] = static_cast<std::uint8_t>(m13[a0] ^ m9[a1] ^ m14[a2] ^ m11[a3]);
                col[3] = static_cast<std::uint8_t>(m11[a0] ^ m13[a1] ^ m9[a2] ^ m14[a3]);
            }
        }
    }
}

} // namespace game
