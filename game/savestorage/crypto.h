#pragma once
// The cryptographic pieces the save encoder stands on: PBKDF2 with HMAC-SHA-1 (RFC 8018), the
// system's secure random source and standard Base64 (RFC 4648).
//
// game::crypto is what the encoder calls: OpenSSL on the native build, the small implementation
// below in the browser build (which has no OpenSSL). game::small_crypto is that implementation; it
// is compiled into both builds so the native tests can check it against OpenSSL byte for byte.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace game {

#define BRAWLORA_CRYPTO_FUNCTIONS                                                                    \
    /* Fills `key` with PBKDF2-HMAC-SHA1 of `password` and `salt`; iterations >= 1. */              \
    void Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations, \
                        std::span<std::uint8_t> key);                                                \
    /* Fills `bytes` from the cryptographically secure source; throws std::runtime_error if it fails. */ \
    void SecureRandom(std::span<std::uint8_t> bytes);                                                \
    /* Base64 with '=' padding and no line breaks. */                                                \
    std::string EncodeBase64(std::string_view bytes);                                                \
    /* `text` is already checked: alphabet characters only, a multiple of 4 long, at most two '='    \
       at its end. Bits past the last whole byte are ignored. */                                     \
    std::string DecodeCheckedBase64(std::string_view text);

namespace crypto {
BRAWLORA_CRYPTO_FUNCTIONS
} // namespace crypto

namespace small_crypto {
BRAWLORA_CRYPTO_FUNCTIONS
} // namespace small_crypto

#undef BRAWLORA_CRYPTO_FUNCTIONS

} // namespace game
