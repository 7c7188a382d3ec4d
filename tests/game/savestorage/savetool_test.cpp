// Runs the brawlora-save program as a maintainer would, through the shell.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/files.h"
#include "engine/core/paths.h"
#include "game/savestorage/save_system.h"
#include "stored_record.h"

using namespace game;
namespace fs = std::filesystem;

namespace {
// status holds the exit code, or -1 when the program did not exit normally, for instance when a
// signal ended it.
struct Result {
    int status;
    std::string out, err;
};

class SaveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's files.
        dir = fs::temp_directory_path() / ("brawlora-savetool-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // SaveSystem's files end up below this directory, so the override has to be in place
        // before a test saves.
        engine::Paths::SetUserDataDir(dir.string());
    }
    void TearDown() override {
        engine::Paths::SetUserDataDir("");
        fs::remove_all(dir);
    }
    // Runs `brawlora-save ARGS` with `input` on standard input.
    Result Run(const std::string& args, const std::string& input = "") {
        const fs::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
        // The unnamed stream closes at the end of this statement, so the input is complete on disk
        // before the shell opens it.
        std::ofstream(in, std::ios::binary) << input;
        // File paths are quoted here, but args goes to the shell as it is: callers quote values
        // with spaces themselves, as in 'pass word'.
        const std::string command = std::string("'") + BRAWLORA_SAVE_TOOL + "' " + args + " <'" + in.string() + "' >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code, so it is unpacked first. An output
        // file that cannot be read counts as empty text.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, engine::ReadFile(out.string()).value_or(""),
                engine::ReadFile(err.string()).value_or("")};
    }
    fs::path dir;
};
} // namespace

TEST_F(SaveToolTest, EncodeThenDecodeReturnsTheTextAndAnotherPasswordFails) {
    // Quotes, a line break, a two-byte character and no final newline: decode must return these
    // bytes exactly, without adding a line end.
    const std::string text = "{\"coinAmount\":100}\nsecond line \xc3\xa9";
    const Result encoded = Run("encode --password 'pass word'", text);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    const Result decoded = Run("decode --password 'pass word'", encoded.out);
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, text);

    const Result wrong = Run("decode --password other", encoded.out);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, "brawlora-save: cannot decode: wrong password or damaged input\n");
    // Replacing the first four characters keeps the length, so only the content can give the
    // damage away.
    const Result damaged = Run("decode --password 'pass word'", "AAAA" + encoded.out.substr(4));
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.out, "");
    EXPECT_EQ(Run("decode", encoded.out).status, 2); // no password: usage
}

TEST_F(SaveToolTest, ShowPrintsTheJsonOfPlainAndEncodedSaves) {
    const StoredGameData r = FreshRecord();
    ASSERT_TRUE(SaveSystem::Save("plain", r));
    ASSERT_TRUE(SaveSystem::Save("encoded", r, true, "pw", nullptr, SaveSystem::Encoder(), nullptr,
                                 SaveGamePath::PersistentDataPath));
    const fs::path saves = engine::Paths::PersistentDataDir();
    // The tool is expected to end its output with a newline that the file itself lacks, hence the
    // one added here.
    const std::string json =
        engine::ReadFile((saves / "plain").string())->substr(3) + "\n";  // without the byte-order mark

    EXPECT_EQ(Run("show '" + (saves / "plain").string() + "'").out, json);
    const Result decoded = Run("show '" + (saves / "encoded").string() + "' --password pw");
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, json);

    struct Case { std::string args, error; };
    // The last case names a directory, which exists but must fail like a missing file.
    const Case failures[] = {
        {"show '" + (saves / "encoded").string() + "'", "is not a JSON save (it looks encoded: give --password)"},
        {"show '" + (saves / "encoded").string() + "' --password nope",
         "cannot decode: wrong password or damaged input"},
        {"show '" + (saves / "missing").string() + "'", "cannot read"},
        {"show '" + saves.string() + "'", "cannot read"},
    };
    for (const Case& c : failures) {
        const Result failed = Run(c.args);
        EXPECT_EQ(failed.status, 1) << c.args;
        EXPECT_EQ(failed.out, "") << c.args;
        EXPECT_NE(failed.err.find(c.error), std::string::npos) << failed.err;
        EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    }
    // A binary save is written without error, yet show must report failure for it.
    ASSERT_TRUE(SaveSystem::Save("binary", r, SerializerPtr(std::make_shared<SaveGameBinarySerializer>())));
    EXPECT_EQ(Run("show '" + (saves / "binary").string() + "'").status, 1);
}
