#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string_view>
#include <vector>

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

using JsonSax = nlohmann::json_sax<Json>;

// Loading reads the text twice with the streaming parser instead of building the library's own
// tree and copying it into a SaveValue tree: the first pass checks the syntax and the nesting
// and counts the entries of every list and object, the second builds the SaveValue tree with each
// container sized once from its count. The only memory besides the text and the finished tree is
// one count per container.

// Counts entries per container, in the order the containers start.
class CountingSax : public JsonSax {
public:
    std::vector<std::uint32_t> counts;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { throw SaveFormatError("binary JSON values are not read"); }
    bool start_object(std::size_t) override { return Start(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override { return Start(); }
    bool end_array() override { return End(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        throw SaveFormatError(ex.what());
    }

private:
    bool Value() {
        if (!open_.empty()) ++counts[open_.back()];
        return true;
    }
    bool Start() {
        Value();
        if (open_.size() > static_cast<std::size_t>(kMaxSaveDepth))
            throw SaveFormatError("the document is nested too deeply");
        open_.push_back(counts.size());
        counts.push_back(0);
        return true;
    }
    bool End() {
        open_.pop_back();
        return true;
    }
    std::vector<std::size_t> open_; // indices into counts of the containers being read
};

// Builds the tree from text that CountingSax accepted, with its counts.
class BuildingSax : public JsonSax {
public:
    explicit BuildingSax(const std::vector<std::uint32_t>& counts) : counts_(counts) {}
    SaveValue root;

    bool null() override { return Add(SaveValue()); }
    bool boolean(bool b) override { return Add(SaveValue(b)); }
    bool number_integer(number_integer_t i) override { return Add(SaveValue(static_cast<std::int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) override {
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Add(SaveValue(static_cast<double>(u)));
        return Add(SaveValue(static_cast<std::int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return Add(SaveValue(static_cast<double>(d))); }
    bool string(string_t& s) override { return Add(SaveValue(std::move(s))); }
    bool binary(binary_t&) override { throw SaveFormatError("binary JSON values are not read"); }
    bool start_object(std::size_t) override {
        SaveValue::Object members;
        members.reserve(NextCount());
        return Open(SaveValue(std::move(members)));
    }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override {
        SaveValue::Array items;
        items.reserve(NextCount());
        return Open(SaveValue(std::move(items)));
    }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        throw SaveFormatError(ex.what());
    }

private:
    std::size_t NextCount() {
        if (next_ >= counts_.size()) throw SaveFormatError("the document changed between passes");
        return counts_[next_++];
    }
    // Places `v` in the open container (or as the root) and returns where it now lives. Containers
    // were sized from their counts, so an added element never moves an open one.
    SaveValue* Place(SaveValue v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        SaveValue& parent = *open_.back();
        if (parent.kind() == SaveValue::Kind::Array) {
            parent.AsArray().push_back(std::move(v));
            return &parent.AsArray().back();
        }
        parent.AsObject().emplace_back(std::move(key_), std::move(v));
        return &parent.AsObject().back().second;
    }
    bool Add(SaveValue v) {
        Place(std::move(v));
        return true;
    }
    bool Open(SaveValue container) {
        open_.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    const std::vector<std::uint32_t>& counts_;
    std::size_t next_ = 0;
    std::vector<SaveValue*> open_;
    std::string key_;
};

SaveValue ParseJson(std::string_view text) {
    CountingSax counter;
    Json::sax_parse(text, &counter);
    BuildingSax builder(counter.counts);
    Json::sax_parse(text, &builder);
    return std::move(builder.root);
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
        if (!bytes)
            throw SaveFormatError("the document is larger than " + std::to_string(kMaxSerializedBytes) + " bytes");
        return ParseJson(encoding.TextView(*bytes));
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "load", typeName, e.what());
        return std::nullopt;
    }
}

} // namespace game
