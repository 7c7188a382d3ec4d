/*
 * Works out the game's folders and decides whether this process may write in the user data folder.
 * The folder is resolved anew on each call, and the saves, data and settings paths are built on
 * it. ClaimUserDataDir stores its outcome and the folder in one process-wide record, which
 * MayWrite consults later.
 */
#include "engine/core/paths.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/web_storage.h"
#endif

#include <cstdlib>
#include <filesystem>

#include "engine/core/files.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
std::string g_override;

struct DataDirClaim {
    Paths::Claim claim = Paths::Claim::Unclaimed;
    fs::path folder; // absolute, normal form
    FileLock lock;
};
DataDirClaim& TheClaim() {
    static DataDirClaim claim;
    return claim;
}

// Makes paths comparable part by part without needing them to exist; if the current folder cannot
// be found, the path is normalised as given.
fs::path Normal(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? fs::path(path) : absolute).lexically_normal();
}
#ifndef __EMSCRIPTEN__
// The per-user folder SDL_GetPrefPath("Brawlora", "Brawlora") names on Linux, found without
// loading SDL (a headless run loads no display library): $XDG_DATA_HOME/Brawlora/Brawlora, else
// $HOME/.local/share/Brawlora/Brawlora; empty when neither variable is set.
std::string PrefPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string dir;
    // An empty variable counts as unset. With HOME at "/home/u" and no XDG_DATA_HOME, the result
    // is "/home/u/.local/share/Brawlora/Brawlora".
    if (xdg && *xdg) dir = xdg;
    else if (home && *home) dir = std::string(home) + (std::string(home).back() == '/' ? "" : "/") + ".local/share";
    else return {};
    if (dir.back() != '/') dir += '/'; // as SDL: one slash between, whatever the variable ends with
    return dir + "Brawlora/Brawlora";
}
#endif
// Keeps at least one character, so the root "/" survives while "a//" becomes "a".
std::string Trim(std::string s) {
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}
} // namespace

void Paths::SetUserDataDir(const std::string& dir) { g_override = dir; }

// The first non-empty source wins: the override, the environment variable, then the platform
// default. A failure to create the folder is not reported; the path is returned all the same.
std::string Paths::UserDataDir() {
    std::string dir = g_override;
    if (dir.empty())
        if (const char* env = std::getenv("BRAWLORA_DATA_DIR"); env && *env) dir = env;
#ifdef __EMSCRIPTEN__
    if (dir.empty()) dir = kWebUserDataDir;
#else
    if (dir.empty()) dir = PrefPath();
    if (dir.empty()) dir = ".brawlora";
#endif
    dir = Trim(dir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string Paths::PersistentDataDir() {
    const std::string dir = UserDataDir() + "/saves";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string Paths::DataDir() {
    const std::string dir = UserDataDir() + "/data";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string Paths::SettingsFile() { return UserDataDir() + "/settings.json"; }

Paths::Claim Paths::ClaimUserDataDir(std::string* error) {
    DataDirClaim& c = TheClaim();
    const std::string dir = UserDataDir();
    // Fixed at claim time, so a later SetUserDataDir does not change which folder MayWrite guards.
    c.folder = Normal(dir);
#ifdef __EMSCRIPTEN__
    // The page took (or could not take) the folder's Web Lock before the game started.
    switch (WebDataFolderClaim()) {
    case 1: c.claim = Claim::Held; break;
    case 2: c.claim = Claim::HeldElsewhere; break;
    default:
        c.claim = Claim::Unavailable;
        if (error) *error = "this browser offers no Web Locks";
        break;
    }
    return c.claim;
#else
    c.lock = FileLock::TryLock(dir + "/" + kLockFileName);
    switch (c.lock.state()) {
    case FileLock::State::Held: c.claim = Claim::Held; break;
    case FileLock::State::HeldElsewhere: c.claim = Claim::HeldElsewhere; break;
    case FileLock::State::Unavailable: c.claim = Claim::Unavailable; break;
    }
    if (error) *error = c.lock.error();
    return c.claim;
#endif
}

Paths::Claim Paths::userDataDirClaim() { return TheClaim().claim; }

// Replacing the record drops the lock and returns to Unclaimed, after which MayWrite allows every
// path.
void Paths::ReleaseUserDataDir() { TheClaim() = DataDirClaim(); }

bool Paths::MayWrite(const std::string& path) {
    const DataDirClaim& c = TheClaim();
    if (c.claim != Claim::HeldElsewhere) return true;
    const fs::path target = Normal(path);
    // Inside the folder: the folder's parts are a prefix of the path's.
    auto t = target.begin();
    // Comparing whole parts keeps siblings apart: with "/d/game" claimed, "/d/game2/x" differs at
    // the second name and is allowed, while "/d/game/saves/x" matches throughout and is refused,
    // as is the folder itself.
    for (auto f = c.folder.begin(); f != c.folder.end(); ++f, ++t) {
        if (f->empty()) continue; // a trailing separator
        if (t == target.end() || *t != *f) return true;
    }
    return false;
}

std::string Paths::ContentDir() {
    if (const char* env = std::getenv("BRAWLORA_CONTENT_DIR"); env && *env) return Trim(env);
#ifdef BRAWLORA_CONTENT_DIR
    return BRAWLORA_CONTENT_DIR;
#else
    return "content";
#endif
}

} // namespace engine
