/*
 * Supports the record templates with the parts that need no template: cutting a field list into
 * names, reading a floating-point number and raising the shape error. ReadFloating ends in
 * ThrowShape for whatever it cannot accept.
 */
#include "game/savestorage/save_record.h"

namespace game::save_detail {

// The names are views into `list`, so its text must outlive them; FieldNames passes a string
// literal. Their order must stay that of the fields, since VisitFields pairs them by position.
std::vector<std::string_view> SplitFieldNames(std::string_view list) {
    std::vector<std::string_view> names;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && isSpace(name.front())) name.remove_prefix(1);
        while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
        names.push_back(name);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

void ThrowShape(std::string_view expected, const SaveValue& got) {
    // Indexed by kind, so the order must follow SaveValue::Kind.
    static constexpr const char* kKinds[] = {"null", "true or false", "a whole number", "a number",
                                             "a string", "a list", "an object"};
    throw SaveFormatError("expected " + std::string(expected) + ", found " +
                          kKinds[static_cast<int>(got.kind())]);
}

double ReadFloating(const SaveValue& stored) {
    switch (stored.kind()) {
    case SaveValue::Kind::Int: return static_cast<double>(stored.AsInt());
    case SaveValue::Kind::Float: return stored.AsFloat();
    case SaveValue::Kind::String: {
        const std::string& s = stored.AsString();
        // These spellings must match what NonFinite writes; other strings fall through to the
        // error.
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<double>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
        break;
    }
    default: break;
    }
    ThrowShape("a number", stored);
}

} // namespace game::save_detail
