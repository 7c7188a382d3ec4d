#pragma once
// Browser build only: the user data folder (settings, saves) is an IndexedDB-backed folder
// (emscripten's IDBFS), mounted and loaded by the page before main() runs (web/storage.js).
// Files written there live in memory until they are copied to IndexedDB; WriteFileAtomic does
// that after every rename, so a reload or a closed tab keeps what was saved.
#include <emscripten/emscripten.h>

namespace engine {

inline constexpr const char* kWebUserDataDir = "/brawlora";

// Starts copying the folder's changes to IndexedDB (asynchronous; one copy at a time, a request
// during a copy runs once it ends).
inline void PersistWebStorage() {
    EM_ASM({ if (Module["brawloraPersist"]) Module["brawloraPersist"](); });
}

} // namespace engine
