#pragma once
// The replay file: everything a match needs to be played again bit for bit — the build's
// simulation version, the seed, the mode, the map, what each seat wears and who drives it, and
// the stick input of every human seat in every simulation frame — plus state hashes at regular
// checkpoints and at the end, so a playback can say where it parted from the original.
// The byte layout is described in docs/replay-format.md.
//
// Reading never trusts the file: a truncated, oversized, garbled, future-version or other-
// simulation file is refused with a message a player can read, and reading takes memory in
// proportion to the file's size (at most about twice it).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/replay/match_input.h"

namespace game {

// Raised whenever the simulation would play a recorded match differently (rules, tuning, physics,
// templates, the order of random draws). Replays of another simulation version are refused.
inline constexpr std::uint32_t kSimulationVersion = 1;
// The layout of the file itself.
inline constexpr std::uint16_t kReplayFormatVersion = 1;
// The largest file read or written (a 60 s match takes a few kilobytes).
inline constexpr std::size_t kMaxReplayBytes = 1u << 20;
// The longest match a replay holds: six hours of frames at 60 a second.
inline constexpr std::uint32_t kMaxReplayFrames = 6u * 3600u * 60u;
// A checkpoint hash every this many frames (one second).
inline constexpr std::uint16_t kReplayCheckpointFrames = 60;
inline constexpr std::size_t kMaxReplayMapIdBytes = 32;
inline constexpr std::size_t kMaxReplayOwnedWeapons = 64;

// Who drives a seat. Human seats carry input; the computer is a function of the seed and the
// state. Idle, Easy, Normal and Hard are the headless drivers that take a computer seat over
// after the first frame.
enum class ReplayDriver : std::uint8_t { Human = 0, Computer = 1, Idle = 2, Easy = 3, Normal = 4, Hard = 5 };
inline constexpr std::uint8_t kReplayDriverCount = 6;

struct ReplaySeat {
    std::int16_t weapon = -9999; // the catalog id chosen for the seat (-9999: a random owned one)
    std::int16_t hair = 0, skin = 0;
    ReplayDriver driver = ReplayDriver::Computer;
    bool operator==(const ReplaySeat&) const = default;
};

// From frame `start` on (until the next run's start), the seat's input is `input`.
struct ReplayInputRun {
    std::uint32_t start = 0;
    StickInput input;
    bool operator==(const ReplayInputRun&) const = default;
};

struct Replay {
    std::uint32_t simulationVersion = kSimulationVersion;
    std::uint32_t seed = 1;
    std::uint8_t mode = 0;          // the game mode: 0 one player, 1 two players, 2 survival
    std::uint8_t aiDifficulty = 1;  // the computer opponent's difficulty in the progress record
    bool player1OnRight = false;    // the joystick layout: player 1 starts on the right
    std::string mapId;              // the map chosen; empty: a random owned one
    std::vector<std::int16_t> ownedWeapons; // the pool a random weapon is drawn from, in its order
    std::vector<ReplaySeat> seats;  // 1 or 2, player 1 first
    std::uint32_t frameCount = 0;   // frames recorded from the match's start
    std::uint16_t checkpointInterval = kReplayCheckpointFrames;
    // Per seat, the runs of equal input in frame order (empty for computer seats). The seat's
    // input frames are 0 .. inputFrames(seat) - 1.
    std::array<std::vector<ReplayInputRun>, kInputSeats> inputs;
    std::array<std::uint32_t, kInputSeats> inputFrames{};
    // checkpoints[i]: the state hash after frame (i + 1) * checkpointInterval - 1.
    std::vector<std::uint64_t> checkpoints;
    std::uint64_t endHash = 0;      // after the last frame

    // The input of `seat` in `frame`; none beyond what was recorded.
    std::optional<StickInput> InputAt(int seat, std::uint32_t frame) const;
    // Appends the input of the seat's next frame (merged into the last run when equal).
    void AppendInput(int seat, StickInput input);
    bool HasHumanSeat() const;
    bool operator==(const Replay&) const = default;
};

std::string EncodeReplay(const Replay& replay);
// The checksum that ends a file, over every byte before it (FNV-1a, 64 bits: it catches damage,
// it proves nothing).
std::uint64_t ReplayChecksum(std::string_view bytes);

struct ReplayReadResult {
    std::optional<Replay> replay; // set when the bytes were accepted
    std::string error;            // otherwise why not, e.g. "the replay file is cut short"
};
ReplayReadResult DecodeReplay(std::string_view bytes);
// Reads and decodes a file; a missing, unreadable or oversized file is refused before reading it.
ReplayReadResult ReadReplayFile(const std::string& path);

} // namespace game
