/*
 * Checks the folder of saved replays: numbering, the limit on how many are kept, and what is left
 * alone. Each test works in its own TempFolder, saves through SaveReplay and looks at the result
 * through ListReplays. The contents are plain text, since the store accepts bytes that are no
 * valid replay.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/replay/replay_file.h"
#include "game/replay/replay_store.h"

using namespace game;

namespace {

struct TempFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("replay-store-test-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left. The destructor cleans up
    // even when an ASSERT leaves the test early.
    TempFolder() { std::filesystem::remove_all(path); }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string replays() const { return ReplayFolder(path.string()); }
};

std::string Name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

} // namespace

TEST(ReplayStore, KeepsTheNewestTwentyInNumberOrder) {
    TempFolder t;
    std::string last;
    for (int i = 1; i <= 25; ++i) {
        std::string error;
        last = SaveReplay(t.replays(), "replay " + std::to_string(i), &error);
        ASSERT_FALSE(last.empty()) << error;
    }
    EXPECT_EQ(Name(last), "replay-000025.brawlreplay");
    const std::vector<std::string> kept = ListReplays(t.replays());
    ASSERT_EQ(kept.size(), kKeptReplays);
    // Of 25 saves the last 20 stay, so 25 - 20 = 5 are removed and number 6 is the oldest, listed
    // first.
    EXPECT_EQ(Name(kept.front()), "replay-000006.brawlreplay");
    EXPECT_EQ(Name(kept.back()), "replay-000025.brawlreplay");
    std::ifstream in(kept.back());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "replay 25");
}

TEST(ReplayStore, OtherFilesAreNeitherListedNorRemoved) {
    TempFolder t;
    std::filesystem::create_directories(t.replays());
    // Near misses: a foreign name, a number with two digits instead of six, and a right name with
    // an extra ending.
    for (const char* other : {"notes.txt", "replay-12.brawlreplay", "replay-000003.brawlreplay.tmp"})
        std::ofstream(std::filesystem::path(t.replays()) / other) << "x";
    // Two saves more than are kept, so old replays really are removed while the other files lie
    // beside them.
    for (int i = 0; i < 22; ++i) ASSERT_FALSE(SaveReplay(t.replays(), "r").empty());
    EXPECT_EQ(ListReplays(t.replays()).size(), kKeptReplays);
    for (const char* other : {"notes.txt", "replay-12.brawlreplay", "replay-000003.brawlreplay.tmp"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(t.replays()) / other)) << other;
}

TEST(ReplayStore, RefusesAReplayBeyondTheCapAndWritesNothing) {
    TempFolder t;
    std::string error;
    EXPECT_TRUE(SaveReplay(t.replays(), std::string(kMaxReplayBytes + 1, 'x'), &error).empty());
    EXPECT_NE(error.find("too large"), std::string::npos);
    EXPECT_TRUE(ListReplays(t.replays()).empty());
}
