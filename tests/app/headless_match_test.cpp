// The program as a player's tools call it: one headless match, one JSON line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "game/replay/replay_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the built program as a child process and judges it from outside: by its exit status, its
// JSON line and the files it leaves in a data folder. RunApp hands a command to the shell and
// collects one output stream; the tests parse that text and compare runs with each other or with
// the files read back. Tests that need a data folder make their own, so replay numbers and coins
// start fresh. Where a test reuses one folder, the order of runs matters, because a later run
// meets the save, lock file or replays of an earlier one.
struct AppRun {
    // Stays -1 when the pipe could not be opened, a value no test expects, so a failed start
    // cannot pass as an exit code.
    int status = -1;
    std::string out;
};

// The arguments reach a shell as they stand, so quoting is the caller's job. The redirect is
// appended last and decides which stream fills `out`; by default errors are dropped so that only
// the JSON line remains.
AppRun RunApp(const std::string& args, const char* redirect = " 2>/dev/null") {
    AppRun r;
    const std::string cmd = std::string(BRAWLORA_APP) + " " + args + redirect;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.out.append(buf.data(), n);
    // pclose waits for the child and returns a wait status, not the exit code: on Linux an exit
    // code of 2 arrives as 512. WEXITSTATUS means something only after WIFEXITED has said yes.
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string TempDir() { return brawlora_testing::MakeTempDir("brawlora-headless"); }

// A file that cannot be opened gives an empty string. The callers then fail loudly, since parsing
// it or taking substr(3) of it throws.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Two folders, not one, so that the second run does not start from the save and replay number left
// by the first.
TEST(HeadlessMatch, PrintsOneJsonLineTheSameForTheSameSeedAndKeepsItsFilesInTheDataFolder) {
    const std::string dirA = TempDir(), dirB = TempDir();
    const AppRun a = RunApp("--headless --mode one-player --seed 5 --seconds 15 --data-dir " + dirA);
    const AppRun b = RunApp("--headless --mode one-player --seed 5 --seconds 15 --data-dir " + dirB);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 1) << a.out;
    const auto line = nlohmann::json::parse(a.out);
    // The same but for the replay each wrote into its own folder.
    auto lineB = nlohmann::json::parse(b.out);
    EXPECT_EQ(line["replay"], dirA + "/replays/replay-000001.brawlreplay");
    // The path is the one member that must differ, so it is levelled here and the whole objects
    // can be compared, including members added to the line later.
    lineB["replay"] = line["replay"];
    EXPECT_EQ(line, lineB);
    for (const char* key : {"mode", "seed", "winner", "duration_s", "end_reason", "survival_score", "waves",
                            "coins_paid", "hits", "nan", "saved"})
        EXPECT_TRUE(line.contains(key)) << key;
    EXPECT_EQ(line["mode"], "one-player");
    EXPECT_EQ(line["seed"], 5);
    EXPECT_EQ(line["nan"], false);
    EXPECT_EQ(line["saved"], true);
    // Which of these ends the match depends on the simulation, so the test holds only that the
    // reason is a known one.
    EXPECT_TRUE(line["end_reason"] == "time" || line["end_reason"] == "defeat" || line["end_reason"] == "abyss");
    // The fighters walk at each other (they start 8 apart).
    EXPECT_LT(line["closest_approach"].get<double>(), 3.0);
    // Time locked together is part of the time played; a knock-down is counted, never negative.
    EXPECT_GE(line["clinch_s"].get<double>(), 0.0);
    EXPECT_LE(line["clinch_s"].get<double>(), line["duration_s"].get<double>());
    EXPECT_GE(line["knockdowns"].get<int>(), 0);

    // Everything the run wrote is inside the data folder; the save holds the coins after the match.
    const auto save =
        nlohmann::json::parse(ReadFile(std::filesystem::path(dirA) / "saves" / "SAVE_DATA_KEY").substr(3));
    // A fresh folder starts from 100 coins, so a match that pays 20 must leave 120 in the save.
    EXPECT_EQ(save["coinAmount"].get<int>(), 100 + line["coins_paid"].get<int>());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dirA) / "settings.json"));
    std::filesystem::remove_all(dirA);
    std::filesystem::remove_all(dirB);
}

