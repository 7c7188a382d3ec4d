#pragma once
// Serializers turn a saved object into bytes on a stream and back. Every serializer works on the
// SaveValue tree of save_record.h, so any record type works with any serializer.
//
// Serialize<T>/Deserialize<T> are the typed faces callers use. A new serializer implements the
// virtual functions; it must catch its own failures, log them (error level) and report them
// (false / nullopt), never throw.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "game/savestorage/save_record.h"
#include "game/savestorage/text_encoding.h"

namespace game {

namespace save_detail {
// Logs "<serializer> could not <action> <type>: <reason>" at error level.
void LogSerializerFailure(std::string_view serializer, std::string_view action, std::string_view typeName,
                          std::string_view reason);
} // namespace save_detail

class ISaveGameSerializer {
public:
    virtual ~ISaveGameSerializer() = default;

    // Writes `obj` to `stream` (text formats use `encoding`). False when it failed (logged).
    template <class T>
    bool Serialize(const T& obj, std::ostream& stream, const TextEncoding& encoding) {
        return SerializeValue(ToSaveValue(obj), SaveTypeNameOf<T>(), stream, encoding);
    }

    // Reads one T from `stream`; nullopt (logged) when the stream holds no readable T.
    template <class T>
    std::optional<T> Deserialize(std::istream& stream, const TextEncoding& encoding) {
        const std::string typeName = SaveTypeNameOf<T>();
        std::optional<SaveValue> stored = DeserializeValue(typeName, stream, encoding);
        if (!stored) return std::nullopt;
        try {
            T result{};
            FromSaveValue(*stored, result);
            return result;
        } catch (const std::exception& e) {
            save_detail::LogSerializerFailure(Name(), "load", typeName, e.what());
            return std::nullopt;
        }
    }

    virtual std::string_view Name() const = 0;

    // `typeName` is SaveTypeNameOf<T>() of the object; formats that keep the type use it to
    // refuse a stored object of another type.
    virtual bool SerializeValue(const SaveValue& value, const std::string& typeName, std::ostream& stream,
                                const TextEncoding& encoding) = 0;
    virtual std::optional<SaveValue> DeserializeValue(const std::string& typeName, std::istream& stream,
                                                      const TextEncoding& encoding) = 0;
};

// One compact JSON object: members in declaration order, no whitespace, the encoding's
// byte-order mark in front. Loading skips a leading byte-order mark, ignores unknown members and
// leaves absent ones at their constructor values. The type is not stored.
class SaveGameJsonSerializer final : public ISaveGameSerializer {
public:
    std::string_view Name() const override { return "SaveGameJsonSerializer"; }
    bool SerializeValue(const SaveValue& value, const std::string& typeName, std::ostream& stream,
                        const TextEncoding& encoding) override;
    std::optional<SaveValue> DeserializeValue(const std::string& typeName, std::istream& stream,
                                              const TextEncoding& encoding) override;
};

// An XML document (always UTF-8; `encoding` is not used): the root element is named after the
// type, each value element carries a `type` attribute (null, bool, int, float, string, list,
// object), list items are <item> elements. A document whose root names another type is refused.
class SaveGameXmlSerializer final : public ISaveGameSerializer {
public:
    std::string_view Name() const override { return "SaveGameXmlSerializer"; }
    bool SerializeValue(const SaveValue& value, const std::string& typeName, std::ostream& stream,
                        const TextEncoding& encoding) override;
    std::optional<SaveValue> DeserializeValue(const std::string& typeName, std::istream& stream,
                                              const TextEncoding& encoding) override;
};

// A portable (little-endian) binary archive: the magic "BRSV", a format version, the type name,
// then the value tree. `encoding` is not used. A stored object of another type is refused.
class SaveGameBinarySerializer final : public ISaveGameSerializer {
public:
    std::string_view Name() const override { return "SaveGameBinarySerializer"; }
    bool SerializeValue(const SaveValue& value, const std::string& typeName, std::ostream& stream,
                        const TextEncoding& encoding) override;
    std::optional<SaveValue> DeserializeValue(const std::string& typeName, std::istream& stream,
                                              const TextEncoding& encoding) override;
};

// Largest stream a serializer reads; longer input is refused rather than buffered.
inline constexpr std::size_t kMaxSerializedBytes = 32u << 20;

namespace save_detail {
// The whole rest of `stream`, or nullopt when it is longer than kMaxSerializedBytes.
std::optional<std::string> ReadBounded(std::istream& stream);
} // namespace save_detail

} // namespace game
