// game::crypto on OpenSSL (the native build).
#include "game/savestorage/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace game::crypto {

void Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> key) {
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                               static_cast<int>(salt.size()), iterations, static_cast<int>(key.size()),
                               key.data()) != 1)
        throw std::runtime_error("PBKDF2 key derivation failed");
}

void SecureRandom(std::span<std::uint8_t> bytes) {
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("the secure random source failed");
}

std::string EncodeBase64(std::string_view bytes) {
    // Each group of up to three bytes becomes four characters, so the count is rounded up to whole
    // groups: 4 bytes give 4 * ((4 + 2) / 3) = 8 characters. EVP_EncodeBlock also writes a closing
    // NUL, which lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The returned length leaves out that NUL.
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string DecodeCheckedBase64(std::string_view text) {
    std::size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    // Sized for whole groups of four characters, as EVP_DecodeBlock writes three bytes for each
    // group, padded or not.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) throw std::invalid_argument("text is not valid Base64");
    // For "TQ==" pad is 2 and n is 3, which leaves the single byte "M".
    bytes.resize(static_cast<std::size_t>(n) - pad); // EVP counts the padding as zero bytes
    return bytes;
}

} // namespace game::crypto
