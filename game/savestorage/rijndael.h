#pragma once
// The Rijndael block cipher with any of its block and key lengths (128, 192 or 256 bits each).
// With a 128-bit block it is AES; the save encoder uses the 256-bit block, which AES lacks and
// no maintained library offers. Block functions only; modes and padding live with their users.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace game {

class Rijndael {
public:
    // `key` is 16, 24 or 32 bytes; `blockBytes` is 16, 24 or 32. Throws std::invalid_argument otherwise.
    Rijndael(std::span<const std::uint8_t> key, int blockBytes);

    int blockBytes() const { return nb_ * 4; }
    // Enciphers / deciphers one block of blockBytes() bytes in place.
    void EncryptBlock(std::uint8_t* block) const;
    void DecryptBlock(std::uint8_t* block) const;

private:
    int nb_; // block length in 32-bit columns
    int nr_; // rounds
    std::vector<std::uint8_t> roundKeys_; // (nr_ + 1) * nb_ * 4 bytes, column by column
};

} // namespace game
