/*
 * Drives the game's start, save, purchase and match steps against real files and checks what
 * reaches the disk, the record in memory, the log and the events. A test typically puts a save
 * file in place, calls Build and then Start, and compares gameData() with what was stored. Files,
 * listeners and log captures that concern loading must be ready before Start, because loading
 * happens there. Results are read back either decoded through Saved() or as raw bytes through
 * ReadFile, which pins the file format itself.
 */
#include <fstream>
#include <limits>
#include <sstream>

#include "tests/support/flow_fixture.h"

using namespace engine;
using namespace game;
using flowtest::FlowTest;

namespace {

// The parent folders are made first because an output stream does not create them. The stream is a
// temporary, so it is flushed and closed by the end of the statement and the game can read the
// whole text right away.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, so a comparison with expected text fails instead of
// throwing. Binary mode keeps every byte as stored.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(FlowTest, AFirstRunMakesTheFreshRecordAndWritesNothingUntilTheFirstSavePoint) {
    Build();
    std::vector<std::string> events;
    // Both listeners are added after Build, when gm exists, and before Start, which raises the
    // events; added later they would miss them.
    gm->onLoadedGameData += [&] { events.push_back("loaded"); };
    gm->onGameDataChanged += [&] { events.push_back("changed"); };
    Start();
    ASSERT_TRUE(gm->isLoadedGameData());
    const GameData& r = *gm->gameData();
    EXPECT_EQ(r.coinAmount, 100);
    EXPECT_EQ(r.gemAmount, 2);
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.playerName_1, "Player 1");
    EXPECT_EQ(r.unlockedWeaponIds, (std::vector<int>{-9999, 1}));
    EXPECT_EQ(r.unlockedHairIds, (std::vector<int>{-9999, 0}));
    EXPECT_EQ(r.unlockedSkinIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(std::make_pair(r.selectedHairId_1, r.selectedHairId_2), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(r.selectedSkinId_1, r.selectedSkinId_2), std::make_pair(1, 2));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "changed"}));
    // A second of game time passes first, so a write made by a later update would be noticed too.
    Seconds(1.0f);
    EXPECT_FALSE(SaveExists());

    EXPECT_TRUE(gm->SaveGameData());
    const std::string file = ReadFile(SavePath());
    // With position 0, rfind can match only at the start, so this is a starts-with test: the UTF-8
    // byte order mark, then the members in this order.
    EXPECT_EQ(file.rfind("\xEF\xBB\xBF{\"coinAmount\":100,\"gemAmount\":2,", 0), 0u) << file;
    EXPECT_EQ(PlayerPrefs::GetInt(GameManager::GAME_VERSION_KEY), 1);
}

TEST_F(FlowTest, ALoadedRecordIsMadeSoundAndGainsTheDefaultItemsItLacks) {
    WriteFile(SavePath(),
              "{\"coinAmount\":-5,\"gemAmount\":7,\"unlockedWeaponIds\":[4,1,4],\"unlockedHairIds\":null,"
              "\"selectedSkinId_2\":6,\"bestSurvivalScore\":12}");
    Build();
    LogCapture log;
    Start();
    const GameData& r = *gm->gameData();
    EXPECT_EQ(r.coinAmount, 0);
    EXPECT_EQ(r.gemAmount, 7);
    // The stored order stays: 4,1,4 becomes 4,1, and then -9999 is appended because the file
    // lacked it.
    EXPECT_EQ(r.unlockedWeaponIds, (std::vector<int>{4, 1, -9999}));  // duplicates dropped, 1 not twice
    EXPECT_EQ(r.unlockedHairIds, (std::vector<int>{-9999, 0}));       // a null list loads empty
    EXPECT_EQ(r.unlockedSkinIds, (std::vector<int>{1, 2}));
    // A fresh record selects skin 1 here, but a loaded one without the member gets 0: the defaults
    // are added to the item lists, not to the selection.
    EXPECT_EQ(r.selectedSkinId_1, 0);  // missing members keep the constructor values
    EXPECT_EQ(r.selectedSkinId_2, 6);
    EXPECT_EQ(r.bestSurvivalScore, 12);
    EXPECT_EQ(r.aiDifficulty, AIDifficulty::NORMAL);  // a save older than the choice
    EXPECT_EQ(log.Count(LogLevel::Info, "GameManager =>  Load data from file is successful... "), 1);
}