// The test process plays the part of another copy by holding the lock file itself, then lets go
// and runs again on the same folder.
TEST(HeadlessMatch, ARunThatFindsItsDataFolderHeldSavesNothingAndExitsOneAfterItsLine) {
    const std::string dir = TempDir();
    const std::string lockFile = dir + "/brawlora.lock";
    // O_CLOEXEC keeps the descriptor out of the program started below. A flock lock belongs to the
    // open file, so an inherited descriptor would share it.
    const int otherCopy = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(otherCopy, 0);
    ASSERT_EQ(::flock(otherCopy, LOCK_EX), 0);
    const AppRun held = RunApp("--headless --mode one-player --seed 3 --seconds 5 --data-dir " + dir);
    // Exit code 1 means the match was played and its line printed but not saved; refused arguments
    // give 2.
    EXPECT_EQ(held.status, 1);
    EXPECT_EQ(nlohmann::json::parse(held.out)["saved"], false);
    EXPECT_TRUE(nlohmann::json::parse(held.out)["replay"].is_null());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "replays"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "saves" / "SAVE_DATA_KEY"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "settings.json"));
    ::close(otherCopy);
    // Closing the only descriptor released the lock. The lock file is still there, so this run
    // also shows that the held lock matters and not the file's presence.
    const AppRun free = RunApp("--headless --mode one-player --seed 3 --seconds 5 --data-dir " + dir);
    EXPECT_EQ(free.status, 0);
    EXPECT_EQ(nlohmann::json::parse(free.out)["saved"], true);
    std::filesystem::remove_all(dir);
}

TEST(HeadlessMatch, CopiesPlayingAtOnceOnOneFolderLoseNoCoinsTheyReportAsSaved) {
    const std::string dir = TempDir();
    // This first run creates the save, so that there is a starting amount to read before the
    // copies compete.
    ASSERT_EQ(RunApp("--headless --seconds 1 --data-dir " + dir).status, 0);
    const auto coins = [&] {
        // The JSON in the save begins after three leading characters, which the parser must not
        // see.
        return nlohmann::json::parse(
                   ReadFile(std::filesystem::path(dir) / "saves" / "SAVE_DATA_KEY").substr(3))["coinAmount"]
            .get<int>();
    };
    const int start = coins();
    std::string batch;
    // Each command ends in "&", so the shell starts the next copy without waiting. Each copy
    // writes its line to a file of its own, which keeps the outputs from mixing.
    for (int i = 1; i <= 6; ++i)
        batch += std::string(BRAWLORA_APP) + " --headless --seed " + std::to_string(i) + " --data-dir " + dir + " >" +
                 dir + "/line-" + std::to_string(i) + " 2>/dev/null & ";
    // A bare "wait" returns 0 whatever the copies returned, so one that exits 1 because it could
    // not save does not fail the test here.
    ASSERT_EQ(std::system(("(" + batch + "wait)").c_str()), 0);
    int paidAndSaved = 0, saved = 0;
    for (int i = 1; i <= 6; ++i) {
        const auto line = nlohmann::json::parse(ReadFile(std::filesystem::path(dir) / ("line-" + std::to_string(i))));
        // The comma keeps both updates under the condition: a copy that reports saved as false
        // adds neither its coins nor to the count.
        if (line["saved"] == true) paidAndSaved += line["coins_paid"].get<int>(), ++saved;
    }
    // How many copies get to save depends on timing, so only one is required. Without it the sum
    // below could hold with nothing saved.
    EXPECT_GE(saved, 1);
    // If two copies each save 10 coins, the total must rise by 20; a copy writing back an amount
    // it read too early would leave a rise of 10.
    EXPECT_EQ(coins(), start + paidAndSaved);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir) / "saves"))
        EXPECT_EQ(entry.path().filename(), "SAVE_DATA_KEY"); // no temporary file left
    std::filesystem::remove_all(dir);
}

TEST(HeadlessMatch, SurvivalStartsAWaveEveryTenSeconds) {
    const std::string dir = TempDir();
    const AppRun r = RunApp("--headless --mode survival --seed 2 --seconds 35 --data-dir " + dir);
    ASSERT_EQ(r.status, 0);
    const auto line = nlohmann::json::parse(r.out);
    // A defeat can end the run before the later waves, so the counts are checked only when the
    // full 35 seconds were played.
    if (line["end_reason"] == "time") {
        EXPECT_EQ(line["waves"], 4); // at 0, 10, 20 and 30 s
        EXPECT_GE(line["zombies"].get<int>(), 4);
    }
    EXPECT_EQ(line["nan"], false);
    std::filesystem::remove_all(dir);
}

