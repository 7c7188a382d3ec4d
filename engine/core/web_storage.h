#pragma once
// Browser build only: the user data folder (settings, saves) is an IndexedDB-backed folder
// (emscripten's IDBFS), mounted and loaded by the page before main() runs (web/storage.js).
// Files written there live in memory until they are copied to IndexedDB; WriteFileAtomic hands
// every file it has put in place to the page at once, which stores it in one transaction
// committed right away, so a reload or a tab closed a moment later keeps what was saved.
#include <emscripten/emscripten.h>

#include <string>

namespace engine {

inline constexpr const char* kWebUserDataDir = "/brawlora";

// Starts storing the file at `path` (just written) in IndexedDB (asynchronous; the transaction
// is committed before this returns to the browser).
inline void PersistWebStorage(const std::string& path) {
    EM_ASM({ if (Module["brawloraPersist"]) Module["brawloraPersist"](UTF8ToString($0)); }, path.c_str());
}

// Whether this page may write the user data folder: web/storage.js asks for the folder's Web Lock
// before main() runs, so one tab of the site writes it and any other one only reads it. 1: this page
// holds the lock; 2: another tab does; 0: the browser has no Web Locks.
inline int WebDataFolderClaim() {
    return EM_ASM_INT({ var c = Module["brawloraStorage"] && Module["brawloraStorage"].claim;
                        return c === "held" ? 1 : c === "elsewhere" ? 2 : 0; });
}

} // namespace engine
