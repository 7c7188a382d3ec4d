#pragma once
// The program's command line, parsed into options or refused with the message to show. Parsing
// touches nothing: no file, no window, no global state, so tests and fuzzers may call it freely.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class MatchMode { OnePlayer, TwoPlayer, Survival };

// Who drives a fighter of a headless match: Computer is the usual computer fighter (the skill
// drawn as for the opponent of one player); Idle nothing at all; Easy, Normal and Hard the
// difficulties the player can choose.
enum class Driver { Computer, Idle, Easy, Normal, Hard };

// "idle", "easy", "normal", "hard"; Computer reads "normal" (it is the same draw).
const char* DriverName(Driver driver);

struct Options {
    bool headless = false;
    bool window = false;
    bool help = false;
    MatchMode mode = MatchMode::OnePlayer;
    std::string modeName = "one-player";
    std::uint32_t seed = 1;
    double seconds = 300;    // headless match: game time before it is called off
    std::string scene;       // template to run instead of a match; empty: a match
    std::string mapId;       // empty: a random map
    std::string screenshot;  // PNG path
    long long frames = -1;   // -1: until the match ends (headless) or the window closes
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string dataDir;     // empty: the user's data folder
    std::string adsFail;     // the built-in advertising service fails these steps ("init,load,open")
    bool matchAtOnce = false; // --mode or --map given: the window skips the menus and starts that match
    bool showFps = false;     // the frames-per-second display in matches
    // Catalog ids of the two fighters' weapons; −9999: a random owned one.
    int weapon1 = kRandomWeapon, weapon2 = kRandomWeapon;
    // --balance: every weapon against every weapon, one headless match per seed in seedFirst..seedLast.
    bool balance = false;
    std::uint32_t seedFirst = 1, seedLast = 1;
    // --driver-1, --driver-2: the headless match's drivers of player 1 and player 2.
    Driver driver1 = Driver::Computer, driver2 = Driver::Computer;
    // --replay: the replay file to play instead of a new match.
    std::string replay;
    // --physics-threads: the threads the physics islands are solved on (the match is the same).
    int physicsThreads = 1;
    // --step-hashes: the headless line gains "steps" and "step_hash", a hash of every step's state hash.
    bool stepHashes = false;
    // --online URL with --create or --join CODE: a headless online duel through the relay at URL.
    std::string online;
    bool onlineCreate = false;
    std::string onlineJoin; // the room code as typed
    // --rematches N (headless online): N more matches in the same room after the first; both
    // sides pass the same N.
    int rematches = 0;
    // --skin-1, --hair-1 (online): the catalog ids of the look this player wears; unset: the
    // progress record's choice for player 1.
    std::optional<int> skin1, hair1;
    bool seedGiven = false; // --seed was on the line (online: the creator's match seed)
    // --relay URL: the relay address the menus use, kept in the settings from then on.
    std::string relay;

    static constexpr int kRandomWeapon = -9999;
};

struct ParseResult {
    std::optional<Options> options; // set when the line was accepted
    std::string error;              // otherwise the message, e.g. "--width must be ..."
};

// Limits of the values the line accepts.
inline constexpr double kMaxSeconds = 1e6;
inline constexpr int kMaxSize = 16384;
inline constexpr long long kMaxFrames = 1000000000;
inline constexpr int kMaxPhysicsThreads = 64;
// A screenshot renders off screen and reads every pixel back: about 50 bytes of memory per pixel
// with the software renderer (3840 x 2160 peaks near 0.5 GB, 16384 x 16384 would need about 13 GB).
inline constexpr long long kMaxScreenshotPixels = 3840LL * 2160;

// `args` without the program name. `knownScenes` and `knownMaps` are the names --scene and --map
// accept, `knownWeapons` the catalog ids --weapon-1 and --weapon-2 accept besides −9999 (empty:
// any whole number).
ParseResult ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& knownScenes,
                             const std::vector<std::string>& knownMaps, const std::vector<int>& knownWeapons = {});

// The text --help prints.
std::string Usage();

// `value` in double quotes for a message to the terminal: quotes and backslashes escaped, control
// characters and bytes that are not UTF-8 written as \xNN, cut after kMaxQuotedBytes bytes
// ("...", then the whole length).
std::string QuotedValue(std::string_view value);
inline constexpr std::size_t kMaxQuotedBytes = 80;

} // namespace app
