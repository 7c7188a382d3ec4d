/*
 * Checks the block cipher, the Base64 text form and the password encoder that the save system
 * builds on, from the lowest layer up. The cipher is held against fixed vectors and against
 * OpenSSL, and the text form against fixed pairs. The encoder draws fresh random bytes on each
 * call, so its output is never compared with a fixed string; its tests look at sizes, round trips
 * and refusals. Damaged input is made by decoding an encoded text to raw bytes, altering those and
 * encoding them again.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <random>

#include "game/savestorage/encoder.h"
#include "game/savestorage/rijndael.h"

using namespace game;

namespace {
// Reads two digits per byte, so "2b7e" becomes 0x2b, 0x7e. The bound i + 1 < size drops an
// unpaired last digit instead of reading past the end.
std::vector<std::uint8_t> Hex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}
// Writes the high four bits first and in lower case, so the expected strings must be lower case
// too.
std::string ToHex(const std::uint8_t* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) { s += digits[p[i] >> 4]; s += digits[p[i] & 15]; }
    return s;
}
} // namespace

// The published known-answer values for every Rijndael block and key length, from one key and
// one plaintext (each truncated to the length in use). The 128-bit-block rows are AES.
TEST(Rijndael, MatchesThePublishedVectorsForEveryBlockAndKeyLength) {
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe");
    const auto plain = Hex("3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8");
    struct Case { int blockBits, keyBits; const char* cipher; };
    const Case cases[] = {
        {128, 128, "3925841d02dc09fbdc118597196a0b32"},
        {128, 192, "f9fb29aefc384a250340d833b87ebc00"},
        {128, 256, "1a6e6c2c662e7da6501ffb62bc9e93f3"},
        {192, 128, "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
        {192, 192, "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
        {192, 256, "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
        {256, 128, "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
        {256, 192, "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
        {256, 256, "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blockBits) + "-bit block, " + std::to_string(c.keyBits) + "-bit key");
        // The bit counts become byte counts here: a 192-bit key is the first 24 of the 32 key
        // bytes.
        const Rijndael cipher(std::span(key.data(), c.keyBits / 8), c.blockBits / 8);
        // A copy, because the block is encrypted and then decrypted in place; plain must stay
        // whole for the later rows.
        std::vector<std::uint8_t> block(plain.begin(), plain.begin() + c.blockBits / 8);
        cipher.EncryptBlock(block.data());
        EXPECT_EQ(ToHex(block.data(), block.size()), c.cipher);
        cipher.DecryptBlock(block.data());
        EXPECT_EQ(block, std::vector<std::uint8_t>(plain.begin(), plain.begin() + c.blockBits / 8));
    }
}

// With a 128-bit block the cipher is AES: random keys and blocks agree with OpenSSL's.
TEST(Rijndael, With128BitBlocksAgreesWithOpenSslAes) {
    // A fixed seed repeats the same keys and blocks on each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        std::uint8_t key[32], block[16], expected[16];
        for (auto& b : key) b = static_cast<std::uint8_t>(rng());
        for (auto& b : block) b = static_cast<std::uint8_t>(rng());
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
        // Exactly one 16-byte block is compared. Without padding the update call writes it whole
        // and no final call is needed.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, expected, &n, block, 16);
        EVP_CIPHER_CTX_free(ctx);
        // Overwrites block with the ciphertext, so OpenSSL must have read the plaintext before
        // this.
        Rijndael(std::span(key, 32), 16).EncryptBlock(block);
        EXPECT_EQ(ToHex(block, 16), ToHex(expected, 16));
    }
}

TEST(Rijndael, RefusesLengthsItDoesNotHave) {
    // 20 bytes are 160 bits. Each call below pairs one such length with a valid one, so the throw
    // can only come from the length under test.
    const std::uint8_t key[20] = {};
    EXPECT_THROW(Rijndael(std::span(key, 20), 32), std::invalid_argument);
    EXPECT_THROW(Rijndael(std::span(key, 16), 20), std::invalid_argument);
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabet) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xfb\xff\x00", 3), "+/8A"},
    };
    // The pairs cover one, two and no padding characters. The last has an explicit length because
    // it ends in a zero byte; its bits split into 62, 63, 60 and 0, which reach the '+' and '/' of
    // the alphabet.
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\n"), "foobar"); // line breaks are ignored
    // In order: a length that is no multiple of four, a foreign character, a single character
    // before the padding (6 bits, less than a byte), a character after padding, and padding in
    // front.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zg=a", "=Zg="})
        EXPECT_THROW(Base64Decode(bad), SaveDecodeError) << bad;
}

TEST(SimpleEncoder, EncodedTextDecodesToItsInputAndDiffersEachTime) {
    SaveGameSimpleEncoder encoder;
    // Lengths 31, 32 and 33 lie on both sides of the 32-byte block, where the amount of padding
    // changes.
    for (const std::string& text : {std::string("x"), std::string(31, 'a'), std::string(32, 'b'), std::string(33, 'c'),
                                   std::string("{\"coinAmount\":100,\"playerName_1\":\"Jos\xc3\xa9\"}")}) {
        const std::string first = encoder.Encode(text, "pw");
        const std::string second = encoder.Encode(text, "pw");
        EXPECT_NE(first, second); // fresh salt and vector
        EXPECT_EQ(encoder.Decode(first, "pw"), text);
        EXPECT_EQ(encoder.Decode(second, "pw"), text);
        // Salt, vector, then the text padded up to the next whole block (a full block when aligned).
        EXPECT_EQ(Base64Decode(first).size(), 64 + (text.size() / 32 + 1) * 32);
    }
}

TEST(SimpleEncoder, EmptyInputIsOnePaddingBlockOf128Base64Characters) {
    SaveGameSimpleEncoder encoder;
    const std::string encoded = encoder.Encode("", "q!w7rt&u*9z2x#v");
    // 96 bytes are 32 groups of three, each four characters long, so the text has no '=' at its
    // end.
    EXPECT_EQ(encoded.size(), 128u);
    EXPECT_EQ(Base64Decode(encoded).size(), 96u);
    EXPECT_EQ(encoder.Decode(encoded, "q!w7rt&u*9z2x#v"), "");
}

TEST(SimpleEncoder, AWrongPasswordOrDamagedTextRaisesAnErrorNeverTheText) {
    SaveGameSimpleEncoder encoder;
    const std::string secret = "{\"coinAmount\":99999}";
    // Each round has a new salt and vector, so the wrong password meets different ciphertext every
    // time.
    for (int i = 0; i < 20; ++i) {
        const std::string encoded = encoder.Encode(secret, "right");
        try {
            // Decode is expected to throw inside this line; the next one is reached only if it
            // returned, whatever the text was.
            EXPECT_NE(encoder.Decode(encoded, "wrong"), secret);
            ADD_FAILURE() << "a wrong password decoded";
        } catch (const SaveDecodeError&) {
        }
    }
    // The secret is 20 bytes, one padded block, so the payload is 96 bytes.
    std::string payload = Base64Decode(encoder.Encode(secret, "pw"));
    const std::string damaged[] = {
        "not base64 at all!",
        Base64Encode(payload.substr(0, 63)),                  // shorter than salt and vector
        Base64Encode(payload.substr(0, 64)),                  // no ciphertext
        Base64Encode(payload.substr(0, payload.size() - 1)),  // not whole blocks
        Base64Encode(payload.substr(0, payload.size() - 32)), // last block (with the padding) lost
    };
    for (const std::string& text : damaged) EXPECT_THROW(encoder.Decode(text, "pw"), SaveDecodeError);
    payload[payload.size() - 1] ^= 0x5A; // a flipped bit in the last block breaks the padding
    EXPECT_THROW(encoder.Decode(Base64Encode(payload), "pw"), SaveDecodeError);
}

TEST(SimpleEncoder, RandomEntropyIsFreshEachCall) {
    EXPECT_NE(SaveGameSimpleEncoder::Generate256BitsOfRandomEntropy(),
              SaveGameSimpleEncoder::Generate256BitsOfRandomEntropy());
}
