#include "engine/core/settings.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { Reload(); }

SettingsStore::~SettingsStore() {
    if (dirty_) Save();
}

SettingsStore& SettingsStore::Global() {
    static std::unique_ptr<SettingsStore> store;
    const std::string path = Paths::SettingsFile();
    if (!store || store->path() != path) {
        if (store && store->dirty_) store->Save(); // only what is pending; never recreate folders
        store = std::make_unique<SettingsStore>(path);
    }
    return *store;
}

void SettingsStore::Reload() {
    values_.clear();
    dirty_ = false;
    auto text = ReadFile(path_, 4u << 20);
    if (!text) return;
    try {
        const auto doc = nlohmann::json::parse(*text);
        if (!doc.is_object()) throw std::runtime_error("not an object");
        for (auto& [key, entry] : doc.items()) {
            if (!entry.is_object() || !entry.contains("t") || !entry.contains("v")) continue;
            const std::string type = entry["t"].get<std::string>();
            if (type == "i") values_[key] = entry["v"].get<int>();
            else if (type == "f") values_[key] = entry["v"].get<float>();
            else if (type == "s") values_[key] = entry["v"].get<std::string>();
        }
    } catch (const std::exception& e) {
        values_.clear();
        Log::Warning("Settings file " + path_ + " is damaged and was ignored (" + e.what() + ")");
    }
}

bool SettingsStore::Save() {
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [key, value] : values_) {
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
    std::string error;
    if (!WriteFileAtomic(path_, text, &error)) {
        Log::Error("Could not save settings: " + error);
        return false;
    }
    dirty_ = false;
    return true;
}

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
void SettingsStore::SetInt(const std::string& key, int v) { values_[key] = v; dirty_ = true; }
void SettingsStore::SetFloat(const std::string& key, float v) { values_[key] = v; dirty_ = true; }
void SettingsStore::SetString(const std::string& key, const std::string& v) { values_[key] = v; dirty_ = true; }
bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }
void SettingsStore::DeleteKey(const std::string& key) { dirty_ |= values_.erase(key) != 0; }
void SettingsStore::DeleteAll() { values_.clear(); dirty_ = true; }

} // namespace engine
