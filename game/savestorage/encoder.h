#pragma once
// Password encoders for saved text, and the standard Base64 the save storage uses around them.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {

// Raised when encoded text cannot be decoded: not Base64, too short, a wrong password or damaged
// ciphertext (the padding check fails), or a result that is not UTF-8 text.
class SaveDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ISaveGameEncoder {
public:
    virtual ~ISaveGameEncoder() = default;
    virtual std::string Encode(const std::string& input, const std::string& password) = 0;
    // Throws SaveDecodeError when `input` does not decode with `password`.
    virtual std::string Decode(const std::string& input, const std::string& password) = 0;
};

// Base64 of: 32 random salt bytes, 32 random initialisation-vector bytes, and the UTF-8 input
// enciphered with Rijndael (256-bit block, 256-bit key from PBKDF2-HMAC-SHA1 over the password
// with the salt, 1000 iterations) in CBC mode with PKCS #7 padding. Not AES: AES's block is 128
// bits. Encoding the same text twice gives different output (fresh salt and vector).
class SaveGameSimpleEncoder final : public ISaveGameEncoder {
public:
    static constexpr int Keysize = 256;               // bits, for the key and the cipher block
    static constexpr int DerivationIterations = 1000;

    std::string Encode(const std::string& input, const std::string& password) override;
    std::string Decode(const std::string& input, const std::string& password) override;

    // 32 bytes from the system's cryptographically secure random source.
    static std::array<std::uint8_t, 32> Generate256BitsOfRandomEntropy();
};

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string Base64Encode(std::string_view bytes);
// Whitespace is ignored; anything else outside the alphabet, or misplaced padding, throws
// SaveDecodeError.
std::string Base64Decode(std::string_view text);

} // namespace game
