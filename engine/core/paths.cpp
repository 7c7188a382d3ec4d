/*
 * Works out the game's folders afresh on every call, so a changed override or environment variable
 * counts from the next call. The saves, data and settings paths all hang off UserDataDir, which
 * tries the override, the environment, then the platform's default.
 */
#include "engine/core/paths.h"

#ifdef __EMSCRIPTEN__
#include "engine/core/web_storage.h"
#else
#include <SDL.h>
#endif

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {
std::string g_override;
// Stops at one character so that "/" stays the root.
std::string Trim(std::string s) {
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}
} // namespace

void Paths::SetUserDataDir(const std::string& dir) { g_override = dir; }

std::string Paths::UserDataDir() {
    std::string dir = g_override;
    if (dir.empty())
        if (const char* env = std::getenv("BRAWLORA_DATA_DIR"); env && *env) dir = env;
#ifdef __EMSCRIPTEN__
    if (dir.empty()) dir = kWebUserDataDir;
#else
    if (dir.empty()) {
        if (char* pref = SDL_GetPrefPath("Brawlora", "Brawlora")) {
            // Copied before the release, because SDL allocated the string and it must go back
            // through SDL_free.
            dir = pref;
            SDL_free(pref);
        } else {
            dir = ".brawlora";
        }
    }
#endif
    dir = Trim(dir);
    // A failure is ignored and the path returned anyway, so callers must not assume the folder
    // exists.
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

std::string Paths::ContentDir() {
    // Read at run time, so it wins over the folder fixed by the build.
    if (const char* env = std::getenv("BRAWLORA_CONTENT_DIR"); env && *env) return Trim(env);
#ifdef BRAWLORA_CONTENT_DIR
    return BRAWLORA_CONTENT_DIR;
#else
    return "content";
#endif
}

} // namespace engine
