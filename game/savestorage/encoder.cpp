/*
 * Turns save text into password-protected Base64 and back. Encode builds salt, vector and padded
 * text in one buffer, enciphers the text part in place and passes the whole buffer to
 * Base64Encode. Decode undoes these steps in reverse, deriving the key again from the salt stored
 * in front. Both directions must keep the same layout, block size and iteration count, or existing
 * saves stop decoding.
 */
#include "game/savestorage/encoder.h"

#include <cstring>

#include "game/savestorage/crypto.h"
#include "game/savestorage/rijndael.h"
#include "game/savestorage/text_encoding.h"

namespace game {
namespace {
// Keysize is in bits, so this is 32 bytes; salt, vector, key and cipher block all share this
// length.
constexpr std::size_t kBlock = SaveGameSimpleEncoder::Keysize / 8;
constexpr std::size_t kHeader = 2 * kBlock; // salt + initialisation vector

// `salt` must point to kBlock readable bytes. Encode passes a fresh salt and Decode the start of
// its payload; equal password and salt give the equal key that decoding depends on.
std::array<std::uint8_t, kBlock> DeriveKey(const std::string& password, const std::uint8_t* salt) {
    std::array<std::uint8_t, kBlock> key{};
    crypto::Pbkdf2HmacSha1(password, {salt, kBlock}, SaveGameSimpleEncoder::DerivationIterations, key);
    return key;
}

bool IsBase64Char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
} // namespace

std::array<std::uint8_t, 32> SaveGameSimpleEncoder::Generate256BitsOfRandomEntropy() {
    std::array<std::uint8_t, 32> bytes{};
    crypto::SecureRandom(bytes);
    return bytes;
}

std::string SaveGameSimpleEncoder::Encode(const std::string& input, const std::string& password) {
    const auto salt = Generate256BitsOfRandomEntropy();
    const auto iv = Generate256BitsOfRandomEntropy();
    // The derived key is a temporary; this is enough because the constructor copies it into its
    // round keys.
    const Rijndael cipher(DeriveKey(password, salt.data()), static_cast<int>(kBlock));

    // PKCS #7: 1 to 32 bytes, each holding the padding length (a full block for aligned input).
    const std::size_t padding = kBlock - input.size() % kBlock;
    // For 5 input bytes the padding is 27 and the payload 64 + 5 + 27 = 96 bytes; for 32 input
    // bytes it is 64 + 32 + 32 = 128.
    std::string payload(kHeader + input.size() + padding, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(payload.data());
    std::memcpy(out, salt.data(), kBlock);
    std::memcpy(out + kBlock, iv.data(), kBlock);
    std::memcpy(out + kHeader, input.data(), input.size());
    std::memset(out + kHeader + input.size(), static_cast<int>(padding), padding);

    // CBC chaining: each block is mixed with the ciphertext before it, the first with the vector.
    // `previous` may move on only after EncryptBlock, when the block holds ciphertext. The loop
    // starts behind the header, so salt and vector stay readable for Decode.
    const std::uint8_t* previous = iv.data();
    for (std::size_t at = kHeader; at < payload.size(); at += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i) out[at + i] ^= previous[i];
        cipher.EncryptBlock(out + at);
        previous = out + at;
    }
    return Base64Encode(payload);
}

std::string SaveGameSimpleEncoder::Decode(const std::string& input, const std::string& password) {
    const std::string payload = Base64Decode(input);
    if (payload.size() < kHeader) throw SaveDecodeError("encoded text is too short to hold salt and vector");
    const std::size_t cipherBytes = payload.size() - kHeader;
    // Padding adds at least one byte, so even empty text fills one block. This check also
    // guarantees that the last byte read below exists.
    if (cipherBytes == 0 || cipherBytes % kBlock != 0) throw SaveDecodeError("encoded text is damaged (length)");
    const auto* in = reinterpret_cast<const std::uint8_t*>(payload.data());
    const Rijndael cipher(DeriveKey(password, in), static_cast<int>(kBlock));

    // Deciphering works on a copy because each block still needs the untouched ciphertext of the
    // block before it.
    std::string plain(payload, kHeader);
    auto* out = reinterpret_cast<std::uint8_t*>(plain.data());
    for (std::size_t at = 0; at < plain.size(); at += kBlock) {
        cipher.DecryptBlock(out + at);
        const std::uint8_t* previous = in + kBlock + at; // the vector, then the previous ciphertext block
        for (std::size_t i = 0; i < kBlock; ++i) out[at + i] ^= previous[i];
    }
    // The last byte claims the padding length. Its range is checked first, so the loop stays
    // inside the final block; a 5-byte text must end in 27 bytes of value 27.
    const std::size_t padding = out[plain.size() - 1];
    bool padded = padding >= 1 && padding <= kBlock;
    for (std::size_t i = 0; padded && i < padding; ++i) padded = out[plain.size() - 1 - i] == padding;
    if (!padded) throw SaveDecodeError("encoded text does not decode with this password (or is damaged)");
    plain.resize(plain.size() - padding);
    // A wrong password rarely passes the padding check; its bytes are then almost never UTF-8.
    if (!IsValidUtf8(plain)) throw SaveDecodeError("encoded text does not decode with this password (or is damaged)");
    return plain;
}

std::string Base64Encode(std::string_view bytes) { return crypto::EncodeBase64(bytes); }

std::string Base64Decode(std::string_view text) {
    // Whitespace goes first, so that the length and padding checks count only real characters.
    std::string clean;
    clean.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        clean.push_back(ch);
    }
    if (clean.size() % 4 != 0) throw SaveDecodeError("text is not valid Base64 (length)");
    // At most two trailing '=' count as padding; one anywhere else fails the alphabet check, as
    // the second character of "A===" does.
    std::size_t pad = 0;
    while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    for (std::size_t i = 0; i + pad < clean.size(); ++i)
        if (!IsBase64Char(static_cast<unsigned char>(clean[i]))) throw SaveDecodeError("text is not valid Base64");
    try {
        return crypto::DecodeCheckedBase64(clean);
    } catch (const std::invalid_argument&) {
        throw SaveDecodeError("text is not valid Base64");
    }
}

} // namespace game
