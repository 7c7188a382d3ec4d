/*
 * Stores a SaveValue tree as an XML document and rebuilds it. WriteValue and ReadValue mirror each
 * other, recursing through lists and objects and relying on the `type` attribute to tell the kinds
 * apart. Helpers signal bad data by throwing; the two public methods catch standard exceptions,
 * log them and return false or nullopt. Loading checks size, syntax and root type before any value
 * is read.
 */
#include <pugixml.hpp>

#include <charconv>
#include <ostream>
#include <sstream>

#include "game/savestorage/serializers.h"

namespace game {
namespace {
// Indexed by the numeric value of SaveValue::Kind, so the order must follow that enum. ReadValue
// compares against the same words, and renaming one makes existing documents unreadable.
constexpr const char* kTypeNames[] = {"null", "bool", "int", "float", "string", "list", "object"};

// to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 becomes "0.1". It adds no terminating NUL, hence the string built from
// a range.
std::string FormatDouble(double d) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, end);
}

void WriteValue(pugi::xml_node node, const SaveValue& v) {
    node.append_attribute("type") = kTypeNames[static_cast<int>(v.kind())];
    switch (v.kind()) {
    case SaveValue::Kind::Null: break;
    case SaveValue::Kind::Bool: node.text() = v.AsBool() ? "true" : "false"; break;
    case SaveValue::Kind::Int: node.text() = std::to_string(v.AsInt()).c_str(); break;
    case SaveValue::Kind::Float: node.text() = FormatDouble(v.AsFloat()).c_str(); break;
    case SaveValue::Kind::String:
        // The text is handed over as a C string, so a NUL would silently cut off the rest.
        if (v.AsString().find('\0') != std::string::npos) throw SaveFormatError("XML text cannot hold a NUL character");
        // An empty string gets no text node; on loading, the missing text reads as empty again.
        if (!v.AsString().empty()) node.append_child(pugi::node_pcdata).set_value(v.AsString().c_str());
        break;
    case SaveValue::Kind::Array:
        for (const SaveValue& item : v.AsArray()) WriteValue(node.append_child("item"), item);
        break;
    case SaveValue::Kind::Object:
        for (const auto& [name, member] : v.AsObject()) WriteValue(node.append_child(name.c_str()), member);
        break;
    }
}

// The whole text must be one number in range. "12x" stops early and is refused, as are "1.5" for
// an integer, an empty text and leading spaces.
template <class N>
N ParseNumber(std::string_view s) {
    N n{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size())
        throw SaveFormatError("'" + std::string(s) + "' is not a number");
    return n;
}

// Element names cannot hold '<' or '>': types such as "list<int32>" get a neutral root element
// <value of="list<int32>">.
bool IsElementName(const std::string& typeName) { return typeName.find_first_of("<>,") == std::string::npos; }

SaveValue ReadValue(pugi::xml_node node, int depth) {
    // Recursion follows the nesting of the input, so this limit keeps a deeply nested document
    // from exhausting the stack. The root counts as depth 0.
    if (depth > kMaxSaveDepth) throw SaveFormatError("the document is nested too deeply");
    const std::string_view type = node.attribute("type").value();
    const std::string_view text = node.child_value();
    if (type == "null") return SaveValue();
    if (type == "bool") {
        if (text != "true" && text != "false")
            throw SaveFormatError("'" + std::string(text) + "' is not true or false");
        return SaveValue(text == "true");
    }
    if (type == "int") return SaveValue(ParseNumber<std::int64_t>(text));
    if (type == "float") return SaveValue(ParseNumber<double>(text));
    if (type == "string") return SaveValue(std::string(text));
    if (type == "list") {
        SaveValue::Array items;
        // Children with other names are skipped, and the items keep document order.
        for (pugi::xml_node child : node.children("item")) items.push_back(ReadValue(child, depth + 1));
        return SaveValue(std::move(items));
    }
    if (type == "object") {
        SaveValue::Object members;
        // The loader keeps whitespace as text nodes, so only elements may count as members.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) members.emplace_back(child.name(), ReadValue(child, depth + 1));
        return SaveValue(std::move(members));
    }
    throw SaveFormatError("element <" + std::string(node.name()) + "> has no known type");
}
} // namespace

// The tree is built completely before anything is written, so a value that cannot be stored fails
// with the stream untouched.
bool SaveGameXmlSerializer::SerializeValue(const SaveValue& value, const std::string& typeName, std::ostream& stream,
                                           const TextEncoding&) {
    try {
        pugi::xml_document doc;
        auto decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        const bool plainName = IsElementName(typeName);
        pugi::xml_node root = doc.append_child(plainName ? typeName.c_str() : "value");
        if (!plainName) root.append_attribute("of") = typeName.c_str();
        WriteValue(root, value);
        // Raw output: no indentation, so whitespace inside strings is never confused with layout.
        doc.save(stream, "", pugi::format_raw, pugi::encoding_utf8);
        // Writing to a standard stream normally reports failure through its state rather than by
        // throwing, so it is checked here.
        if (!stream) throw std::runtime_error("the stream refused the bytes");
        return true;
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "save", typeName, e.what());
        return false;
    }
}

std::optional<SaveValue> SaveGameXmlSerializer::DeserializeValue(const std::string& typeName, std::istream& stream,
                                                                 const TextEncoding&) {
    try {
        auto bytes = save_detail::ReadBounded(stream);
        if (!bytes)
            throw SaveFormatError("the document is larger than " + std::to_string(kMaxSerializedBytes) + " bytes");
        pugi::xml_document doc; // parses in place: its strings point into `bytes`, which outlives it
        // Keep whitespace-only strings and carriage returns exactly as saved.
        const unsigned flags = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
        const pugi::xml_parse_result parsed =
            doc.load_buffer_inplace(bytes->data(), bytes->size(), flags, pugi::encoding_utf8);
        if (!parsed) throw SaveFormatError(std::string("not an XML document: ") + parsed.description());
        const pugi::xml_node root = doc.document_element();
        const bool plainName = IsElementName(typeName);
        const bool sameType =
            plainName ? typeName == root.name()
                      : std::string_view(root.name()) == "value" && typeName == root.attribute("of").value();
        // For the type "list<int32>" the root must be <value> with a matching `of`; for a plain
        // name, the root's own name must match exactly.
        if (!sameType)
            throw SaveFormatError("the document holds a " + std::string(root.name()) + ", not a " + typeName);
        return ReadValue(root, 0);
    } catch (const std::exception& e) {
        save_detail::LogSerializerFailure(Name(), "load", typeName, e.what());
        return std::nullopt;
    }
}

} // namespace game
