#pragma once
// Text encodings the save storage reads and writes. Text inside the game is UTF-8 in std::string;
// an encoding decides the bytes on disk: whether a byte-order mark leads them, and that they are
// valid UTF-8.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {

// Raised for bytes that are not valid text in the encoding.
class TextEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool IsValidUtf8(std::string_view bytes);

class TextEncoding {
public:
    // UTF-8 that writes the byte-order mark EF BB BF in front (the default of the save storage).
    static const TextEncoding& UTF8();
    // UTF-8 without a byte-order mark.
    static const TextEncoding& UTF8NoBOM();

    std::string_view name() const { return name_; }
    // The bytes a writer puts in front of the text (the byte-order mark), possibly none.
    std::string_view Preamble() const { return writeBom_ ? kUtf8Bom : std::string_view(); }

    // Text to bytes and back, as a plain conversion (no byte-order mark added or removed).
    // Throw TextEncodingError for text that is not valid UTF-8.
    std::string GetBytes(std::string_view text) const;
    std::string GetString(std::string_view bytes) const;
    // What a text reader gets from a whole stream: a leading byte-order mark is recognised and
    // skipped; the rest must be valid UTF-8 (TextEncodingError otherwise).
    std::string ReadText(std::string_view bytes) const;
    // The same without a copy: the text part of `bytes`.
    std::string_view TextView(std::string_view bytes) const;

    static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

private:
    TextEncoding(const char* name, bool writeBom) : name_(name), writeBom_(writeBom) {}
    const char* name_;
    bool writeBom_;
};

} // namespace game
