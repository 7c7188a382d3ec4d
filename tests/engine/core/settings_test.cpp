/*
 * Covers the settings store and the file layer under it: typed values, damaged or oversized files,
 * atomic replacement, folder locks and the choice of the user data folder. Many tests write
 * through one store and read through a new one on the same path, so the values they compare come
 * from the disk and not from memory. On disk an entry is a JSON object with a type "t" and a value
 * "v", and some tests write such text directly to see what the loader keeps. The data folder and
 * the claim on it are shared by the whole process, so tests that set them put them back at the
 * end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and other tests out of this folder.
        dir = fs::temp_directory_path() / ("brawlora-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended abruptly may have left a folder of the same name, and its
        // files would be read as settings.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is set. The file does not exist yet, so the first store in a test starts
        // empty.
        file = (dir / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string file;
};
} // namespace

TEST_F(SettingsTest, ValuesSurviveARestart) {
    {
        SettingsStore s(file);
        EXPECT_EQ(s.GetInt("missing", 7), 7);
        s.SetInt("JoystickPosition", 1);
        s.SetFloat("SfxVolume", 0.25f);
        s.SetString("userAge", "21");
        EXPECT_TRUE(s.Save());
    }
    // The first store is gone by now, so these values can only come from the file.
    SettingsStore again(file);
    EXPECT_EQ(again.GetInt("JoystickPosition"), 1);
    EXPECT_FLOAT_EQ(again.GetFloat("SfxVolume"), 0.25f);
    EXPECT_EQ(again.GetString("userAge"), "21");
    EXPECT_TRUE(again.HasKey("userAge"));
    EXPECT_EQ(again.GetInt("SfxVolume", -1), -1); // a float is not read as an int
    again.DeleteKey("userAge");
    EXPECT_FALSE(again.HasKey("userAge"));
    again.DeleteAll();
    // Deleting everything has to reach the disk too, or the next store would bring the old keys
    // back.
    again.Save();
    SettingsStore empty(file);
    EXPECT_FALSE(empty.HasKey("JoystickPosition"));
}

// Each write replaces the file by a new one (a rename), so the inode tells whether a save wrote.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    // A missing file reads as 0, so creating it would count as a write as well.
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(SettingsTest, ASaveWritesTheFileOnlyWhenSomethingChanged) {
    SettingsStore s(file);
    s.SetInt("JoystickPosition", 1);
    s.SetFloat("SfxVolume", 0.5f);
    s.SetString("userAge", "21");
    ASSERT_TRUE(s.Save());
    struct Case {
        const char* what;
        void (*change)(SettingsStore&);
        bool writes;
    };
    // The cases run in this order on one store, and each starts from what the one before left.
    // "Everything deleted again", for instance, writes nothing only because the store is already
    // empty.
    const Case cases[] = {
        {"nothing", [](SettingsStore&) {}, false},
        {"the same int", [](SettingsStore& t) { t.SetInt("JoystickPosition", 1); }, false},
        {"the same float", [](SettingsStore& t) { t.SetFloat("SfxVolume", 0.5f); }, false},
        {"the same string", [](SettingsStore& t) { t.SetString("userAge", "21"); }, false},
        {"a missing key deleted", [](SettingsStore& t) { t.DeleteKey("none"); }, false},
        {"an int where a float was", [](SettingsStore& t) { t.SetInt("SfxVolume", 0); }, true},
        {"another string", [](SettingsStore& t) { t.SetString("userAge", "22"); }, true},
        {"a change undone before the save",
         [](SettingsStore& t) {
             // A set is compared with the value held at that moment, not with the saved file.
             // Going from 1 to 2 and back therefore still marks the store as changed.
             t.SetInt("JoystickPosition", 2);
             t.SetInt("JoystickPosition", 1);
         },
         true},
        {"a key deleted", [](SettingsStore& t) { t.DeleteKey("userAge"); }, true},
        {"everything deleted", [](SettingsStore& t) { t.DeleteAll(); }, true},
        {"everything deleted again", [](SettingsStore& t) { t.DeleteAll(); }, false},
    };
    for (const Case& c : cases) {
        const ino_t before = InodeOf(file);
        c.change(s);
        // A save with nothing to write also counts as a success.
        EXPECT_TRUE(s.Save()) << c.what;
        // The new file exists beside the old one until the rename, so the two cannot share an
        // inode.
        EXPECT_EQ(InodeOf(file) != before, c.writes) << c.what;
    }
    EXPECT_FALSE(SettingsStore(file).HasKey("JoystickPosition"));
}

TEST_F(SettingsTest, UnsavedChangesAreLostOnReloadButNotOnDestruction) {
    SettingsStore s(file);
    s.SetInt("a", 1);
    // Reload reads the file again and throws away what was only in memory, here a key that was
    // never saved.
    s.Reload();
    EXPECT_FALSE(s.HasKey("a"));
    { SettingsStore t(file); t.SetInt("b", 2); } // flushed when the store goes away
    EXPECT_EQ(SettingsStore(file).GetInt("b"), 2);
}

TEST_F(SettingsTest, AFileCutShortKeepsEveryEntryBeforeTheCut) {
    {
        SettingsStore s(file);
        s.SetInt("a.coins", 5);
        s.SetString("b.name", "Player");
        s.SetFloat("c.volume", 0.5f);
        s.Save();
    }
    const std::string full = *ReadFile(file);
    // Keeps the eight characters of the key and four more, which ends the text inside the last
    // entry before its value is complete. This relies on the other two entries standing ahead of
    // c.volume in the file.
    std::ofstream(file, std::ios::trunc) << full.substr(0, full.find("c.volume") + 12); // cut mid-write
    LogCapture log;
    SettingsStore s(file);
    EXPECT_EQ(s.GetInt("a.coins"), 5);
    EXPECT_EQ(s.GetString("b.name"), "Player");
    EXPECT_FALSE(s.HasKey("c.volume"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "damaged"), 1);
    // A store loaded from a damaged file stays usable, and its next save replaces the damaged text
    // with a whole file.
    s.SetInt("a.coins", 6);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(SettingsStore(file).GetInt("a.coins"), 6);

    // An empty file, valid JSON that is not an object, and an object broken off before its first
    // value all count as damaged and give an empty store.
    for (const char* text : {"", "[1,2]", "7", "{\"x\":"}) {
        std::ofstream(file, std::ios::trunc) << text;
        LogCapture again;
        EXPECT_FALSE(SettingsStore(file).HasKey("a.coins")) << text;
        EXPECT_EQ(again.Count(LogLevel::Warning, "damaged"), 1) << text;
    }
}

TEST_F(SettingsTest, AnEntryThatDoesNotFitItsTypeIsDroppedAloneWithOneError) {
    struct Case {
        const char* entry;
        bool kept;
    };
    // An int must be a whole number within 32 bits, so 3.0 passes while 1.5 and 2147483648 +
    // 851516352 = 3000000000 do not. A float must fit single precision, whose largest value is
    // about 3.4e38, so 1e38 passes and 1e39 does not. A type that is missing, unknown or at odds
    // with its value drops the entry, and so does text that is not valid JSON, such as 12x.
    const Case cases[] = {
        {R"({"t":"i","v":2147483647})", true},   {R"({"t":"i","v":-2147483648})", true},
        {R"({"t":"i","v":3.0})", true},          {R"({"t":"f","v":1e38})", true},
        {R"({"t":"f","v":7})", true},            {R"({"t":"s","v":"x"})", true},
        {R"({"t":"i","v":1e300})", false},       {R"({"t":"i","v":3000000000})", false},
        {R"({"t":"i","v":-2147483649})", false}, {R"({"t":"i","v":18446744073709551615})", false},
        {R"({"t":"i","v":1.5})", false},         {R"({"t":"f","v":1e39})", false},
        {R"({"t":"f","v":1e999})", false},       {R"({"t":"i","v":"1"})", false},
        {R"({"t":"s","v":1})", false},           {R"({"t":5,"v":1})", false},
        {R"({"t":"q","v":1})", false},           {R"({"v":1})", false},
        {R"({"t":"i","v":[1]})", false},         {R"(12)", false},
        {R"({"t":"i","v":12x})", false},         {R"({"t":"i" "v":1})", false},
    };
    for (const Case& c : cases) {
        // The tested entry stands between two good ones. Finding "after" shows that the loader can
        // pick up again behind an entry it could not parse.
        std::ofstream(file, std::ios::trunc) << R"({"before":{"t":"i","v":1},"entry":)" << c.entry
                                             << R"(,"after":{"t":"s","v":"kept"}})";
        LogCapture log;
        SettingsStore s(file);
        EXPECT_EQ(s.HasKey("entry"), c.kept) << c.entry;
        EXPECT_EQ(log.Count(LogLevel::Error, "\"entry\""), c.kept ? 0 : 1) << c.entry;
        // A bad entry is reported as an error of its own and does not mark the whole file as
        // damaged.
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.entry;
        EXPECT_EQ(s.GetInt("before"), 1) << c.entry;
        EXPECT_EQ(s.GetString("after"), "kept") << c.entry;
    }
    std::ofstream(file, std::ios::trunc) << R"({"big":{"t":"i","v":3000000000},"small":{"t":"i","v":-7},)"
                                         << R"("f":{"t":"f","v":-3.5}})";
    SettingsStore s(file);
    // The entry was dropped, so the caller's default comes back. Wrapped to 32 bits, 3000000000
    // would have read as -1294967296.
    EXPECT_EQ(s.GetInt("big", 42), 42); // never a wrapped-round number
    EXPECT_EQ(s.GetInt("small"), -7);
    EXPECT_EQ(s.GetFloat("f"), -3.5f);
}

TEST_F(SettingsTest, InvalidTextNeverThrowsAndOtherValuesAreKept) {
    SettingsStore s(file);
    s.SetInt("coins", 9);
    // The bytes FF and FE occur nowhere in valid UTF-8, so this string cannot be written as JSON
    // text.
    s.SetString("name", std::string("\xff\xfe", 2));
    LogCapture log;
    EXPECT_NO_THROW(s.Save());
    EXPECT_EQ(log.Count(LogLevel::Error, "UTF-8"), 1);
    EXPECT_EQ(SettingsStore(file).GetInt("coins"), 9);
}

TEST_F(SettingsTest, AtomicWriteLeavesNoTemporaryFilesAndReplacesWhole) {
    ASSERT_TRUE(WriteFileAtomic(file, "one"));
    ASSERT_TRUE(WriteFileAtomic(file, "two"));
    EXPECT_EQ(*ReadFile(file), "two");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) { (void)e; ++files; }
    // Two writes leave just the target, so each temporary file was renamed over it and none stayed
    // behind.
    EXPECT_EQ(files, 1);
    // Leftovers of an interrupted write of this file go at its next write; other files stay.
    for (const char* name :
         {"settings.json.tmp123456", "settings.json.tmp000001", "other.json.tmp123456", "settings.json.bak"})
        std::ofstream(dir / name) << "x";
    ASSERT_TRUE(WriteFileAtomic(file, "three"));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory iterator returns names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.json.tmp123456", "settings.json", "settings.json.bak"}));
    // A folder that cannot exist (its parent is a file): reported, and the old file stays whole.
    std::string error;
    // The path treats the settings file as a folder, so no temporary file can be made there and
    // the write fails before it touches the target.
    EXPECT_FALSE(WriteFileAtomic(file + "/inside", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*ReadFile(file), "three");
}

TEST_F(SettingsTest, AnOversizedFileKeepsTheSettingsBeforeTheLimitAndIsMovedAsideWithOneErrorLine) {
    std::string text = R"({"TOS_Privacy_Brawlora_Gravewake":{"t":"i","v":1},"SfxVolume":{"t":"f","v":0.5},)";
    // The value of "pad" alone is as long as the limit, so reading stops inside it. The two
    // entries ahead of it are complete, while "pad" and everything after it are lost.
    text +=
        R"("pad":{"t":"s","v":")" + std::string(SettingsStore::kMaxFileBytes, 'x') + R"("},"late":{"t":"i","v":2}})";
    std::ofstream(file, std::ios::binary) << text;
    {
        LogCapture log;
        SettingsStore s(file);
        EXPECT_EQ(s.GetInt("TOS_Privacy_Brawlora_Gravewake"), 1);
        EXPECT_EQ(s.GetFloat("SfxVolume"), 0.5f);
        EXPECT_FALSE(s.HasKey("pad"));
        EXPECT_FALSE(s.HasKey("late")); // beyond what is read
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, "more than the 4194304 a settings file may have; it was kept as " + file +
                                                 ".oversized-1, and the 2 readable settings"),
                  1);
        // The oversized file is set aside with its full text, so what could not be loaded can
        // still be recovered by hand.
        EXPECT_EQ(*ReadFile(file + ".oversized-1"), text);
        // Until the store saves, there is no settings file under the usual name. The store
        // therefore counts as changed after such a load, and its destructor writes the kept
        // settings.
        EXPECT_FALSE(fs::exists(file));
    } // the kept settings are written on the way out
    EXPECT_EQ(SettingsStore(file).GetInt("TOS_Privacy_Brawlora_Gravewake"), 1);

    // What could not be read back is never written: the previous file stays.
    SettingsStore s(file);
    s.SetString("pad", std::string(SettingsStore::kMaxFileBytes, 'x'));
    LogCapture log;
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(log.Count(LogLevel::Error, "the previous file is kept"), 1);
    // Drops the oversized value from memory and shows that the earlier file is intact. Without
    // this the destructor would still have it to save.
    s.Reload();
    EXPECT_EQ(s.GetInt("TOS_Privacy_Brawlora_Gravewake"), 1);
}

TEST_F(SettingsTest, ATemporaryFileALiveWriterHoldsIsLeftAloneAndGoesOnceItsWriterIsGone) {
    const fs::path live = dir / "settings.json.tmp424242";
    std::ofstream(live) << "half";
    const int fd = ::open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An flock belongs to the open file and not to the process, so the writer's own attempt on
    // this file is refused although both are in one process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0); // as a writer that is still filling it
    ASSERT_TRUE(WriteFileAtomic(file, "one"));
    EXPECT_TRUE(fs::exists(live));
    ::close(fd);
    // Closing the descriptor let the lock go, so the file now counts as a leftover and this write
    // removes it.
    ASSERT_TRUE(WriteFileAtomic(file, "two"));
    EXPECT_FALSE(fs::exists(live));
    EXPECT_EQ(*ReadFile(file), "two");
}

TEST_F(SettingsTest, ACopyThatFindsTheDataFolderHeldWritesNothingThere) {
    const std::string lockFile = (dir / Paths::kLockFileName).string();
    {
        FileLock first = FileLock::TryLock(lockFile);
        EXPECT_EQ(first.state(), FileLock::State::Held);
        // A second attempt in the same process is refused too, which lets the test play both
        // copies of the game.
        EXPECT_EQ(FileLock::TryLock(lockFile).state(), FileLock::State::HeldElsewhere);
        // The move hands the lock over without a gap, and the moved-from object must not release
        // it when it is destroyed.
        FileLock moved = std::move(first);
        EXPECT_EQ(FileLock::TryLock(lockFile).state(), FileLock::State::HeldElsewhere);
    }
    EXPECT_EQ(FileLock::TryLock(lockFile).state(), FileLock::State::Held); // let go with its owner
    // A lock file that cannot be created gives its own state, so a caller can tell a bad folder
    // from one that is in use.
    EXPECT_EQ(FileLock::TryLock((dir / "no-such-folder" / "x.lock").string()).state(), FileLock::State::Unavailable);

    // Stands in for another running copy of the game and has to stay alive for the claim below to
    // fail.
    FileLock otherCopy = FileLock::TryLock(lockFile);
    Paths::SetUserDataDir(dir.string());
    EXPECT_EQ(Paths::ClaimUserDataDir(), Paths::Claim::HeldElsewhere);
    EXPECT_FALSE(Paths::MayWrite(file));
    // The ban covers the whole tree below the folder, including paths that do not exist yet.
    EXPECT_FALSE(Paths::MayWrite((dir / "saves" / "SAVE_DATA_KEY").string()));
    EXPECT_TRUE(Paths::MayWrite(dir.string() + "-beside/settings.json")); // a name that only starts alike
    {
        SettingsStore s(file);
        s.SetInt("k", 1);
        LogCapture log;
        EXPECT_FALSE(s.Save());
        EXPECT_FALSE(s.Save());
        // Both saves fail, but the reason is logged just once, so repeated saving does not flood
        // the log.
        EXPECT_EQ(log.Count(LogLevel::Warning, "another copy of the game"), 1);
        s.DeleteAll(); // nothing for the destructor to write
    }
    EXPECT_FALSE(fs::exists(file));
    Paths::ReleaseUserDataDir();
    // MayWrite goes by the outcome of this process's claim and not by the lock itself. With the
    // claim given up the path is allowed again, although the other copy still holds the lock.
    EXPECT_TRUE(Paths::MayWrite(file));
    // Assigning an empty lock releases the one held until now, so the next claim succeeds.
    otherCopy = FileLock();
    EXPECT_EQ(Paths::ClaimUserDataDir(), Paths::Claim::Held);
    EXPECT_TRUE(Paths::MayWrite(file));
    // The claim and the folder belong to the whole process, and later tests would inherit both.
    Paths::ReleaseUserDataDir();
    Paths::SetUserDataDir("");
}

// Without an override the folder is the one SDL names on Linux, found without loading SDL.
TEST_F(SettingsTest, TheDefaultUserDataFolderIsTheDesktopsDataFolder) {
    // The values are copied because a pointer from getenv may become invalid when the environment
    // changes. The raw pointers below are later used only to tell an unset variable from an empty
    // one.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldData = std::getenv("BRAWLORA_DATA_DIR");
    const std::string savedData = oldData ? oldData : "";
    ::unsetenv("BRAWLORA_DATA_DIR");
    // Clears the override set in code, as the variable alone would not be enough to reach the
    // default.
    Paths::SetUserDataDir("");
    ::setenv("HOME", dir.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    // Without XDG_DATA_HOME the desktop rule falls back to .local/share in the home folder.
    EXPECT_EQ(Paths::UserDataDir(), (dir / ".local/share/Brawlora/Brawlora").string());
    ::setenv("XDG_DATA_HOME", (dir / "xdg/").c_str(), 1);
    // The variable was given with a trailing slash, which must not appear doubled in the result.
    EXPECT_EQ(Paths::UserDataDir(), (dir / "xdg/Brawlora/Brawlora").string());
    // Asking for the folder also creates it, so callers can write there directly.
    EXPECT_TRUE(fs::is_directory(dir / "xdg/Brawlora/Brawlora"));
    ::setenv("HOME", oldHome.c_str(), 1);
    // Puts back the difference between unset and empty. The checks above are EXPECTs, which let
    // the test go on, so this still runs after one of them fails.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (oldData) ::setenv("BRAWLORA_DATA_DIR", savedData.c_str(), 1);
}

TEST_F(SettingsTest, TheUserDataFolderFollowsTheOverride) {
    // Comes before any use of PlayerPrefs, so that its values go to the test folder.
    Paths::SetUserDataDir(dir.string());
    EXPECT_EQ(Paths::UserDataDir(), dir.string());
    EXPECT_EQ(Paths::SettingsFile(), (dir / "settings.json").string());
    EXPECT_NE(Paths::PersistentDataDir(), Paths::UserDataDir()); // saves live in a folder of their own
    PlayerPrefs::SetInt("k", 3);
    EXPECT_TRUE(PlayerPrefs::Save());
    // A separate store on the same path finds the value, which shows that PlayerPrefs saves to the
    // file in the overridden folder.
    EXPECT_EQ(SettingsStore(Paths::SettingsFile()).GetInt("k"), 3);
    Paths::SetUserDataDir("");
}
