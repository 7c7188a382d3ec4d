#pragma once
// Where the game keeps its files.
#include <string>

namespace engine {

class Paths {
public:
    // The per-user data folder (SDL's pref path for "Brawlora"), or $BRAWLORA_DATA_DIR when set, so
    // tests never touch a real profile. Ends without a separator; created when missing.
    static std::string UserDataDir();
    // The folder saves live in: a folder of its own inside the user data folder, so deleting
    // every save never touches the settings store.
    static std::string PersistentDataDir();
    // The application's own data folder for saves that choose it over the persistent folder: a
    // writable folder of its own inside the user data folder (never the shipped content, which a
    // "delete all" there would otherwise wipe).
    static std::string DataDir();
    // The settings store's file (inside the user data folder, outside PersistentDataDir).
    static std::string SettingsFile();
    // Shipped content (fonts, sounds): $BRAWLORA_CONTENT_DIR, else the folder the build names.
    static std::string ContentDir();
    // Overrides for tests and tools (empty restores the default).
    static void SetUserDataDir(const std::string& dir);

    // One writer per user data folder: the program claims the folder at start, an advisory lock on
    // its lock file (kLockFileName) held until the process ends. A copy of the game that finds the
    // folder held by another live copy runs on without writing there (HeldElsewhere); one whose
    // file system cannot lock goes on writing (Unavailable: nothing better is possible). Tests and
    // tools that never claim write as they like. In the browser the page holds the lock instead: a
    // Web Lock on the folder, taken before the game starts (web/storage.js), so a second tab of the
    // site is HeldElsewhere.
    enum class Claim { Unclaimed, Held, HeldElsewhere, Unavailable };
    static Claim ClaimUserDataDir(std::string* error = nullptr);
    static Claim userDataDirClaim();
    // Whether this process may write `path`: false only for a path inside a user data folder that
    // another live copy of the game holds.
    static bool MayWrite(const std::string& path);
    // Lets the claim go (tests).
    static void ReleaseUserDataDir();
    static constexpr const char* kLockFileName = "brawlora.lock";
};

} // namespace engine
