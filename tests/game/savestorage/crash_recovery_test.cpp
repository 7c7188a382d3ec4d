// A save killed at any moment leaves the previous save or the new one, whole; the next save
// clears what the killed one left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <random>
#include <thread>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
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

Snapshot Make(int generation) {
    return {generation, std::string(256 * 1024, static_cast<char>('a' + generation % 26))};
}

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
    engine::Application::SetFileAccessSupported(true);
    SaveSystem::ResetSettings(); // whatever an earlier test of this program set
    ASSERT_TRUE(SaveSystem::Save(file, Make(0)));

    // Kills land at random moments across one save, however fast this machine saves: the child
    // reports each finished save on a pipe, and the parent waits for the first before it picks a
    // moment within the next two saves' time.
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SaveSystem::Save(file, Make(0)));
    const auto saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started) / 3;

    std::mt19937 rng(15);
    int lastSeen = 0, leftovers = 0;
    constexpr int kKills = 120;
    for (int kill = 0; kill < kKills; ++kill) {
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(saved[0]);
            ::fcntl(saved[1], F_SETFL, O_NONBLOCK); // never wait for the parent to read
            engine::LogCapture quiet; // the child only saves
            for (int generation = lastSeen + 1;; ++generation) {
                SaveSystem::Save(file, Make(generation));
                [[maybe_unused]] const auto n = ::write(saved[1], "s", 1);
            }
        }
        ::close(saved[1]);
        char first;
        ASSERT_EQ(::read(saved[0], &first, 1), 1) << "the child never finished a save";
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, 2 * static_cast<long>(saveTime.count()))(rng)));
        ::kill(child, SIGKILL);
        ::close(saved[0]);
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
