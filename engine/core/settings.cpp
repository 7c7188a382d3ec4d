/*
 * Loads a JSON settings file into a map of typed values and writes the map back when something in
 * it has changed. Reload empties the map, reads at most kMaxFileBytes and passes the text to
 * ReadEntries, which runs an EntryReader over it and starts a new one after each entry the parser
 * cannot get through. Setters and deletions change only the map and raise dirty_; Save, the
 * destructor and Global use that flag to tell whether the disk is behind.
 */
#include "engine/core/settings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {

// path_ has to be set before Reload, which reads from it. When no text can be read the store
// starts empty.
SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { Reload(); }

SettingsStore::~SettingsStore() {
    if (dirty_) Save();
}

// The path is asked for again on each call, and a different one replaces the store. The old store
// is destroyed then, so a reference from an earlier call must not be kept across a path change.
SettingsStore& SettingsStore::Global() {
    static std::unique_ptr<SettingsStore> store;
    const std::string path = Paths::SettingsFile();
    if (!store || store->path() != path) {
        if (store && store->dirty_) store->Save(); // only what is pending; never recreate folders
        store = std::make_unique<SettingsStore>(path);
    }
    return *store;
}

namespace {
using Json = nlohmann::json;

// Reads the file as a stream of entries, "key":{"t":type,"v":value}, so one damaged entry costs
// only itself and a file cut short keeps every entry before the cut. Values are converted only
// when they fit their type: a number out of range or not finite drops its entry.
class EntryReader : public nlohmann::json_sax<Json> {
public:
    using Value = std::variant<int, float, std::string>;
    using Accept = std::function<void(const std::string& key, Value value)>;
    using Reject = std::function<void(const std::string& key, const std::string& why)>;

    EntryReader(Accept accept, Reject reject) : accept_(std::move(accept)), reject_(std::move(reject)) {}

    std::string damage; // why the text could not be read to its end, if it could not
    // Counted from where this reader's text began, not from the start of the file; ReadEntries
    // adds its own offset.
    std::size_t damageAt = 0; // bytes read when the damage was found

    // Whether reading stopped inside an entry, whose end can then be looked for.
    bool StoppedInEntry() const { return !damage.empty() && depth_ >= 2; }
    const std::string& entryKey() const { return entryKey_; }

    // Scalars of each kind go to Scalar as a Json value, so type checks can wait until the entry
    // closes and "v" may stand before "t".
    bool null() override { return Scalar(Json()); }
    bool boolean(bool b) override { return Scalar(Json(b)); }
    bool number_integer(number_integer_t i) override { return Scalar(Json(i)); }
    bool number_unsigned(number_unsigned_t u) override { return Scalar(Json(u)); }
    bool number_float(number_float_t d, const string_t&) override { return Scalar(Json(d)); }
    bool string(string_t& s) override { return Scalar(Json(std::move(s))); }
    // JSON text has no binary values, but the SAX interface requires the handler.
    bool binary(binary_t&) override { return Scalar(Json()); }
    bool key(string_t& k) override {
        // Depth 1 is the outer object, whose keys name settings; depth 2 is inside one entry.
        // Deeper keys are ignored, since Finish rejects an entry with anything nested in it.
        if (depth_ == 1) entryKey_ = k;
        else if (depth_ == 2) fieldKey_ = k;
        return true;
    }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    // Also reached for well-formed numbers too large for a double, such as 1e999. Returning false
    // stops the parser and leaves depth_ as it was, which StoppedInEntry relies on.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        damage = ex.what();
        damageAt = position;
        return false;
    }

private:
    bool Open(bool object) {
        if (depth_ == 0 && !object) {
            damage = "(it is not an object)";
            return false;
        }
        // The entry fields are reused from one entry to the next, so they are cleared here;
        // otherwise an entry lacking "v" would inherit the previous one's value.
        if (depth_ == 1) {
            entryIsObject_ = object;
            type_.reset();
            value_ = Json();
            hasValue_ = false;
            nested_ = false;
        } else if (depth_ >= 2) {
            nested_ = true;
        }
        ++depth_;
        return true;
    }
    bool Close() {
        // Only the step from depth 2 to 1 ends an entry. A nested container closes from 3 to 2 and
        // the outer object from 1 to 0.
        if (--depth_ == 1) Finish();
        return true;
    }
    bool Scalar(Json v) {
        if (depth_ == 0) {
            damage = "(it is not an object)";
            return false;
        }
        // A bare value such as "volume": 5 costs only that setting; parsing continues.
        if (depth_ == 1) {
            reject_(entryKey_, "it is not a typed entry");
        } else if (depth_ == 2) {
            // A "t" that is not a string becomes "?", which matches no type in Finish, so the
            // entry is dropped as being of unknown type.
            if (fieldKey_ == "t") type_ = v.is_string() ? v.get<std::string>() : std::string("?");
            else if (fieldKey_ == "v") value_ = std::move(v), hasValue_ = true;
        }
        return true;
    }
    // Runs once per closed entry and ends in exactly one accept_ or reject_ call. The shape is
    // checked first, so type_ is known to be set when it is dereferenced below.
    void Finish() {
        if (!entryIsObject_ || nested_ || !type_ || !hasValue_) return reject_(entryKey_, "it is not a typed entry");
        if (*type_ == "i") {
            if (auto i = AsInt(value_)) return accept_(entryKey_, *i);
            return reject_(entryKey_, "its value " + value_.dump() + " is not a whole number within the integer range");
        }
        if (*type_ == "f") {
            if (auto f = AsFloat(value_)) return accept_(entryKey_, *f);
            return reject_(entryKey_, "its value " + value_.dump() + " is not a finite number within the float range");
        }
        if (*type_ == "s") {
            if (value_.is_string()) return accept_(entryKey_, value_.get<std::string>());
            return reject_(entryKey_, "its value is not a string");
        }
        reject_(entryKey_, "its type is not known");
    }

