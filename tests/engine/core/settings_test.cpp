#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        dir = fs::temp_directory_path() / ("brawlora-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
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
    SettingsStore again(file);
    EXPECT_EQ(again.GetInt("JoystickPosition"), 1);
    EXPECT_FLOAT_EQ(again.GetFloat("SfxVolume"), 0.25f);
    EXPECT_EQ(again.GetString("userAge"), "21");
    EXPECT_TRUE(again.HasKey("userAge"));
    EXPECT_EQ(again.GetInt("SfxVolume", -1), -1); // a float is not read as an int
    again.DeleteKey("userAge");
    EXPECT_FALSE(again.HasKey("userAge"));
    again.DeleteAll();
    again.Save();
    SettingsStore empty(file);
    EXPECT_FALSE(empty.HasKey("JoystickPosition"));
}

TEST_F(SettingsTest, UnsavedChangesAreLostOnReloadButNotOnDestruction) {
    SettingsStore s(file);
    s.SetInt("a", 1);
    s.Reload();
    EXPECT_FALSE(s.HasKey("a"));
    { SettingsStore t(file); t.SetInt("b", 2); } // flushed when the store goes away
    EXPECT_EQ(SettingsStore(file).GetInt("b"), 2);
}

TEST_F(SettingsTest, ADamagedFileGivesAnEmptyStoreAndAWarning) {
    {
        SettingsStore s(file);
        s.SetInt("coins", 5);
        s.Save();
    }
    const std::string full = *ReadFile(file);
    std::ofstream(file, std::ios::trunc) << full.substr(0, full.size() / 2); // truncated mid-write
    LogCapture log;
    SettingsStore s(file);
    EXPECT_FALSE(s.HasKey("coins"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "damaged"), 1);
    s.SetInt("coins", 6);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(SettingsStore(file).GetInt("coins"), 6);
}

TEST_F(SettingsTest, InvalidTextNeverThrowsAndOtherValuesAreKept) {
    SettingsStore s(file);
    s.SetInt("coins", 9);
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
    EXPECT_EQ(files, 1);
    // A folder that cannot exist (its parent is a file): reported, and the old file stays whole.
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(file + "/inside", "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*ReadFile(file), "two");
}

TEST_F(SettingsTest, TheUserDataFolderFollowsTheOverride) {
    Paths::SetUserDataDir(dir.string());
    EXPECT_EQ(Paths::UserDataDir(), dir.string());
    EXPECT_EQ(Paths::SettingsFile(), (dir / "settings.json").string());
    EXPECT_NE(Paths::PersistentDataDir(), Paths::UserDataDir()); // saves live in a folder of their own
    PlayerPrefs::SetInt("k", 3);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(SettingsStore(Paths::SettingsFile()).GetInt("k"), 3);
    Paths::SetUserDataDir("");
}
