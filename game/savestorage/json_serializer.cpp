#include <nlohmann/json.hpp>

#include <ostream>

#include "game/savestorage/serializers.h"

namespace game {
namespace {
using Json = nlohmann::ordered_json;

Json ToJson(const SaveValue& v) {
    switch (v.kind()) {
    case SaveValue::Kind::Null: return nullptr;
    case SaveValue::Kind::Bool: return v.AsBool();
    case SaveValue::Kind::Int: return v.AsInt();
    case SaveValue::Kind::Float: return v.AsFloat();
    case SaveValue::Kind::String: return v.AsString();
    case SaveValue::Kind::Array: {
        Json a = Json::array();
        for (const SaveValue& item : v.AsArray()) a.push_back(ToJson(item));
        return a;
    }
    case SaveValue::Kind::Object: {
        Json o = Json::object();
        for (const auto& [name, member] : v.AsObject()) o[name] = ToJson(member);
        return o;
    }
    }
    return nullptr;
}

SaveValue FromJson(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return SaveValue();
    case Json::value_t::boolean: return SaveValue(j.get<bool>());
    case Json::value_t::number_integer: return SaveValue(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return SaveValue(static_cast<double>(u));
        return SaveValue(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return SaveValue(j.get<double>());
    case Json::value_t::string: return SaveValue(j.get<std::string>());
    case Json::value_t::array: {
        SaveValue::Array items;
        items.reserve(j.size());
        for (const Json& item : j) items.push_back(FromJson(item));
        return SaveValue(std::move(items));
    }
    case Json::value_t::object: {
        SaveValue::Object members;
        members.reserve(j.size());
        for (const auto& [name, member] : j.items()) members.emplace_back(name, FromJson(member));
        return SaveValue(std::move(members));
    }
    default: throw SaveFormatError("binary JSON values are not read");
    }
}
} // namespace

bool SaveGameJsonSerializer::SerializeValue(const SaveValue& value, const std::string& typeName, std::ostream& stream,
                                            const TextEncoding& encoding) {
    try {
        // Strict: a string that is not valid UTF-8 fails the save instead of being mangled.
        const std::string text = ToJson(value).dump(-1, ' ', false, Json::error_handler_t::strict);
        const std::string bytes = std::string(encoding.Preamble()) + encoding.GetBytes(text);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!stream) throw std::runtime_error("the stream refused the bytes");
        return true;
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "save", typeName, e.what());
        return false;
    }
}

std::optional<SaveValue> SaveGameJsonSerializer::DeserializeValue(const std::string& typeName, std::istream& stream,
                                                                  const TextEncoding& encoding) {
    try {
        const auto bytes = save_detail::ReadBounded(stream);
        if (!bytes) throw SaveFormatError("the document is larger than " + std::to_string(kMaxSerializedBytes) + " bytes");
        const std::string text = encoding.ReadText(*bytes);
        auto limitDepth = [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxSaveDepth) throw SaveFormatError("the document is nested too deeply");
            return true;
        };
        return FromJson(Json::parse(text, limitDepth));
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "load", typeName, e.what());
        return std::nullopt;
    }
}

} // namespace game
