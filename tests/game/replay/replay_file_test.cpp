/*
 * Checks that a replay survives encoding and decoding unchanged, and that bad bytes or files are
 * refused with a fitting message. Most tests start from the bytes of Sample(), whose sizes the
 * offsets below depend on. The refusal test changes single fields in copies of those bytes. Where
 * a check behind the checksum is meant, the copy goes through Resealed first; otherwise the
 * checksum would refuse it and hide that check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/replay/replay_file.h"

using namespace game;

namespace {

// A two-seat replay: player 1 human with a few runs, player 2 the computer, 130 frames.
Replay Sample() {
    Replay r;
    r.seed = 77;
    r.mode = 0;
    r.aiDifficulty = 2;
    r.player1OnRight = true;
    r.mapId = "snow";
    r.ownedWeapons = {1, 5, 9};
    r.seats = {ReplaySeat{5, 3, 1, ReplayDriver::Human}, ReplaySeat{-9999, 0, 2, ReplayDriver::Computer}};
    // Seat 0 gets 128 frames in three runs of equal input: 40 idle, 60 with the stick at 127 and
    // 28 at -127. The frame count set below is 130, so input may end before the replay does.
    for (int f = 0; f < 128; ++f)
        r.AppendInput(0, f < 40 ? StickInput{} : f < 100 ? StickInput{127, 0, true} : StickInput{-127, 5, false});
    r.frameCount = 130;
    r.checkpoints = {0x1111, 0x2222};
    r.endHash = 0xabcdef0123456789ull;
    return r;
}

// Puts a valid checksum back after the bytes were changed on purpose.
std::string Resealed(std::string bytes) {
    // The sum covers all bytes but the last 8, which hold the sum itself. The input must therefore
    // have at least 8 bytes, or the subtraction would wrap around.
    const std::uint64_t sum = ReplayChecksum(std::string_view(bytes).substr(0, bytes.size() - 8));
    // The lowest byte is stored first, whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
    return bytes;
}

// Offsets of the fixed header: magic 8, format 2, simulation 4, seed 4, mode, difficulty, layout.
constexpr std::size_t kFormatAt = 8, kSimulationAt = 10, kModeAt = 18, kMapLengthAt = 21;

} // namespace

TEST(ReplayFile, RoundTripsEverythingAndAnswersInputByFrame) {
    const Replay r = Sample();
    ASSERT_EQ(r.inputs[0].size(), 3u);  // runs of equal input
    const ReplayReadResult read = DecodeReplay(EncodeReplay(r));
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_EQ(*read.replay, r);
    // The frames sit on the run borders: 39 is the last of the first run, 40 the first of the
    // second, 127 the last with input.
    EXPECT_EQ(read.replay->InputAt(0, 39), StickInput{});
    EXPECT_EQ(read.replay->InputAt(0, 40), (StickInput{127, 0, true}));
    EXPECT_EQ(read.replay->InputAt(0, 127), (StickInput{-127, 5, false}));
    EXPECT_EQ(read.replay->InputAt(0, 128), std::nullopt);  // beyond the seat's frames
    EXPECT_EQ(read.replay->InputAt(1, 0), std::nullopt);    // the computer's seat has none
    // There is no seat 7; asking for it must give nothing rather than index past the seats.
    EXPECT_EQ(read.replay->InputAt(7, 0), std::nullopt);
    EXPECT_TRUE(read.replay->HasHumanSeat());
}

TEST(ReplayFile, BadFilesAreRefusedWithAMessage) {
    const std::string good = EncodeReplay(Sample());
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string future = good, otherSimulation = good, badMode = good, longMap = good, manyRuns = good, trailing = good,
                moreInput = good, checkpoints = good, flipped = good;
    // This copy is not resealed, so its checksum is wrong, yet the message must name the newer
    // format: the format is checked before the checksum.
    future[kFormatAt] = 9;
    otherSimulation[kSimulationAt] = static_cast<char>(kSimulationVersion + 1);
    badMode[kModeAt] = 3;
    longMap[kMapLengthAt] = static_cast<char>(200);
    // The run count of seat 1 claims four billion runs: refused before anything is allocated.
    const std::size_t runsAt = good.size() - 8 - 8 - 4 - 8 * 2 - 4 - 4 * 3 - 4;
    for (int i = 0; i < 4; ++i) manyRuns[runsAt + i] = static_cast<char>(0xff);
    // Inserted before the last 8 bytes, so that Resealed still finds the checksum at the end.
    trailing.insert(trailing.size() - 8, "x");
    moreInput[runsAt + 4] = 127;  // the first run lasts 127 frames: 215 in all, more than 130
    checkpoints[good.size() - 8 - 8 - 8 * 2 - 4] = 3;
    // Flipping a bit always changes the byte, and without resealing the checksum must catch it.
    flipped[good.size() / 2] ^= 0x20;
    const Case cases[] = {
        {"empty", "", "not a Brawlora replay"},
        {"another file", "PK\x03\x04 something else entirely", "not a Brawlora replay"},
        {"magic only", good.substr(0, 8), "cut short"},
        {"cut in the header", good.substr(0, 20), "cut short"},
        {"cut in the runs", good.substr(0, good.size() - 30), "damaged or cut short"},
        {"one byte short", good.substr(0, good.size() - 1), "damaged or cut short"},
        {"a byte changed", flipped, "damaged"},
        {"newer format", future, "newer version of the game"},
        {"other simulation", Resealed(otherSimulation), "matches play differently"},
        {"unknown mode", Resealed(badMode), "unknown mode"},
        {"map name too long", Resealed(longMap), "map name too long"},
        {"four billion runs", Resealed(manyRuns), "cut short (input runs)"},
        {"more input than frames", Resealed(moreInput), "more input than frames"},
        {"checkpoints do not fit", Resealed(checkpoints), "checkpoints for 130 frames"},
        {"bytes after the end", Resealed(trailing), "bytes after its end"},
        {"too large", std::string(kMaxReplayBytes + 1, 'B'), "too large"},
    };
    for (const Case& c : cases) {
        const ReplayReadResult read = DecodeReplay(c.bytes);
        EXPECT_FALSE(read.replay) << c.name;
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.name << ": " << read.error;
    }
}

TEST(ReplayFile, EveryCutOfAGoodFileIsRefused) {
    const std::string good = EncodeReplay(Sample());
    // Runs from the empty string to one byte short of the whole, so no cut may pass as a shorter
    // replay.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(DecodeReplay(good.substr(0, n)).replay) << n;
}

TEST(ReplayFile, AMissingOrOversizedFileIsRefusedBeforeItIsRead) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("replay-file-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_NE(ReadReplayFile((dir / "none.brawlreplay").string()).error.find("no replay file"), std::string::npos);
    EXPECT_NE(ReadReplayFile(dir.string()).error.find("no replay file"), std::string::npos);  // a folder
    const std::filesystem::path big = dir / "big.brawlreplay";
    // The stream is closed at the end of this statement, before the file is stretched.
    std::ofstream(big) << "BRAWLRPL";
    std::filesystem::resize_file(big, 64ull << 20);  // sparse: nothing of it is read
    EXPECT_NE(ReadReplayFile(big.string()).error.find("too large"), std::string::npos);
    // The counterpart: a good file in the same folder is read, so the refusals above come from the
    // files and not from the place.
    const std::filesystem::path ok = dir / "ok.brawlreplay";
    std::ofstream(ok, std::ios::binary) << EncodeReplay(Sample());
    EXPECT_TRUE(ReadReplayFile(ok.string()).replay);
    std::filesystem::remove_all(dir);
}
