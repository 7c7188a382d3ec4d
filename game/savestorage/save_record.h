#pragma once
// Saved records: declare the fields once, get JSON, XML and binary from that one list.
//
// A record type lists its saved fields with BRAWLORA_SAVE_RECORD inside its body, in declaration
// order; the list is what gets saved, member names are the field names:
//
//     struct GameData {
//         int coinAmount = 0;
//         std::optional<std::string> playerName_1; // a string that may be missing (JSON null)
//         std::vector<int> unlockedWeaponIds;
//         BRAWLORA_SAVE_RECORD(GameData, coinAmount, playerName_1, unlockedWeaponIds)
//     };
//
// The record needs a constructor without arguments: loading starts from it, fills every field that
// the stored document has and leaves the others at their constructor values; stored members the
// record does not list are ignored.
//
// Field types that can be saved: bool, whole numbers up to 64 bits, float, double, enums (as their
// number), std::string, std::optional<X> (none is saved as null), std::vector<X>, and other
// records. Saving converts the record into a SaveValue tree (below); every serializer writes and
// reads that tree, so adding a serializer never touches the records.
//
// This header is light on purpose (no JSON, XML or archive library): record headers include it.
#include <cmath>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace game {

// A format-neutral value: what a record looks like on its way to or from a serializer.
// Objects keep their members in declaration order.
class SaveValue {
public:
    using Array = std::vector<SaveValue>;
    using Member = std::pair<std::string, SaveValue>;
    using Object = std::vector<Member>;
    enum class Kind { Null, Bool, Int, Float, String, Array, Object };

