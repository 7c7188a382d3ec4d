#include <cereal/archives/portable_binary.hpp>

#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string_view>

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

// A read-only stream over bytes already in memory, so reading never copies them.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view bytes) {
        char* begin = const_cast<char*>(bytes.data()); // only ever read
        setg(begin, begin, begin + bytes.size());
    }
    std::size_t Remaining() const { return static_cast<std::size_t>(egptr() - gptr()); }
    // Callers skip at most Remaining() bytes, which kMaxSerializedBytes keeps within an int.
    void Skip(std::size_t n) { gbump(static_cast<int>(n)); }
};

// Reads the value tree in two passes. The first walks the whole tree, checking every kind,
// length and the nesting depth, and allocates nothing; only then does the second build it, with
// each list and object sized once from a count the first pass proved is really followed by that
// many values. Every value takes at least one byte, so the tree holds at most one node per input
// byte however the counts and the nesting are crafted.
class BoundedReader {
public:
    explicit BoundedReader(std::string_view bytes) : buffer_(bytes), stream_(&buffer_), in_(stream_) {}

    template <class T>
    T Read() {
        if (buffer_.Remaining() < sizeof(T)) throw SaveFormatError("the data ends inside a value");
        T value{};
        in_(value);
        return value;
    }
    std::uint64_t ReadCount() {
        const auto n = Read<std::uint64_t>();
        if (n > buffer_.Remaining()) throw SaveFormatError("a length runs past the end of the data");
        return n;
    }
    std::string ReadString() {
        std::string s(static_cast<std::size_t>(ReadCount()), '\0');
        in_(cereal::binary_data(s.data(), s.size()));
        return s;
    }
    void SkipString() { buffer_.Skip(static_cast<std::size_t>(ReadCount())); }

    // First pass: checks one value and everything below it.
    void Check(int depth) {
        if (depth > kMaxSaveDepth) throw SaveFormatError("the data is nested too deeply");
        switch (ReadKind()) {
        case SaveValue::Kind::Null: return;
        case SaveValue::Kind::Bool: Read<std::uint8_t>(); return;
        case SaveValue::Kind::Int: Read<std::int64_t>(); return;
        case SaveValue::Kind::Float: Read<double>(); return;
        case SaveValue::Kind::String: SkipString(); return;
        case SaveValue::Kind::Array:
            for (std::uint64_t n = ReadCount(); n > 0; --n) Check(depth + 1);
            return;
        case SaveValue::Kind::Object:
            for (std::uint64_t n = ReadCount(); n > 0; --n) {
                SkipString();
                Check(depth + 1);
            }
            return;
        }
    }

    // Second pass over checked data.
    SaveValue ReadValue() {
        switch (ReadKind()) {
        case SaveValue::Kind::Null: return SaveValue();
        case SaveValue::Kind::Bool: return SaveValue(Read<std::uint8_t>() != 0);
        case SaveValue::Kind::Int: return SaveValue(Read<std::int64_t>());
        case SaveValue::Kind::Float: return SaveValue(Read<double>());
        case SaveValue::Kind::String: return SaveValue(ReadString());
        case SaveValue::Kind::Array: {
            SaveValue::Array items;
            const auto count = static_cast<std::size_t>(ReadCount());
            items.reserve(count);
            for (std::size_t n = count; n > 0; --n) items.push_back(ReadValue());
            return SaveValue(std::move(items));
        }
        case SaveValue::Kind::Object: {
            SaveValue::Object members;
            const auto count = static_cast<std::size_t>(ReadCount());
            members.reserve(count);
            for (std::size_t n = count; n > 0; --n) {
                std::string name = ReadString();
                members.emplace_back(std::move(name), ReadValue());
            }
            return SaveValue(std::move(members));
        }
        }
        throw SaveFormatError("unknown value kind"); // Check let none through
    }
    std::size_t Remaining() const { return buffer_.Remaining(); }

private:
    SaveValue::Kind ReadKind() {
        const auto kind = Read<std::uint8_t>();
        if (kind > static_cast<std::uint8_t>(SaveValue::Kind::Object)) throw SaveFormatError("unknown value kind");
        return static_cast<SaveValue::Kind>(kind);
    }

    ViewBuffer buffer_;
    std::istream stream_;
    cereal::PortableBinaryInputArchive in_;
};

// Reads the header up to the value tree; throws when it is not a binary save of `typeName`.
void ReadHeader(BoundedReader& in, const std::string& typeName) {
    for (std::size_t i = 0; i < sizeof kMagic; ++i) in.Read<std::uint8_t>(); // checked by the caller
    if (const auto version = in.Read<std::uint8_t>(); version != kFormatVersion)
        throw SaveFormatError("binary save version " + std::to_string(version) + " is not known");
    if (const std::string stored = in.ReadString(); stored != typeName)
        throw SaveFormatError("the data holds a " + stored + ", not a " + typeName);
}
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
        {
            BoundedReader check(*bytes);
            ReadHeader(check, typeName);
            check.Check(0);
            if (check.Remaining() != 0) throw SaveFormatError("bytes follow the saved value");
        }
        BoundedReader in(*bytes);
        ReadHeader(in, typeName);
        return in.ReadValue();
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "load", typeName, e.what());
        return std::nullopt;
    }
}

} // namespace game