TEST(HeadlessMatch, BadValuesAreRefusedWithExitCodeTwo) {
    // The first mode holds quotes that would add a member to the JSON line if copied in raw; the
    // single quotes keep it one shell argument. 4294967297 is 2^32 + 1, which would become a width
    // of 1 if cut to 32 bits.
    for (const char* args : {"--headless --mode 'x\",\"injected\":\"1'", "--headless --seconds nan",
                             "--width 4294967297", "--headless --map moon"}) {
        const AppRun r = RunApp(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
    // A data folder named by the environment is checked as --data-dir is.
    const std::string dir = TempDir();
    // An ordinary file stands where a folder is needed. The variable is set in this process
    // because the child inherits its environment, and is cleared afterwards so that later runs do
    // not.
    const std::string file = dir + "/a-file";
    std::ofstream(file) << "x";
    ::setenv("BRAWLORA_DATA_DIR", file.c_str(), 1);
    const AppRun r = RunApp("--headless --seconds 1");
    ::unsetenv("BRAWLORA_DATA_DIR");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    std::filesystem::remove_all(dir);
}

TEST(HeadlessMatch, DriversTakeTheSeatsAnIdleFighterDoesNothingAndTheHardOneBeatsIt) {
    const std::string dir = TempDir();
    const auto idle = nlohmann::json::parse(
        RunApp("--headless --mode one-player --seed 3 --seconds 20 --driver-1 idle --driver-2 idle --data-dir " + dir)
            .out);
    EXPECT_EQ(idle["difficulty"], nlohmann::json::array({"idle", "idle"}));
    EXPECT_EQ(idle["end_reason"], "time");
    EXPECT_EQ(idle["hits"], 0);
    // The fighters start 8 apart; the limit of 7 leaves room for small movements of the bodies but
    // not for a step towards each other.
    EXPECT_GT(idle["closest_approach"].get<double>(), 7.0);  // nobody moved towards anybody

    for (const char* seed : {"1", "2"}) {
        const auto line = nlohmann::json::parse(
            RunApp(std::string("--headless --mode one-player --seconds 60 --driver-1 idle --driver-2 hard --seed ") +
                   seed + " --data-dir " + dir)
                .out);
        EXPECT_EQ(line["difficulty"], nlohmann::json::array({"idle", "hard"}));
        EXPECT_EQ(line["winner"], 1) << seed;  // player 2
        // The hard driver must finish the idle one inside the 60 seconds; a lead when time runs
        // out is not enough.
        EXPECT_EQ(line["end_reason"], "defeat") << seed;
        EXPECT_EQ(line["nan"], false);
    }
    const auto survival = nlohmann::json::parse(
        RunApp("--headless --mode survival --seed 1 --seconds 5 --driver-1 hard --data-dir " + dir).out);
    // Survival has one seat, so the list has one entry where the duel has two.
    EXPECT_EQ(survival["difficulty"], nlohmann::json::array({"hard"}));
    std::filesystem::remove_all(dir);
}

namespace {

// The run's standard error in place of its output.
AppRun RunAppWithErrors(const std::string& args) { return RunApp(args, " 2>&1 >/dev/null"); }

// The temporary stream closes at the end of the statement, so the bytes are on disk before a run
// reads them.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

} // namespace

TEST(HeadlessMatch, EveryMatchWritesAReplayThatPlaysBackToTheSameLine) {
    for (const char* mode : {"one-player", "survival"}) {
        const std::string dir = TempDir();
        const AppRun played =
            RunApp(std::string("--headless --mode ") + mode + " --seed 2 --seconds 20 --data-dir " + dir);
        ASSERT_EQ(played.status, 0) << mode;
        const auto line = nlohmann::json::parse(played.out);
        // The member is null when nothing was saved, and the conversion to a string below would
        // then throw.
        ASSERT_TRUE(line["replay"].is_string()) << played.out;
        const std::string file = line["replay"];
        EXPECT_EQ(file, dir + "/replays/replay-000001.brawlreplay");

        const AppRun again = RunApp("--headless --replay " + file);
        ASSERT_EQ(again.status, 0) << again.out;
        auto replayed = nlohmann::json::parse(again.out);
        EXPECT_EQ(replayed["replay_check"], "same");
        // Everything the match did is the same; only the replay's own members are added.
        replayed.erase("replay_check");
        replayed.erase("replay_input_runs");
        // Only two members were erased, so the replay path, the coins and the saved flag must
        // match as well.
        EXPECT_EQ(replayed, line) << mode;
        std::filesystem::remove_all(dir);
    }
}

TEST(HeadlessMatch, AReplayThatPlaysDifferentlyNamesTheFirstCheckpointAndExitsOne) {
    const std::string dir = TempDir();
    const auto line =
        nlohmann::json::parse(RunApp("--headless --mode one-player --seed 4 --seconds 5 --data-dir " + dir).out);
    std::string bytes = ReadFile(line["replay"].get<std::string>());
    // The file ends: checkpoints (8 bytes each), the end hash, the checksum. Change the second
    // checkpoint and seal the file again, as a build with another simulation would have written it.
    const std::size_t checkpoints = 5;  // 300 frames, one every 60
    // The last 16 bytes are the end hash and the checksum, and the five checkpoints take the 40
    // before them. Going back 16 + 32 = 48 bytes lands on the second one, and flipping one bit is
    // sure to change it.
    bytes[bytes.size() - 16 - 8 * (checkpoints - 1)] ^= 1;
    const std::uint64_t sum = game::ReplayChecksum(std::string_view(bytes).substr(0, bytes.size() - 8));
    // The sum is stored lowest byte first. It must be computed after the flip, so that it covers
    // the changed checkpoint.
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
    const std::string changed = dir + "/changed.brawlreplay";
    WriteFile(changed, bytes);

    const AppRun played = RunApp("--headless --replay " + changed);
    EXPECT_EQ(played.status, 1);
    const auto replayed = nlohmann::json::parse(played.out);
    EXPECT_EQ(replayed["replay_check"], "differs");
    // Frames count from 0 and a checkpoint follows every 60, so the second comes after frame 119.
    EXPECT_EQ(replayed["first_difference"]["frame"], 119);
    EXPECT_EQ(replayed["first_difference"]["at_end"], false);
    EXPECT_EQ(replayed["state_hash"], line["state_hash"]);  // the match itself played the same
    // A second run is needed because RunApp captures either the output or the errors, not both.
    EXPECT_NE(RunAppWithErrors("--headless --replay " + changed).out.find("the checkpoint after frame 119"),
              std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(HeadlessMatch, ABadReplayIsRefusedWithExitCodeTwoAndTouchesNothing) {
    const std::string dir = TempDir();
    const std::string file = dir + "/cut.brawlreplay";
    WriteFile(file, "BRAWLRPL\x01");
    struct Case {
        std::string args;
        const char* says;
    };
    // The last case names the cut file too, yet must complain about the option, so a complaint
    // about the file alone does not pass.
    for (const Case& c : {Case{"--headless --replay " + file + " --data-dir " + dir + "/data", "cut short"},
                          Case{"--headless --replay " + dir + "/none.brawlreplay", "no replay file"},
                          Case{"--headless --replay " + file + " --mode survival", "takes no --mode"}}) {
        const AppRun r = RunAppWithErrors(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/data"));
    std::filesystem::remove_all(dir);
}

// Islands solved on four threads play the very match one thread plays: the state after every
// physics step hashes the same (the survival crowd makes many islands, the duel few).
TEST(HeadlessMatch, EveryPhysicsStepIsTheSameOnOneAndOnFourThreads) {
    for (const char* mode : {"one-player", "survival"}) {
        for (int seed = 1; seed <= 10; ++seed) {
            nlohmann::json lines[2];
            for (int k = 0; k < 2; ++k) {
                const std::string dir = TempDir();
                const AppRun run =
                    RunApp(std::string("--headless --step-hashes --seconds 25 --mode ") + mode + " --seed " +
                           std::to_string(seed) + " --physics-threads " + (k == 0 ? "1" : "4") + " --data-dir " + dir);
                // Removed before the assertions, so a failing seed leaves no folder behind; the
                // line is already in memory.
                std::filesystem::remove_all(dir);
                ASSERT_EQ(run.status, 0) << mode << " seed " << seed;
                lines[k] = nlohmann::json::parse(run.out);
                lines[k].erase("replay");  // each run writes its replay into its own folder
            }
            // Guards against two very short runs agreeing with little to compare.
            ASSERT_GT(lines[0]["steps"].get<int>(), 1000) << lines[0];
            EXPECT_EQ(lines[1], lines[0]) << mode << " seed " << seed;
        }
    }
}

// A headless run opens no window and makes no sound, so it loads no display or sound library
// (SDL and OpenAL are opened on first use, and so are what they depend on).
TEST(HeadlessMatch, AHeadlessStartLoadsNoDisplayOrSoundLibrary) {
    const std::string dir = TempDir();
    // LD_DEBUG=libs makes the dynamic loader trace each library on standard error. The order of
    // the redirects matters: errors go to the pipe first, and only then is the output dropped.
    const std::string cmd =
        "LD_DEBUG=libs " + std::string(BRAWLORA_APP) + " --headless --seconds 0 --data-dir " + dir + " 2>&1 >/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string loaded;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) loaded.append(buf.data(), n);
    pclose(pipe);
    std::filesystem::remove_all(dir);
    // Without a trace every search below would find nothing and pass, so the trace is shown to
    // exist first.
    ASSERT_NE(loaded.find("calling init"), std::string::npos) << "LD_DEBUG printed nothing";
    for (const char* library :
         {"libSDL2", "libopenal", "libX11", "libwayland", "libpulse", "libasound", "libGL", "libEGL"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library;
}
