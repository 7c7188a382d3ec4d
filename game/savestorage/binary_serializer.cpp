#include <cereal/archives/portable_binary.hpp>

#include <ostream>
#include <sstream>

#include "game/savestorage/serializers.h"

namespace game {
namespace {
constexpr char kMagic[4] = {'B', 'R', 'S', 'V'};
constexpr std::uint8_t kFormatVersion = 1;

void WriteString(cereal::PortableBinaryOutputArchive& out, const std::string& s) {
    out(static_cast<std::uint64_t>(s.size()));
    out(cereal::binary_data(s.data(), s.size()));
}

void WriteValue(cereal::PortableBinaryOutputArchive& out, const SaveValue& v) {
    out(static_cast<std::uint8_t>(v.kind()));
    switch (v.kind()) {
    case SaveValue::Kind::Null: break;
    case SaveValue::Kind::Bool: out(static_cast<std::uint8_t>(v.AsBool())); break;
    case SaveValue::Kind::Int: out(v.AsInt()); break;
    case SaveValue::Kind::Float: out(v.AsFloat()); break;
    case SaveValue::Kind::String: WriteString(out, v.AsString()); break;
    case SaveValue::Kind::Array:
        out(static_cast<std::uint64_t>(v.AsArray().size()));
        for (const SaveValue& item : v.AsArray()) WriteValue(out, item);
        break;
    case SaveValue::Kind::Object:
        out(static_cast<std::uint64_t>(v.AsObject().size()));
        for (const auto& [name, member] : v.AsObject()) {
            WriteString(out, name);
            WriteValue(out, member);
        }
        break;
    }
}

// Reads with every declared length checked against the bytes that are really left, so a damaged
// length can never make the reader allocate more than the input holds.
class BoundedReader {
public:
    explicit BoundedReader(const std::string& bytes) : stream_(bytes), in_(stream_), size_(bytes.size()) {}

    template <class T>
    T Read() {
        T value{};
        in_(value);
        return value;
    }
    std::uint64_t ReadCount() {
        const auto n = Read<std::uint64_t>();
        if (n > Remaining()) throw SaveFormatError("a length runs past the end of the data");
        return n;
    }
    std::string ReadString() {
        std::string s(static_cast<std::size_t>(ReadCount()), '\0');
        in_(cereal::binary_data(s.data(), s.size()));
        return s;
    }
    SaveValue ReadValue(int depth) {
        if (depth > kMaxSaveDepth) throw SaveFormatError("the data is nested too deeply");
        switch (static_cast<SaveValue::Kind>(Read<std::uint8_t>())) {
        case SaveValue::Kind::Null: return SaveValue();
        case SaveValue::Kind::Bool: return SaveValue(Read<std::uint8_t>() != 0);
        case SaveValue::Kind::Int: return SaveValue(Read<std::int64_t>());
        case SaveValue::Kind::Float: return SaveValue(Read<double>());
        case SaveValue::Kind::String: return SaveValue(ReadString());
        case SaveValue::Kind::Array: {
            SaveValue::Array items(static_cast<std::size_t>(ReadCount()));
            for (SaveValue& item : items) item = ReadValue(depth + 1);
            return SaveValue(std::move(items));
        }
        case SaveValue::Kind::Object: {
            SaveValue::Object members(static_cast<std::size_t>(ReadCount()));
            for (auto& [name, member] : members) {
                name = ReadString();
                member = ReadValue(depth + 1);
            }
            return SaveValue(std::move(members));
        }
        }
        throw SaveFormatError("unknown value kind");
    }
    std::size_t Remaining() {
        const auto pos = stream_.tellg();
        return pos < 0 ? 0 : size_ - static_cast<std::size_t>(pos);
    }

private:
    std::istringstream stream_;
    cereal::PortableBinaryInputArchive in_;
    std::size_t size_;
};
} // namespace

bool SaveGameBinarySerializer::SerializeValue(const SaveValue& value, const std::string& typeName, std::ostream& stream,
                                              const TextEncoding&) {
    try {
        std::ostringstream buffer;
        {
            cereal::PortableBinaryOutputArchive out(buffer);
            out(cereal::binary_data(kMagic, sizeof kMagic), kFormatVersion);
            WriteString(out, typeName);
            WriteValue(out, value);
        }
        const std::string bytes = buffer.str();
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!stream) throw std::runtime_error("the stream refused the bytes");
        return true;
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "save", typeName, e.what());
        return false;
    }
}

std::optional<SaveValue> SaveGameBinarySerializer::DeserializeValue(const std::string& typeName, std::istream& stream,
                                                                    const TextEncoding&) {
    try {
        const auto bytes = save_detail::ReadBounded(stream);
        if (!bytes) throw SaveFormatError("the data is larger than " + std::to_string(kMaxSerializedBytes) + " bytes");
        // Portable archives start with one byte telling their byte order; then comes our header.
        if (bytes->size() < 1 + sizeof kMagic + 1 || bytes->compare(1, sizeof kMagic, kMagic, sizeof kMagic) != 0)
            throw SaveFormatError("not a binary save");
        BoundedReader in(*bytes);
        for (std::size_t i = 0; i < sizeof kMagic; ++i) in.Read<std::uint8_t>(); // checked above
        if (const auto version = in.Read<std::uint8_t>(); version != kFormatVersion)
            throw SaveFormatError("binary save version " + std::to_string(version) + " is not known");
        if (const std::string stored = in.ReadString(); stored != typeName)
            throw SaveFormatError("the data holds a " + stored + ", not a " + typeName);
        SaveValue value = in.ReadValue(0);
        if (in.Remaining() != 0) throw SaveFormatError("bytes follow the saved value");
        return value;
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "load", typeName, e.what());
        return std::nullopt;
    }
}

} // namespace game
