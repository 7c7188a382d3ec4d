#pragma once
// The persistent key-value settings store: integer, float and string values with defaults.
// Changes are kept in memory until Save() (or the store's destruction) writes them atomically.
// Reading a damaged file keeps every entry that can still be read: a file cut short keeps the
// entries before the cut (one warning), an entry of the wrong shape or whose number does not fit
// its type (out of range, not finite) is dropped with one error line and the others are kept. A
// file larger than kMaxFileBytes is damaged too: its settings before that size are kept, the file
// is moved aside ("<name>.oversized-N") with one error line, and a save never writes more.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class SettingsStore {
public:
    explicit SettingsStore(std::string path);
    ~SettingsStore();

    // The store in the user data folder, loaded on first use.
    static SettingsStore& Global();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes pending changes to disk, and nothing when there are none (setting a value it already
    // has is no change). Returns false (and logs an error) when the write failed, and false (one
    // warning per store) while another copy of the game holds the data folder.
    bool Save();
    // Drops unsaved changes and reads the file again (as a restart would).
    void Reload();
    const std::string& path() const { return path_; }

    // Largest settings file read or written.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

private:
    using Value = std::variant<int, float, std::string>;
    void Set(const std::string& key, Value value);
    void ReadEntries(std::string& bytes, bool reportDamage);
    void KeepOversizedAside(std::uintmax_t size);

    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool reportedHeldElsewhere_ = false;
};

// The usual static face of the global store.
class PlayerPrefs {
public:
    static int GetInt(const std::string& k, int d = 0) { return SettingsStore::Global().GetInt(k, d); }
    static float GetFloat(const std::string& k, float d = 0) { return SettingsStore::Global().GetFloat(k, d); }
    static std::string GetString(const std::string& k, const std::string& d = "") {
        return SettingsStore::Global().GetString(k, d);
    }
    static void SetInt(const std::string& k, int v) { SettingsStore::Global().SetInt(k, v); }
    static void SetFloat(const std::string& k, float v) { SettingsStore::Global().SetFloat(k, v); }
    static void SetString(const std::string& k, const std::string& v) { SettingsStore::Global().SetString(k, v); }
    static bool HasKey(const std::string& k) { return SettingsStore::Global().HasKey(k); }
    static void DeleteKey(const std::string& k) { SettingsStore::Global().DeleteKey(k); }
    static void DeleteAll() { SettingsStore::Global().DeleteAll(); }
    static bool Save() { return SettingsStore::Global().Save(); }
};

} // namespace engine