    SaveValue() = default;
    SaveValue(std::nullptr_t) {}
    SaveValue(bool b) : data_(b) {}
    SaveValue(std::int64_t i) : data_(i) {}
    SaveValue(double d) : data_(d) {}
    SaveValue(std::string s) : data_(std::move(s)) {}
    SaveValue(const char* s) : data_(std::string(s)) {} // not the bool constructor
    SaveValue(Array a) : data_(std::move(a)) {}
    SaveValue(Object o) : data_(std::move(o)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    bool AsBool() const { return std::get<bool>(data_); }
    std::int64_t AsInt() const { return std::get<std::int64_t>(data_); }
    double AsFloat() const { return std::get<double>(data_); }
    const std::string& AsString() const { return std::get<std::string>(data_); }
    const Array& AsArray() const { return std::get<Array>(data_); }
    const Object& AsObject() const { return std::get<Object>(data_); }
    Array& AsArray() { return std::get<Array>(data_); }
    Object& AsObject() { return std::get<Object>(data_); }

    // The member named `name` of an object, or nullptr (also for non-objects).
    const SaveValue* Find(std::string_view name) const {
        if (kind() != Kind::Object) return nullptr;
        for (const auto& [key, value] : AsObject())
            if (key == name) return &value;
        return nullptr;
    }

    friend bool operator==(const SaveValue&, const SaveValue&) = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> data_;
};

// Thrown while turning a SaveValue into a field of the wrong shape (a string where a number is
// declared, a number out of range, ...). Serializers catch it and report the load as failed.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects a loaded document may have; deeper input is refused so a
// hostile file cannot exhaust the stack.
inline constexpr int kMaxSaveDepth = 64;

namespace save_detail {

// Field names of a record, split once from the stringified macro argument list.
std::vector<std::string_view> SplitFieldNames(std::string_view list);

template <class Record>
const std::vector<std::string_view>& FieldNames(const char* list) {
    static const std::vector<std::string_view> names = SplitFieldNames(list);
    return names;
}

template <class Visitor, class... Fields>
void VisitFields(Visitor& visitor, const std::vector<std::string_view>& names, Fields&... fields) {
    std::size_t i = 0;
    (visitor(names[i++], fields), ...);
}

} // namespace save_detail

#define BRAWLORA_SAVE_RECORD(Type, ...)                                                            \
    static constexpr std::string_view SaveTypeName() { return #Type; }                            \
    template <class SaveVisitor>                                                                   \
    void VisitSaveFields(SaveVisitor& visitor) {                                                   \
        ::game::save_detail::VisitFields(visitor, ::game::save_detail::FieldNames<Type>(#__VA_ARGS__), \
                                         __VA_ARGS__);                                             \
    }                                                                                              \
    template <class SaveVisitor>                                                                   \
    void VisitSaveFields(SaveVisitor& visitor) const {                                             \
        ::game::save_detail::VisitFields(visitor, ::game::save_detail::FieldNames<Type>(#__VA_ARGS__), \
                                         __VA_ARGS__);                                             \
    }

template <class T>
concept SaveRecord = requires(T& t) {
    { T::SaveTypeName() } -> std::convertible_to<std::string_view>;
};

namespace save_detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool>;

// A float through its shortest decimal form, so 0.1f is saved as 0.1 and not 0.10000000149.
inline double FloatToDouble(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

// Non-finite numbers have no JSON form; they are saved as these strings (and read back).
inline SaveValue NonFinite(double d) {
    if (std::isnan(d)) return SaveValue(std::string("NaN"));
    return SaveValue(std::string(d > 0 ? "Infinity" : "-Infinity"));
}

} // namespace save_detail

// The name a serializer stores beside a value to tell whether it is the expected type.
template <class T>
std::string SaveTypeNameOf() {
    using namespace save_detail;
    if constexpr (SaveRecord<T>) return std::string(T::SaveTypeName());
    else if constexpr (std::same_as<T, bool>) return "bool";
    else if constexpr (std::is_enum_v<T>) return "enum";
    else if constexpr (WholeNumber<T>) return (std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
    else if constexpr (std::same_as<T, float>) return "float";
    else if constexpr (std::same_as<T, double>) return "double";
    else if constexpr (std::same_as<T, std::string>) return "string";
    else if constexpr (IsOptional<T>::value) return "optional<" + SaveTypeNameOf<typename T::value_type>() + ">";
    else if constexpr (IsVector<T>::value) return "list<" + SaveTypeNameOf<typename T::value_type>() + ">";
    else static_assert(sizeof(T) == 0, "type cannot be saved: declare it with BRAWLORA_SAVE_RECORD");
}

template <class T>
SaveValue ToSaveValue(const T& value);
template <class T>
void FromSaveValue(const SaveValue& stored, T& out);

namespace save_detail {

struct RecordWriter {
    SaveValue::Object& members;
    template <class F>
    void operator()(std::string_view name, const F& field) {
        members.emplace_back(std::string(name), ToSaveValue(field));
    }
};

struct RecordReader {
    const SaveValue& stored;
    template <class F>
    void operator()(std::string_view name, F& field) {
        if (const SaveValue* member = stored.Find(name)) FromSaveValue(*member, field);
    }
};

[[noreturn]] void ThrowShape(std::string_view expected, const SaveValue& got);

template <class N>
N CheckedNumber(const SaveValue& stored) {
    std::int64_t i = 0;
    if (stored.kind() == SaveValue::Kind::Int) {
        i = stored.AsInt();
    } else if (stored.kind() == SaveValue::Kind::Float && std::trunc(stored.AsFloat()) == stored.AsFloat() &&
               std::abs(stored.AsFloat()) < 9.2e18) {
        i = static_cast<std::int64_t>(stored.AsFloat()); // 3.0 is a whole number too
    } else {
        ThrowShape("a whole number", stored);
    }
    if constexpr (std::is_signed_v<N>) {
        if (i < std::numeric_limits<N>::min() || i > std::numeric_limits<N>::max())
            throw SaveFormatError("number " + std::to_string(i) + " is out of range");
    } else {
        if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<N>::max())
            throw SaveFormatError("number " + std::to_string(i) + " is out of range");
    }
    return static_cast<N>(i);
}

double ReadFloating(const SaveValue& stored);

} // namespace save_detail

template <class T>
SaveValue ToSaveValue(const T& value) {
    using namespace save_detail;
    if constexpr (SaveRecord<T>) {
        SaveValue::Object members;
        RecordWriter writer{members};
        value.VisitSaveFields(writer);
        return SaveValue(std::move(members));
    } else if constexpr (std::same_as<T, bool>) {
        return SaveValue(value);
    } else if constexpr (std::is_enum_v<T>) {
        return SaveValue(static_cast<std::int64_t>(value));
    } else if constexpr (WholeNumber<T>) {
        static_assert(sizeof(T) < 8 || std::is_signed_v<T>, "64-bit unsigned numbers cannot be saved");
        return SaveValue(static_cast<std::int64_t>(value));
    } else if constexpr (std::floating_point<T>) {
        const double d = std::same_as<T, float> ? FloatToDouble(static_cast<float>(value)) : static_cast<double>(value);
        return std::isfinite(d) ? SaveValue(d) : NonFinite(d);
    } else if constexpr (std::same_as<T, std::string>) {
        return SaveValue(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? ToSaveValue(*value) : SaveValue();
    } else if constexpr (IsVector<T>::value) {
        SaveValue::Array items;
        items.reserve(value.size());
        for (const auto& item : value) items.push_back(ToSaveValue(static_cast<const typename T::value_type&>(item)));
        return SaveValue(std::move(items));
    } else {
        static_assert(sizeof(T) == 0, "type cannot be saved: declare it with BRAWLORA_SAVE_RECORD");
    }
}

// Fills `out` from `stored`. Throws SaveFormatError when the shapes do not match.
template <class T>
void FromSaveValue(const SaveValue& stored, T& out) {
    using namespace save_detail;
    using Kind = SaveValue::Kind;
    if constexpr (SaveRecord<T>) {
        if (stored.kind() != Kind::Object) ThrowShape("an object", stored);
        RecordReader reader{stored};
        out.VisitSaveFields(reader);
    } else if constexpr (std::same_as<T, bool>) {
        if (stored.kind() != Kind::Bool) ThrowShape("true or false", stored);
        out = stored.AsBool();
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(CheckedNumber<std::underlying_type_t<T>>(stored));
    } else if constexpr (WholeNumber<T>) {
        out = CheckedNumber<T>(stored);
    } else if constexpr (std::floating_point<T>) {
        const double d = ReadFloating(stored);
        // Only a damaged save holds a finite number beyond the field's range; converting it would
        // be undefined.
        if (std::isfinite(d) && std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            throw SaveFormatError("number " + std::to_string(d) + " is out of range");
        out = static_cast<T>(d);
    } else if constexpr (std::same_as<T, std::string>) {
        if (stored.kind() == Kind::Null) out.clear();
        else if (stored.kind() == Kind::String) out = stored.AsString();
        else ThrowShape("a string", stored);
    } else if constexpr (IsOptional<T>::value) {
        if (stored.IsNull()) {
            out.reset();
        } else {
            typename T::value_type inner{};
            FromSaveValue(stored, inner);
            out = std::move(inner);
        }
    } else if constexpr (IsVector<T>::value) {
        if (stored.kind() != Kind::Array) ThrowShape("a list", stored);
        T items;
        items.reserve(stored.AsArray().size());
        for (const SaveValue& item : stored.AsArray()) {
            typename T::value_type element{};
            FromSaveValue(item, element);
            items.push_back(std::move(element));
        }
        out = std::move(items);
    } else {
        static_assert(sizeof(T) == 0, "type cannot be loaded: declare it with BRAWLORA_SAVE_RECORD");
    }
}

} // namespace game