TEST_F(FlowTest, TheChosenDifficultyIsSavedAndAnUnknownOneLoadsAsNormal) {
    // The first of each pair goes into the file as a raw JSON number. 0 and 2 name a difficulty,
    // while 7 and -1 match none and fall back to NORMAL.
    for (const auto& [stored, loaded] : {std::pair{"0", AIDifficulty::EASY}, std::pair{"2", AIDifficulty::HARD},
                                         std::pair{"7", AIDifficulty::NORMAL}, std::pair{"-1", AIDifficulty::NORMAL}}) {
        // Drops the previous round's scene, so nothing of it is alive when the next save file is
        // put in place.
        scene.reset();
        WriteFile(SavePath(), std::string("{\"coinAmount\":3,\"aiDifficulty\":") + stored + "}");
        Build();
        Start();
        EXPECT_EQ(gm->gameData()->aiDifficulty, loaded) << stored;
        gm->gameData()->aiDifficulty = AIDifficulty::HARD;
        ASSERT_TRUE(gm->SaveGameData());
        EXPECT_EQ(Saved().aiDifficulty, AIDifficulty::HARD);
        // Decoding alone would not notice a renumbered enum, so the raw text pins HARD to 2 in the
        // file.
        EXPECT_NE(ReadFile(SavePath()).find("\"aiDifficulty\":2"), std::string::npos);
        std::filesystem::remove(SavePath());
    }
}

TEST_F(FlowTest, AnUnreadableSaveIsKeptAsideAndAFreshRecordTakesItsPlace) {
    // Three ways to be unreadable: JSON cut off in the middle, valid JSON whose top level is an
    // array, and an object whose member has the wrong type.
    for (const std::string& damaged : {std::string("{\"coinAmount\":"), std::string("\xEF\xBB\xBF[1,2,3]"),
                                       std::string("{\"coinAmount\":\"many\"}")}) {
        WriteFile(SavePath(), damaged);
        Build();
        LogCapture log;
        Start();
        EXPECT_EQ(gm->gameData()->coinAmount, 100);
        EXPECT_TRUE(gm->isLoadedGameData());
        EXPECT_EQ(log.Count(LogLevel::Info, "Load data from file is successful"), 0);
        const std::string kept =
            SaveSystem::ResolvePath(GameManager::UnreadableBackupName(1), SaveGamePath::PersistentDataPath);
        EXPECT_EQ(ReadFile(kept), damaged);
        // The damaged file was moved away rather than copied, and Start has not written the fresh
        // record yet.
        EXPECT_FALSE(SaveExists());
        gm->SaveGameData();
        EXPECT_EQ(Saved().coinAmount, 100);
        EXPECT_EQ(ReadFile(kept), damaged);  // the next save leaves the kept copy alone
        // Frees backup number 1 for the next round. Otherwise the next damaged file would be kept
        // under number 2, and the comparison above would read this one.
        std::filesystem::remove(kept);
    }
}

TEST_F(FlowTest, AStorageErrorWhileLoadingNeverEscapesTheStartStep) {
    // A folder where the save should be: the storage cannot read it and says so by throwing.
    std::filesystem::create_directories(SavePath());
    // The file inside makes the folder non-empty, so a plain remove would fail on it, and it lets
    // the last check recognise the folder after it was moved.
    std::ofstream(SavePath() + "/inside") << "x";
    Build();
    LogCapture log;
    ASSERT_NO_THROW(Start());
    EXPECT_TRUE(gm->isLoadedGameData());
    EXPECT_EQ(gm->gameData()->coinAmount, 100);
    EXPECT_GE(log.Count(LogLevel::Error, "GameManager => the save could not be read"), 1);
    EXPECT_TRUE(gm->SaveGameData());  // the folder was kept aside, so the fresh record can be written
    EXPECT_TRUE(std::filesystem::exists(
        SaveSystem::ResolvePath(GameManager::UnreadableBackupName(1), SaveGamePath::PersistentDataPath) + "/inside"));
}

TEST_F(FlowTest, ASecondUnreadableSaveDoesNotReplaceTheFirstKeptCopy) {
    // Number 1 is taken before the game starts, so the unreadable save has to move on to number 2.
    const std::string first =
        SaveSystem::ResolvePath(GameManager::UnreadableBackupName(1), SaveGamePath::PersistentDataPath);
    WriteFile(first, "older");
    WriteFile(SavePath(), "newer");
    BuildAndStart();
    EXPECT_EQ(ReadFile(first), "older");
    EXPECT_EQ(ReadFile(SaveSystem::ResolvePath(GameManager::UnreadableBackupName(2), SaveGamePath::PersistentDataPath)),
              "newer");
}

