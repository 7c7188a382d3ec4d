/*
 * Checks and converts the text that passes between the game and its saves. The conversions all
 * rest on IsValidUtf8 and throw TextEncodingError when it refuses, so no malformed text gets
 * through. The two encodings are shared objects that differ in name and in whether they ask for a
 * byte-order mark; reading treats both alike.
 */
#include "game/savestorage/text_encoding.h"

namespace game {

bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) { ++p; continue; }
        int extra;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the input is refused here, before the loop could read
        // past it.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

const TextEncoding& TextEncoding::UTF8() {
    static const TextEncoding encoding("utf-8", true);
    return encoding;
}

const TextEncoding& TextEncoding::UTF8NoBOM() {
    static const TextEncoding encoding("utf-8 (no byte-order mark)", false);
    return encoding;
}

std::string TextEncoding::GetBytes(std::string_view text) const {
    if (!IsValidUtf8(text)) throw TextEncodingError("text is not valid UTF-8");
    return std::string(text);
}

std::string TextEncoding::GetString(std::string_view bytes) const {
    if (!IsValidUtf8(bytes)) throw TextEncodingError("bytes are not valid UTF-8 text");
    return std::string(bytes);
}

std::string TextEncoding::ReadText(std::string_view bytes) const { return std::string(TextView(bytes)); }

// The result points into the caller's `bytes` and is valid only as long as they are.
std::string_view TextEncoding::TextView(std::string_view bytes) const {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    else if (bytes.size() >= 2 &&
             ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        throw TextEncodingError("text is UTF-16, which is not read here");
    if (!IsValidUtf8(bytes)) throw TextEncodingError("bytes are not valid UTF-8 text");
    return bytes;
}

} // namespace game
