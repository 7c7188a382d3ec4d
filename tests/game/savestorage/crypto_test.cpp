// The small PBKDF2-HMAC-SHA1 / Base64 / random implementation the browser build uses, checked
// against published vectors and against OpenSSL (game::crypto on this build) byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/savestorage/crypto.h"
#include "game/savestorage/encoder.h"

namespace game {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (const std::uint8_t b : bytes) s += {digits[b >> 4], digits[b & 15]};
    return s;
}

std::vector<std::uint8_t> SmallKey(std::string_view password, std::string_view salt, int iterations, std::size_t size) {
    std::vector<std::uint8_t> key(size);
    const auto s = Bytes(salt);
    small_crypto::Pbkdf2HmacSha1(password, s, iterations, key);
    return key;
}

TEST(SmallCryptoTest, Pbkdf2MatchesThePublishedVectors) {
    struct Case { std::string password, salt; int iterations; std::size_t size; const char* hex; };
    const Case cases[] = { // RFC 6070
        {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(SmallKey(c.password, c.salt, c.iterations, c.size)), c.hex) << c.password << " " << c.iterations;
}

TEST(SmallCryptoTest, Pbkdf2AgreesWithOpenSsl) {
    // Empty, short, one block and longer-than-a-block passwords (the HMAC key is hashed then);
    // key sizes inside one digest, across the digest boundary and the encoder's 32 bytes.
    const std::string passwords[] = {"", "x", std::string(64, 'p'), std::string(65, 'q'), "pässwörd ✓"};
    const std::size_t sizes[] = {1, 20, 21, 32, 64};
    std::mt19937 gen(7);
    std::vector<std::uint8_t> salt(32);
    for (auto& b : salt) b = static_cast<std::uint8_t>(gen());
    for (const std::string& password : passwords)
        for (const std::size_t size : sizes)
            for (const int iterations : {1, 3, SaveGameSimpleEncoder::DerivationIterations}) {
                std::vector<std::uint8_t> expected(size), actual(size);
                crypto::Pbkdf2HmacSha1(password, salt, iterations, expected);
                small_crypto::Pbkdf2HmacSha1(password, salt, iterations, actual);
                EXPECT_EQ(Hex(actual), Hex(expected)) << password.size() << " bytes, " << size << ", " << iterations;
            }
}

TEST(SmallCryptoTest, Base64AgreesWithOpenSslForEveryTailLength) {
    std::mt19937 gen(3);
    for (std::size_t size = 0; size < 70; ++size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(gen());
        const std::string text = small_crypto::EncodeBase64(bytes);
        ASSERT_EQ(text, crypto::EncodeBase64(bytes)) << size;
        EXPECT_EQ(small_crypto::DecodeCheckedBase64(text), bytes) << size;
        EXPECT_EQ(crypto::DecodeCheckedBase64(text), bytes) << size;
    }
    // Bits below the last whole byte are ignored by both.
    EXPECT_EQ(small_crypto::DecodeCheckedBase64("QR=="), crypto::DecodeCheckedBase64("QR=="));
}

TEST(SmallCryptoTest, SecureRandomFillsEveryByteAndNeverRepeats) {
    // More than one getentropy call's worth (256 bytes).
    std::vector<std::uint8_t> a(1000), b(1000);
    small_crypto::SecureRandom(a);
    small_crypto::SecureRandom(b);
    EXPECT_NE(a, b);
    // A byte left unfilled would stay 0; 1000 random bytes hold about 4 zeros, never 100.
    EXPECT_LT(std::count(a.begin(), a.end(), 0), 100);
}

TEST(SmallCryptoTest, Pbkdf2RefusesZeroIterations) {
    std::vector<std::uint8_t> key(20);
    EXPECT_THROW(small_crypto::Pbkdf2HmacSha1("p", key, 0, key), std::invalid_argument);
}

} // namespace
} // namespace game
