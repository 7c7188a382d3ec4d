#pragma once
// The folder of recorded matches ("replays" in the user data folder): every match played is
// written there as a new numbered file, atomically, and only the newest kKeptReplays stay.
#include <cstddef>
#include <string>
#include <vector>

namespace game {

inline constexpr std::size_t kKeptReplays = 20;
inline constexpr const char* kReplayExtension = ".brawlreplay";

// "<dataDir>/replays".
std::string ReplayFolder(const std::string& userDataDir);

// The replay files of `folder`, oldest first ("replay-000001.brawlreplay", ...); other files and
// temporary files of an interrupted write are not replays.
std::vector<std::string> ListReplays(const std::string& folder);

// Writes `bytes` as the next replay of `folder` (made when missing) and removes the oldest ones
// beyond kKeptReplays. Refuses bytes beyond kMaxReplayBytes. Returns the new file's path, or
// empty with `error` filled in (nothing else changed).
std::string SaveReplay(const std::string& folder, const std::string& bytes, std::string* error = nullptr);

} // namespace game
