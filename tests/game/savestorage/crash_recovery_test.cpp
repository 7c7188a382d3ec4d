// A save killed at any moment leaves the previous save or the new one, whole; the next save
// clears what the killed one left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "game/savestorage/save_system.h"

using namespace game;
namespace fs = std::filesystem;

namespace {
// A save big enough that a kill often lands inside the write: `generation` repeated in `fill`
// tells a whole record from a torn one.
struct Snapshot {
    int generation = 0;
    std::string fill;
    BRAWLORA_SAVE_RECORD(Snapshot, generation, fill)
};

Snapshot Make(int generation) { return {generation, std::string(256 * 1024, static_cast<char>('a' + generation % 26))}; }

bool IsWhole(const Snapshot& s) { return s.fill == Make(s.generation).fill; }

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}
} // namespace

TEST(CrashRecovery, AKilledSaveLeavesTheOldOrTheNewRecordAndTheNextSaveCleansUp) {
    const fs::path folder = fs::temp_directory_path() / ("brawlora-crash-test-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = (folder / "SAVE_DATA_KEY").string();
    ASSERT_TRUE(SaveSystem::Save(file, Make(0)));

    std::mt19937 rng(15);
    int lastSeen = 0, leftovers = 0;
    constexpr int kKills = 120;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::LogCapture quiet; // the child only saves
            for (int generation = lastSeen + 1;; ++generation) SaveSystem::Save(file, Make(generation));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Only the save is listed, whatever the killed child left beside it.
        const auto files = SaveSystem::GetFiles(folder.string());
        ASSERT_EQ(files.size(), 1u) << "after kill " << kill;
        EXPECT_EQ(files[0].path().filename(), "SAVE_DATA_KEY");
        leftovers += static_cast<int>(Names(folder).size()) - 1;

        LoadStatus status_ = LoadStatus::Missing;
        const Snapshot loaded = SaveSystem::Load(file, Snapshot{-1, ""}, false, "", nullptr, nullptr, nullptr,
                                                 SaveGamePath::PersistentDataPath, &status_);
        ASSERT_EQ(status_, LoadStatus::Found) << "after kill " << kill;
        ASSERT_TRUE(IsWhole(loaded)) << "after kill " << kill;
        ASSERT_GE(loaded.generation, lastSeen) << "a save went back in time";
        lastSeen = loaded.generation;

        // Every few kills the parent saves itself, which removes what the killed child left.
        if (kill % 4 == 3) {
            ASSERT_TRUE(SaveSystem::Save(file, loaded));
            EXPECT_EQ(Names(folder), std::vector<std::string>{"SAVE_DATA_KEY"}) << "after kill " << kill;
        }
    }
    EXPECT_GT(lastSeen, 0) << "no child ever finished a save";
    // The kills must have landed inside writes sometimes, or the test shows nothing.
    EXPECT_GT(leftovers, 0);
    RecordProperty("interrupted_writes", leftovers);
    fs::remove_all(folder);
}

TEST(CrashRecovery, TemporaryNamesAreRecognisedExactly) {
    struct Case {
        const char* name;
        bool temporary;
    };
    for (const Case c : {Case{"SAVE_DATA_KEY.tmp012345", true}, Case{"settings.json.tmp999999", true},
                         Case{"SAVE_DATA_KEY", false}, Case{"SAVE.tmp12345", false}, Case{"SAVE.tmp1234567", false},
                         Case{"SAVE.tmp12a456", false}, Case{".tmp123456", false}, Case{"notes.tmp", false}})
        EXPECT_EQ(engine::IsAtomicWriteTemporary(c.name), c.temporary) << c.name;
}