    // The parser stores 5 as unsigned, -5 as signed and 5.0 as floating point, so each form has
    // its own range test. 5.0 gives 5, while 5.5 and 2147483648 give nothing.
    static std::optional<int> AsInt(const Json& v) {
        constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        // is_number_integer() is true for unsigned values too; they are left to the next branch,
        // because a large one would turn negative as int64_t.
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            const auto i = v.get<std::int64_t>();
            if (i >= lo && i <= hi) return static_cast<int>(i);
        } else if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(hi)) return static_cast<int>(u);
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            // The range is tested before the cast, as converting an out-of-range double to int is
            // undefined.
            if (std::isfinite(d) && d == std::trunc(d) && d >= lo && d <= hi) return static_cast<int>(d);
        }
        return std::nullopt;
    }
    // Whole numbers are accepted as well, so 1 becomes 1.0f. 1e39 is finite as a double but beyond
    // the largest float, about 3.4e38, and is refused.
    static std::optional<float> AsFloat(const Json& v) {
        if (!v.is_number()) return std::nullopt;
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(d);
    }

    Accept accept_;
    Reject reject_;
    int depth_ = 0;
    std::string entryKey_, fieldKey_;
    bool entryIsObject_ = false, hasValue_ = false, nested_ = false;
    std::optional<std::string> type_;
    Json value_;
};
} // namespace

void SettingsStore::Reload() {
    values_.clear();
    dirty_ = false;
    std::error_code ec;
    // With an error code a missing file does not throw. The size returned on failure is the
    // largest uintmax_t, so ec must be tested before comparing.
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    const bool oversized = !ec && size > kMaxFileBytes;
    auto text = ReadFileHead(path_, kMaxFileBytes);
    if (!text) return;
    // The cut in an oversized file always looks like damage, so that warning is held back;
    // KeepOversizedAside logs the event instead. It runs afterwards because its message counts the
    // values read here.
    ReadEntries(*text, !oversized);
    if (oversized) KeepOversizedAside(size);
}

// Changes bytes while recovering, so the caller's text is not intact afterwards.
void SettingsStore::ReadEntries(std::string& bytes, bool reportDamage) {
    // When a key occurs twice, the later readable entry wins.
    auto accept = [this](const std::string& key, EntryReader::Value value) { values_[key] = std::move(value); };
    auto reject = [this](const std::string& key, const std::string& why) {
        Log::Error("Settings file " + path_ + ": the setting \"" + key + "\" was dropped: " + why);
    };
    auto damaged = [&](const std::string& why) {
        if (reportDamage)
            Log::Warning("Settings file " + path_ + " is damaged (" + why + "); " + std::to_string(values_.size()) +
                         " readable settings were kept");
    };
    // An entry the parser cannot read (a number it cannot hold, a stray character) is skipped to
    // its closing brace and reading goes on with the next entry: the comma before it becomes the
    // opening brace of the rest.
    for (std::size_t start = 0;;) {
        // A new reader for each pass starts again at depth 0 with no damage recorded.
        EntryReader reader(accept, reject);
        Json::sax_parse(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), &reader);
        if (reader.damage.empty()) return;
        // Outside an entry there is no closing brace to resume from, so reading ends with what was
        // collected.
        if (!reader.StoppedInEntry()) return damaged(reader.damage);
        const std::size_t close = bytes.find('}', start + reader.damageAt);
        const std::size_t next = close == std::string::npos ? close : bytes.find_first_not_of(" \t\r\n", close + 1);
        // No closing brace, or nothing after it, means the text was cut short: one warning covers
        // it and the entry is not reported separately.
        if (next == std::string::npos) return damaged(reader.damage);
        reject(reader.entryKey(), "its value cannot be read (" + reader.damage + ")");
        // A closing brace here ends the outer object, so the skipped entry was the last one and no
        // further warning is due.
        if (bytes[next] != ',') {
            if (bytes[next] != '}') damaged("after the setting \"" + reader.entryKey() + "\"");
            return;
        }
        // In {"a":{"t":"f","v":1e999},"b":{...}} the comma after a's entry is overwritten, and the
        // next pass parses {"b":{...}}. start moves forward each time, so the loop ends.
        bytes[next] = '{';
        start = next;
    }
}