TEST_F(FlowTest, CurrenciesSaturateAndNeverGoNegative) {
    BuildAndStart();
    GameData& r = *gm->gameData();
    int changes = 0;
    gm->onGameDataChanged += [&] { ++changes; };
    struct Case {
        int start;
        // A member pointer lets one table drive both AddCoin and ConsumeCoins.
        void (GameData::*op)(int);
        int amount;
        int expected;
        int changeEvents;
    };
    // At the limits a plain int sum would overflow: big - 1 + 5 passes 2147483647, and consuming
    // the smallest int from 30 means 30 + 2147483648. Both must stop at big.
    const int big = std::numeric_limits<int>::max();
    const Case cases[] = {
        {10, &GameData::AddCoin, 5, 15, 1},
        {10, &GameData::AddCoin, 0, 10, 0},        // no change event, but still saved
        {big - 1, &GameData::AddCoin, 5, big, 1},  // saturates
        {10, &GameData::AddCoin, -50, 0, 1},       // never below 0
        {30, &GameData::ConsumeCoins, 50, 0, 1},
        {30, &GameData::ConsumeCoins, 10, 20, 1},
        {30, &GameData::ConsumeCoins, std::numeric_limits<int>::min(), big, 1},
    };
    for (const Case& c : cases) {
        r.coinAmount = c.start;
        changes = 0;
        // With the old file gone, Saved() below can only see what this one operation wrote, which
        // also proves that adding 0 saves.
        std::filesystem::remove(SavePath());
        (r.*c.op)(c.amount);
        EXPECT_EQ(r.coinAmount, c.expected) << c.start << " " << c.amount;
        EXPECT_EQ(changes, c.changeEvents) << c.start << " " << c.amount;
        EXPECT_EQ(Saved().coinAmount, c.expected);
    }
    r.gemAmount = big;
    r.AddGem(1);
    EXPECT_EQ(r.gemAmount, big);
    // Every operation shows its pop-up with the amount asked for, 0 included.
    const auto& popups = static_cast<flowtest::PopupPanel*>(gm->coinRewardPanel.get())->shown;
    // The amounts are not the ones applied: the third case gains only 1 coin before saturating yet
    // shows 5, and spending 50 from 30 shows 50.
    EXPECT_EQ(popups, (std::vector<std::string>{"coin 5", "coin 0", "coin 5", "coin -50", "spent 50", "spent 10",
                                                "spent -2147483648", "gem 1"}));
}

TEST_F(FlowTest, UnlockingTwiceKeepsOneEntryAndNeitherSavesNorRaises) {
    BuildAndStart();
    GameData& r = *gm->gameData();
    int changes = 0;
    gm->onGameDataChanged += [&] { ++changes; };
    r.AddUnlockedWeapon(7);
    r.AddUnlockedWeapon(7);
    r.AddUnlockedHair(3);
    r.AddUnlockedHair(3);
    // Skin 2 is already in a fresh record, so even this first call is a duplicate.
    r.AddUnlockedSkin(2);
    EXPECT_EQ(r.unlockedWeaponIds, (std::vector<int>{-9999, 1, 7}));
    EXPECT_EQ(r.unlockedHairIds, (std::vector<int>{-9999, 0, 3}));
    EXPECT_EQ(r.unlockedSkinIds, (std::vector<int>{1, 2}));
    // Not even the first unlock of 7 or 3 raises the event or writes a file, so a new item lives
    // only in memory until a later save.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(SaveExists());
}

TEST_F(FlowTest, AFailedSaveIsLoggedAndTheMatchStillEndsAndPays) {
    BuildAndStart();
    gm->StartGame();
    const int coins = gm->gameData()->coinAmount;
    // From here on each write through SaveSystem fails. The error pointer may be null, so it is
    // checked before the message is stored.
    SaveSystem::SetFileWriter([](const std::string&, const std::string&, std::string* error) {
        if (error) *error = "disk full";
        return false;
    });
    LogCapture log;
    gm->players()[0]->FallIntoTheAbyss();
    // Waits just past the knock-out time, so the match has ended and the reward has been paid when
    // the checks run.
    Seconds(KnockOutSeconds() + 0.1f);
    EXPECT_EQ(gm->gameState, GameManager::GameState::END);
    EXPECT_GT(gm->gameData()->coinAmount, coins);
    EXPECT_EQ(Panel(gm->endGamePanel).shown, 1);
    EXPECT_GE(log.Count(LogLevel::Error, "GameManager => the progress could not be saved"),
              2);  // the end and the reward
    EXPECT_FALSE(SaveExists());
    // A purchase goes through as well: the coins are spent and the item is owned.
    const int before = gm->gameData()->coinAmount;
    gm->gameData()->ConsumeCoins(3);
    gm->gameData()->AddUnlockedWeapon(9);
    EXPECT_EQ(gm->gameData()->coinAmount, before - 3);
    EXPECT_EQ(gm->gameData()->unlockedWeaponIds.back(), 9);
}

