// game::crypto on the small implementation (the browser build, which has no OpenSSL).
#include "game/savestorage/crypto.h"

namespace game::crypto {

void Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                    std::span<std::uint8_t> key) {
    small_crypto::Pbkdf2HmacSha1(password, salt, iterations, key);
}
void SecureRandom(std::span<std::uint8_t> bytes) { small_crypto::SecureRandom(bytes); }
std::string EncodeBase64(std::string_view bytes) { return small_crypto::EncodeBase64(bytes); }
std::string DecodeCheckedBase64(std::string_view text) { return small_crypto::DecodeCheckedBase64(text); }

} // namespace game::crypto