// A file too large to be read whole is read as one cut short at the limit: the settings before
// the cut are kept, the file itself is moved to the first free "<name>.oversized-N", and the next
// save writes the kept settings.
void SettingsStore::KeepOversizedAside(std::uintmax_t size) {
    std::string kept = "it was left in place (another copy of the game is using its folder)";
    if (Paths::MayWrite(path_)) {
        std::string aside;
        std::error_code ec;
        // The empty name lets the first round in; after that the loop runs until a name is not in
        // use.
        for (int n = 1; aside.empty() || std::filesystem::exists(aside, ec); ++n)
            aside = path_ + ".oversized-" + std::to_string(n);
        std::filesystem::rename(path_, aside, ec);
        kept = ec ? "it could not be moved aside (" + ec.message() + ")" : "it was kept as " + aside;
        // Reload has cleared the flag, so without this the kept settings would exist only in
        // memory and no save would write them.
        dirty_ = true;
    }
    Log::Error("Settings file " + path_ + " is " + std::to_string(size) + " bytes, more than the " +
               std::to_string(kMaxFileBytes) + " a settings file may have; " + kept + ", and the " +
               std::to_string(values_.size()) + " readable settings before the cut were kept");
}

// Write permission is checked before dirty_, so the result is false while the folder is held
// elsewhere even if nothing is pending. Every failing path leaves dirty_ set, and a later call
// tries again.
bool SettingsStore::Save() {
    if (!Paths::MayWrite(path_)) {
        if (!reportedHeldElsewhere_)
            Log::Warning("Settings are not saved: another copy of the game is using the folder of " + path_);
        reportedHeldElsewhere_ = true;
        return false;
    }
    if (!dirty_) return true; // the file holds every value already
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values_) {
        // The tags mirror what EntryReader::Finish accepts: an int 5 under "volume" is written as
        // "volume":{"t":"i","v":5}. A new value type needs a branch in both places.
        if (auto* i = std::get_if<int>(&value)) doc[key] = {{"t", "i"}, {"v", *i}};
        else if (auto* f = std::get_if<float>(&value)) doc[key] = {{"t", "f"}, {"v", *f}};
        else doc[key] = {{"t", "s"}, {"v", std::get<std::string>(value)}};
    }
    std::string text;
    try {
        text = doc.dump();
    } catch (const std::exception&) {
        // A string value that is not valid UTF-8: keep every other value, mark the bad bytes.
        Log::Error("Settings hold a string that is not valid UTF-8; its bad bytes are saved as U+FFFD");
        text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // Checked before writing, because Reload would cut a larger file at the limit.
    if (text.size() > kMaxFileBytes) {
        Log::Error("Could not save settings: they would take " + std::to_string(text.size()) +
                   " bytes, more than the " + std::to_string(kMaxFileBytes) +
                   " a settings file may have; the previous file is kept");
        return false;
    }
    std::string error;
    if (!WriteFileAtomic(path_, text, &error)) {
        Log::Error("Could not save settings: " + error);
        return false;
    }
    dirty_ = false;
    return true;
}

// The getters do not convert between types: a value stored as an int yields the default from
// GetFloat, just as a missing key does.
int SettingsStore::GetInt(const std::string& key, int d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return d;
}
float SettingsStore::GetFloat(const std::string& key, float d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return d;
}
std::string SettingsStore::GetString(const std::string& key, const std::string& d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return d;
}
// A value set again unchanged leaves nothing to save: a save writes the file once per change.
void SettingsStore::Set(const std::string& key, Value v) {
    auto it = values_.find(key);
    // Variants are equal only if they hold the same type, so replacing int 1 with float 1.0 counts
    // as a change.
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}
void SettingsStore::SetInt(const std::string& key, int v) { Set(key, v); }
void SettingsStore::SetFloat(const std::string& key, float v) { Set(key, v); }
void SettingsStore::SetString(const std::string& key, const std::string& v) { Set(key, v); }
bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }
// The |= keeps an earlier pending change when the key to erase is absent.
void SettingsStore::DeleteKey(const std::string& key) { dirty_ |= values_.erase(key) != 0; }
void SettingsStore::DeleteAll() {
    // Must come before clear(), after which the map would look as if there had been nothing to
    // delete.
    dirty_ |= !values_.empty();
    values_.clear();
}

} // namespace engine