TEST_F(FlowTest, ARecordAtTheSizeLimitThatAMatchWouldGrowKeepsItsFileAndLoadsAtTheNextStart) {
    BuildAndStart();
    // Two digits on purpose: adding one coin later makes it 100 and the file exactly one byte
    // longer.
    gm->gameData()->coinAmount = 99;
    gm->gameData()->playerName_1 = "";
    ASSERT_TRUE(gm->SaveGameData());
    // The file is measured with an empty name, and each 'n' adds one byte because JSON does not
    // escape it. If that file had 600 bytes, the name would get 16384 - 600 = 15784 characters.
    const std::string name(StoredGameData::kMaxSavedBytes - ReadFile(SavePath()).size(), 'n');
    gm->gameData()->playerName_1 = name;
    ASSERT_TRUE(gm->SaveGameData());  // a record of exactly the limit is written
    const std::string atTheLimit = ReadFile(SavePath());
    ASSERT_EQ(atTheLimit.size(), StoredGameData::kMaxSavedBytes);

    LogCapture log;
    // The record would now take 16385 bytes, so this save must be refused before the old file is
    // touched.
    gm->gameData()->AddCoin(1);  // 100: one digit more
    EXPECT_GE(log.Count(LogLevel::Error, "more than the 16384 a save may have; the previous save is kept"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "GameManager => the progress could not be saved"), 1);
    EXPECT_EQ(ReadFile(SavePath()), atTheLimit);

    Build();
    Start();
    // The coin added after the last good save is lost: memory held 100, but the file still says
    // 99.
    EXPECT_EQ(gm->gameData()->coinAmount, 99);
    EXPECT_EQ(gm->gameData()->playerName_1, name);
    EXPECT_EQ(log.Count(LogLevel::Info, "Load data from file is successful"), 1);
}

TEST_F(FlowTest, ASaveFileOverTheSizeLimitIsRefusedUnreadAndKeptAside) {
    std::string big = "\xEF\xBB\xBF{\"coinAmount\":780,\"playerName_1\":\"";
    // The name alone is as long as the limit, so the JSON around it pushes the file over. The
    // content is otherwise well formed, which leaves size as the reason for refusal.
    big += std::string(StoredGameData::kMaxSavedBytes, 'n') + "\"}";
    WriteFile(SavePath(), big);
    Build();
    LogCapture log;
    Start();
    // 100 comes from the fresh record; 780 would mean the oversized file had been used.
    EXPECT_EQ(gm->gameData()->coinAmount, 100);
    EXPECT_EQ(log.Count(LogLevel::Error, "bytes, more than the 16384 a save may have; it was not loaded"), 1);
    EXPECT_EQ(ReadFile(SaveSystem::ResolvePath(GameManager::UnreadableBackupName(1), SaveGamePath::PersistentDataPath)),
              big);
}

TEST_F(FlowTest, PausingOrQuittingSavesWhatChangedAndFlushesTheSettings) {
    BuildAndStart();
    gm->ChangeJoystickPositon("right");
    scene->SendApplicationPause(true);
    EXPECT_EQ(Saved().coinAmount, 100);  // the fresh record reaches the file
    // A second store opened on the same file sees only what was flushed, not what the game still
    // holds in memory.
    SettingsStore fromDisk(Paths::SettingsFile());
    EXPECT_EQ(fromDisk.GetString(GameManager::JOYSTICK_POSITION_KEY), "right");

    const auto written = std::filesystem::last_write_time(SavePath());
    scene->SendApplicationQuit();  // nothing changed since: no new write
    EXPECT_EQ(std::filesystem::last_write_time(SavePath()), written);
    // The field is set directly, without a GameData method that could save, so quitting itself has
    // to find the difference.
    gm->gameData()->bestSurvivalScore = 9;
    scene->SendApplicationQuit();
    EXPECT_EQ(Saved().bestSurvivalScore, 9);
}
