/*
 * Keeps recorded matches as numbered files in one folder. The file names are the only state: each
 * save lists the folder, takes the highest number plus one, writes the bytes, then lists again to
 * prune old files. Listing and saving both rely on the fixed-width name, so the two must agree on
 * it.
 */
#include "game/replay/replay_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/files.h"
#include "game/replay/replay_file.h"

namespace game {
namespace {

constexpr const char* kPrefix = "replay-";
constexpr int kNumberDigits = 6;

// The number of "replay-NNNNNN.brawlreplay", or -1 for any other name.
long NumberOf(const std::string& name) {
    const std::string prefix = kPrefix, extension = kReplayExtension;
    // The exact length is checked first, so the digit loop stays inside the name and a name with
    // an extra suffix is refused.
    if (name.size() != prefix.size() + kNumberDigits + extension.size()) return -1;
    if (name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return -1;
    // "replay-000042.brawlreplay" gives 42; six digits reach at most 999999, which fits any long.
    long n = 0;
    for (std::size_t i = prefix.size(); i < prefix.size() + kNumberDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

} // namespace

std::string ReplayFolder(const std::string& userDataDir) { return userDataDir + "/replays"; }

std::vector<std::string> ListReplays(const std::string& folder) {
    std::vector<std::pair<long, std::string>> found;
    std::error_code ec;
    // A missing or unreadable folder sets ec, and the result is an empty list rather than an
    // exception.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const long n = NumberOf(name); n >= 0 && it->is_regular_file(ec))
            found.emplace_back(n, it->path().string());
    }
    // Directory order is unspecified; SaveReplay needs the highest number last.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [n, path] : found) paths.push_back(std::move(path));
    return paths;
}

std::string SaveReplay(const std::string& folder, const std::string& bytes, std::string* error) {
    if (bytes.size() > kMaxReplayBytes) {
        if (error) *error = "the replay is too large to keep (" + std::to_string(bytes.size()) + " bytes)";
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::string> existing = ListReplays(folder);
    long next = 1;
    if (!existing.empty()) next = NumberOf(std::filesystem::path(existing.back()).filename().string()) + 1;
    if (next >= 1000000) next = 1; // after a million matches the numbers start again
    char name[64];
    std::snprintf(name, sizeof name, "%s%0*ld%s", kPrefix, kNumberDigits, next, kReplayExtension);
    const std::string path = folder + "/" + name;
    std::string why;
    if (!engine::WriteFileAtomic(path, bytes, &why)) {
        if (error) *error = "the replay could not be written to " + path + ": " + why;
        return {};
    }
    // Pruning comes only after a successful write, so a failed one costs no older replay.
    existing = ListReplays(folder);
    // Oldest first; the new file is the newest unless the numbers started again.
    std::erase(existing, path);
    // The + 1 counts the file just written: with 20 older ones, one goes and 19 + 1 stay.
    while (existing.size() + 1 > kKeptReplays) {
        std::filesystem::remove(existing.front(), ec);
        // Dropped from the list even if the removal failed, so the loop ends.
        existing.erase(existing.begin());
    }
    return path;
}

} // namespace game
