/*
 * Turns the argument list into one Options value in two passes of checks. ParseCommandLine first
 * walks the arguments from left to right, converting each value with the small helpers and storing
 * it; then it checks the combinations, which has to wait until the whole line is read because
 * options may come in any order. The first check that fails ends the parse with a message and no
 * options. Text typed by the user goes into those messages through QuotedValue, so control
 * characters show up as escapes instead of acting on the terminal.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "game/ads/local_ads_service.h"

namespace app {
namespace {

// Length of the UTF-8 sequence at `at` when it is a well-formed one of a printable character
// (no C1 control), else 0.
std::size_t PrintableSequence(std::string_view s, std::size_t at) {
    // char may be signed: 0xE2 would then read as -30 and fail the comparisons below, so bytes are
    // compared as unsigned.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0                 ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 0;
    // A sequence cut off by the end of the string is refused here, before the loop below would
    // read past it.
    if (length == 0 || at + length > s.size()) return 0;
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC starts with 0x2, becomes 0x82 with the second byte and 0x20AC with the third.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // A continuation byte has the form 10xxxxxx; its low six bits are appended to the code.
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // Refuses a character spelled with more bytes than it needs: E0 80 AF decodes to 0x2F, below
    // the 0x800 from which three bytes are required.
    const bool shortest = code >= (length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u);
    // 0xD800 to 0xDFFF are the surrogates of UTF-16, which stand for no character by themselves;
    // ED A0 80 decodes to 0xD800 and is refused.
    const bool scalar = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    // C2 9B decodes to the control character 0x9B and is refused; C2 A0 is the lowest sequence
    // that passes.
    return shortest && scalar && code >= 0xA0 ? length : 0;
}

} // namespace

std::string QuotedValue(std::string_view value) {
    std::string out = "\"";
    std::size_t at = 0;
    // The limit counts bytes of the input, not of the output, and is tested only between
    // characters. A four-byte character starting at byte 79 is therefore still copied whole and
    // the cut falls at 83, while 80 control characters grow to 320 characters of escapes.
    while (at < value.size() && at < kMaxQuotedBytes) {
        const unsigned char c = static_cast<unsigned char>(value[at]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = PrintableSequence(value, at)) {
            out.append(value.substr(at, n));
            // `at` moves past the whole character, and `continue` skips the single step at the end
            // of the loop. A byte that starts no accepted sequence is escaped alone instead, and
            // the next byte is tried afresh.
            at += n;
            continue;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            // The high four bits come first, then the low four: 0x1B is written as \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        ++at;
    }
    out += "\"";
    // `at` stops short of the end only when the limit cut the value, so a value of exactly 80
    // bytes gets no suffix.
    if (at < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

namespace {

std::string Quoted(const std::string& s) { return QuotedValue(s); }

// The separator goes before each name once `out` holds text, so there is none at the start or the
// end; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// A whole number in [lo, hi], written in full (no sign but '-', no spaces, nothing after it).
std::optional<long long> WholeNumber(const std::string& text, long long lo, long long hi) {
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character that does not fit and still reports success, so
    // "12x" is caught only by `ptr != end`. A number too large for long long is reported through
    // `ec`, with `v` left at 0.
    if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return std::nullopt;
    return v;
}

// A finite number in [lo, hi], written in full.
std::optional<double> Number(const std::string& text, double lo, double hi) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars also reads "inf" and "nan". The range test alone would let NaN through, since
    // both comparisons with it are false, hence isfinite.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
}

bool Known(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Compares against DriverName, so the spellings are kept in one place. Computer is not in the list
// because it shares the name "normal": typing that gives Driver::Normal, which the later checks
// can tell from the default Computer.
std::optional<Driver> DriverNamed(const std::string& name) {
    for (Driver d : {Driver::Idle, Driver::Easy, Driver::Normal, Driver::Hard})
        if (name == DriverName(d)) return d;
    return std::nullopt;
}

} // namespace

const char* DriverName(Driver driver) {
    switch (driver) {
    case Driver::Idle: return "idle";
    case Driver::Easy: return "easy";
    case Driver::Hard: return "hard";
    // These two leave the switch and share the return below it.
    case Driver::Computer:
    case Driver::Normal: break;
    }
    return "normal";
}

// Option names and limits are plain text here and in the refusal messages. A change to a constant
// such as kMaxPhysicsThreads does not reach them, so the texts must be changed by hand along with
// it.
std::string Usage() {
    return "usage: brawlora [--window | --headless] [--mode one-player|two-player|survival] [--seed N]\n"
           "                [--seconds S] [--map ID] [--data-dir DIR] [--frames N] [--width W --height H]\n"
           "                [--fullscreen] [--scene NAME] [--show-fps]\n"
           "                [--ads-fail init|load|open[,...]]  (the built-in advertising service fails that step)\n"
           "                [--weapon-1 ID] [--weapon-2 ID]  (catalog ids 1..10; -9999: a random owned weapon)\n"
           "                [--driver-1 D] [--driver-2 D]  (headless: idle, easy, normal or hard;\n"
           "                                               default: the computer)\n"
           "                [--physics-threads N]  (1..64: threads solving the physics; the match stays the same)\n"
           "                [--step-hashes]  (headless: the line gains a hash of every physics step's state)\n"
           "       brawlora [--headless] --replay FILE [--data-dir DIR]  (plays a recorded match again)\n"
           "       brawlora [--headless] --online ws://HOST:PORT (--create | --join CODE) [--data-dir DIR]\n"
           "                (an online duel through the relay; in the window the player's stick is player\n"
           "                1's controls, headless each side plays a scripted stick)\n"
           "                [--rematches N]  (headless: N more matches in the same room; both sides pass N)\n"
           "                [--skin-1 ID] [--hair-1 ID]  (the look this player wears: catalog ids; default:\n"
           "                player 1's in the record)  [--seed N]  (with --create: the match's seed)\n"
           "                [--relay ws://HOST:PORT]  (the relay the ONLINE menu uses, kept as a setting;\n"
           "                default ws://127.0.0.1:8018/)\n"
           "       brawlora --headless --balance --seeds A..B [--data-dir DIR]\n"
           "       brawlora --screenshot FILE.png [--frames N] [--mode M] [--seed N] [--map ID] [--scene NAME]\n"
           "       brawlora --screenshot FILE.png --replay FILE [--frames N]  (the replay viewer after N frames)\n"
           "The window opens on the main menu (the consent screen first, until it is accepted); with --mode\n"
           "(or --map, --weapon-1, --weapon-2) it starts that match at once. Player 1: W/A/S/D, Space\n"
           "releases while pushed out, first gamepad; player 2: the arrows and Return, second gamepad.\n"
           "Escape or Start pauses and goes back; in the menus the arrows or d-pad move the focus and\n"
           "Return or A chooses.\n"
           "--headless plays one match with the computer driving every fighter and prints one JSON line.\n"
           "--balance plays every weapon against every weapon for each seed and prints one JSON line per\n"
           "pairing and a last line with each weapon's overall win rate.\n"
           "F11 or Alt+Enter toggles fullscreen.\n";
}

// An option given twice keeps its last value. --help is only a flag here: the rest of the line is
// still parsed, so a bad option next to it is refused all the same.
ParseResult ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& knownScenes,
                             const std::vector<std::string>& knownMaps, const std::vector<int>& knownWeapons) {
    Options o;
    auto refuse = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // The next argument is taken as the value even if it looks like an option: `--map
        // --headless` looks for a map of that name. `hasValue` keeps a missing value apart from
        // one given as an empty string.
        const std::string value = hasValue ? args[i + 1] : std::string();
        auto needsValue = [&] { return refuse(a + " needs a value"); };

        if (a == "--headless") o.headless = true;
        else if (a == "--balance") o.balance = true;
        else if (a == "--weapon-1" || a == "--weapon-2") {
            if (!hasValue) return needsValue();
            // Steps over the value; otherwise the next round would read it as an option of its
            // own.
            ++i;
            // The lower bound lets -9999 through, and the upper one is the largest 32-bit int, so
            // the cast below loses nothing.
            const auto v = WholeNumber(value, Options::kRandomWeapon, 2147483647LL);
            // `v` is tested first because the rest dereferences it. With an empty catalog each
            // number within the bounds passes; otherwise only -9999 and the listed ids do.
            const bool known = v && (*v == Options::kRandomWeapon || knownWeapons.empty() ||
                                     std::find(knownWeapons.begin(), knownWeapons.end(), *v) != knownWeapons.end());
            if (!known) return refuse(a + " must be a weapon id of the catalog or -9999, not " + Quoted(value));
            (a == "--weapon-1" ? o.weapon1 : o.weapon2) = static_cast<int>(*v);
            // Choosing a weapon starts a match at once just as --mode and --map do, and through
            // the same flag it also rules out --replay further down.
            o.matchAtOnce = true;
        } else if (a == "--skin-1" || a == "--hair-1") {
            if (!hasValue) return needsValue();
            ++i;
            const auto v = WholeNumber(value, -32768, 32767);
            if (!v) return refuse(a + " must be a whole number from -32768 to 32767, not " + Quoted(value));
            (a == "--skin-1" ? o.skin1 : o.hair1) = static_cast<int>(*v);
        } else if (a == "--driver-1" || a == "--driver-2") {
            if (!hasValue) return needsValue();
            ++i;
            const std::optional<Driver> driver = DriverNamed(value);
            if (!driver) return refuse(a + " must be idle, easy, normal or hard, not " + Quoted(value));
            (a == "--driver-1" ? o.driver1 : o.driver2) = *driver;
        } else if (a == "--seeds") {
            if (!hasValue) return needsValue();
            ++i;
            // Splits at the first "..": "3..7" gives "3" and "7". Without dots both ends stay
            // unset; "3.." and "..7" fail because WholeNumber refuses empty text, and "3...7"
            // because ".7" is no whole number.
            const size_t dots = value.find("..");
            const auto first =
                dots == std::string::npos ? std::nullopt : WholeNumber(value.substr(0, dots), 0, 4294967295LL);
            const auto last =
                dots == std::string::npos ? std::nullopt : WholeNumber(value.substr(dots + 2), 0, 4294967295LL);
            // The ends are compared only once both are known to be set. Equal ends are accepted
            // and mean a single seed.
            if (!first || !last || *last < *first)
                return refuse("--seeds must be a range A..B of whole numbers with A <= B, not " + Quoted(value));
            o.seedFirst = static_cast<std::uint32_t>(*first);
            o.seedLast = static_cast<std::uint32_t>(*last);
        }
        else if (a == "--window") o.window = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--show-fps") o.showFps = true;
        else if (a == "--step-hashes") o.stepHashes = true;
        else if (a == "--physics-threads") {
            if (!hasValue) return needsValue();
            ++i;
            const auto v = WholeNumber(value, 1, kMaxPhysicsThreads);
            if (!v) return refuse("--physics-threads must be a whole number from 1 to 64, not " + Quoted(value));
            o.physicsThreads = static_cast<int>(*v);
        }
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--create") o.onlineCreate = true;
        else if (a == "--rematches") {
            if (!hasValue) return needsValue();
            ++i;
            const auto v = WholeNumber(value, 0, 1000);
            if (!v) return refuse("--rematches must be a whole number from 0 to 1000, not " + Quoted(value));
            o.rematches = static_cast<int>(*v);
        }
        else if (a == "--online" || a == "--join" || a == "--relay") {
            if (!hasValue) return needsValue();
            ++i;
            // An empty address or code has to be refused here, because further down an empty
            // string means that the option was not given.
            if (value.empty()) return refuse(a + (a == "--join" ? " needs a room code" : " needs the relay's address"));
            (a == "--online" ? o.online : a == "--relay" ? o.relay : o.onlineJoin) = value;
        }
        else if (a == "--mode" || a == "--seed" || a == "--seconds" || a == "--scene" || a == "--map" ||
                 a == "--screenshot" || a == "--frames" || a == "--width" || a == "--height" || a == "--data-dir" ||
                 a == "--ads-fail" || a == "--replay") {
            // The options of this group share the step over the value, and the last branch below
            // has no test of its own. An option added to the condition above without its own
            // branch would be stored as the data folder.
            if (!hasValue) return needsValue();
            ++i;
            if (a == "--mode") {
                if (value == "one-player") o.mode = MatchMode::OnePlayer;
                else if (value == "two-player") o.mode = MatchMode::TwoPlayer;
                else if (value == "survival") o.mode = MatchMode::Survival;
                else return refuse("--mode must be one-player, two-player or survival, not " + Quoted(value));
                // Kept in step with `mode`: the name is stored only after one of the comparisons
                // above has matched.
                o.modeName = value;
                o.matchAtOnce = true;
            } else if (a == "--seed") {
                const auto v = WholeNumber(value, 0, 4294967295LL);
                if (!v) return refuse("--seed must be a whole number from 0 to 4294967295, not " + Quoted(value));
                o.seed = static_cast<std::uint32_t>(*v);
                // An explicit `--seed 1` equals the default, so the value alone could not show
                // that a seed was given.
                o.seedGiven = true;
            } else if (a == "--seconds") {
                const auto v = Number(value, 0, kMaxSeconds);
                if (!v) return refuse("--seconds must be a finite number from 0 to 1000000, not " + Quoted(value));
                o.seconds = *v;
            } else if (a == "--frames") {
                const auto v = WholeNumber(value, 0, kMaxFrames);
                if (!v) return refuse("--frames must be a whole number from 0 to 1000000000, not " + Quoted(value));
                o.frames = *v;
            } else if (a == "--width" || a == "--height") {
                const auto v = WholeNumber(value, 1, kMaxSize);
                if (!v) return refuse(a + " must be a whole number from 1 to 16384, not " + Quoted(value));
                (a == "--width" ? o.width : o.height) = static_cast<int>(*v);
            } else if (a == "--scene") {
                if (!Known(knownScenes, value))
                    return refuse("no scene named " + Quoted(value) + " (known: " + Join(knownScenes) + ")");
                o.scene = value;
            } else if (a == "--map") {
                if (!Known(knownMaps, value))
                    return refuse("no map named " + Quoted(value) + " (known: " + Join(knownMaps) + ")");
                o.mapId = value;
                o.matchAtOnce = true;
            } else if (a == "--screenshot") {
                if (value.empty()) return refuse("--screenshot needs a file name");
                o.screenshot = value;
            } else if (a == "--ads-fail") {
                // The parsed result serves only as a check of the spelling and is dropped; the
                // text itself is stored.
                game::LocalAdsService::Failures failures;
                if (!game::LocalAdsService::ParseFailures(value, failures))
                    return refuse("--ads-fail takes init, load, open or a comma-separated list, not " + Quoted(value));
                o.adsFail = value;
            } else if (a == "--replay") {
                if (value.empty()) return refuse("--replay needs a replay file");
                o.replay = value;
            } else {
                if (value.empty()) return refuse("--data-dir needs a folder");
                o.dataDir = value;
            }
        } else {
            return refuse("unknown option " + Quoted(a) + " (see --help)");
        }
    }
    if (o.headless && (o.window || !o.screenshot.empty()))
        return refuse("--headless cannot open a window (--window, --screenshot)");
    if (o.balance && !o.headless) return refuse("--balance runs headless only (add --headless)");
    if ((o.onlineCreate || !o.onlineJoin.empty()) && o.online.empty())
        return refuse("--create and --join need --online URL");
    if (!o.online.empty()) {
        // The two sides are equal when both options were given (true and true) or neither (false
        // and false), so this refuses both cases and passes exactly one of them.
        if (o.onlineCreate == !o.onlineJoin.empty()) return refuse("--online needs one of --create or --join CODE");
        if (o.balance || !o.replay.empty() || !o.scene.empty())
            return refuse("--online plays one match: no --balance, --replay or --scene");
        if (o.rematches > 0 && !o.headless)
            return refuse("--rematches is for the headless client: in the window, tap REMATCH");
    } else if (o.rematches > 0) {
        // Tests the number and not the presence of the option, so `--rematches 0` passes without
        // --online.
        return refuse("--rematches plays more online matches (add --online)");
    } else if (o.skin1 || o.hair1) {
        // Here presence counts: the ids are optionals, so an id of 0 is refused without --online
        // as well.
        return refuse("--skin-1 and --hair-1 dress the player of an online duel (add --online)");
    }
    // Only the product is limited, to 8294400 pixels. 16384 x 506 passes with 8290304, and 2160 x
    // 3840 as well, while 16384 x 16384 is refused although each side is within kMaxSize.
    if (!o.screenshot.empty() && static_cast<long long>(o.width) * o.height > kMaxScreenshotPixels)
        return refuse("--screenshot takes at most " + std::to_string(kMaxScreenshotPixels) +
                      " pixels (3840 x 2160), not " + std::to_string(o.width) + " x " + std::to_string(o.height));
    // `matchAtOnce` stands for --mode, --map and the weapon options, which set it. The drivers
    // count as given when they differ from the default, so `--driver-1 normal` is refused too.
    if (!o.replay.empty() && (o.matchAtOnce || o.balance || !o.scene.empty() ||
                              o.driver1 != Driver::Computer || o.driver2 != Driver::Computer))
        return refuse("--replay plays the match the file holds: it takes no --mode, --map, --weapon, --driver, "
                      "--scene or --balance");
    if ((o.driver1 != Driver::Computer || o.driver2 != Driver::Computer) && !o.headless)
        return refuse("--driver-1 and --driver-2 drive headless matches only (add --headless)");
    return ParseResult{o, ""};
}

} // namespace app
