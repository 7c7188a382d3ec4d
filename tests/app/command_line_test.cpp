/*
 * Checks the command line parser by its two results: the options of an accepted line, or the exact
 * error text of a refused one. Most tests are tables of argument lists run through Parse, which
 * supplies fixed scene and map names; the weapon test adds a catalog of ids. Messages are compared
 * whole, so a change of wording, of a limit or of the order of known names in the parser must be
 * made here too.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "app/command_line.h"

using app::ParseCommandLine;

namespace {

// These names, in this order, appear in the "known:" part of the expected messages for an unknown
// scene or map.
const std::vector<std::string> kScenes = {"game", "render-test"};
const std::vector<std::string> kMaps = {"meadow", "desert"};

// Passes no weapon catalog; the test that needs one calls the parser with a fourth argument.
app::ParseResult Parse(std::vector<std::string> args) { return ParseCommandLine(args, kScenes, kMaps); }

} // namespace

// Sets many options in one line, then parses an empty line to pin the defaults. The seed is the
// largest 32-bit unsigned value, so storing it in a signed int would show up here.
TEST(CommandLine, AcceptsAWholeLineAndKeepsTheDefaultsOfWhatIsNotGiven) {
    const auto r = Parse({"--headless", "--mode", "survival", "--seed", "4294967295", "--seconds", "120.5", "--map",
                          "desert", "--data-dir", "/tmp/x", "--frames", "0"});
    // Stops the test when the line was refused, since the checks below read through the optional;
    // the parser's error is printed as the cause.
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->mode, app::MatchMode::Survival);
    EXPECT_EQ(r.options->modeName, "survival");
    EXPECT_EQ(r.options->seed, 4294967295u);
    EXPECT_EQ(r.options->seconds, 120.5);
    EXPECT_EQ(r.options->mapId, "desert");
    EXPECT_EQ(r.options->dataDir, "/tmp/x");
    // An explicit 0 has to stay distinct from the default of -1 checked further down, so 0 cannot
    // stand for "not given".
    EXPECT_EQ(r.options->frames, 0);
    EXPECT_EQ(r.options->width, 1280);

    const auto d = Parse({});
    ASSERT_TRUE(d.options);
    EXPECT_EQ(d.options->mode, app::MatchMode::OnePlayer);
    EXPECT_EQ(d.options->seconds, 300);
    EXPECT_EQ(d.options->frames, -1);
    // The ends of the ranges are themselves valid: the largest width, the smallest height and zero
    // seconds give no error.
    EXPECT_EQ(Parse({"--width", "16384", "--height", "1", "--seconds", "0"}).error, "");
}

// Covers QuotedValue directly and then through a real error message. Quotes and backslashes get a
// backslash, control bytes and bytes that are not valid UTF-8 become \x and two hex digits, and
// other text stays as it is.
TEST(CommandLine, ValuesInMessagesAreEscapedAndCut) {
    struct Case {
        std::string value, quoted;
    };
    // The invalid row mixes a stray byte, a lead byte without its continuation, an overlong form
    // and a surrogate. In the row after it the literal is split before "1m", because a hex escape
    // takes in every hex digit that follows and would swallow the 1. The last row keeps
    // kMaxQuotedBytes bytes and then states the full length, 100000.
    const std::vector<Case> cases = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
        {"\x1b[2J\r\n\x7f", "\"\\x1b[2J\\x0d\\x0a\\x7f\""},     // terminal controls
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""}, // UTF-8 text stays
        {"\xff\xc3(\xc0\xaf\xed\xa0\x80", "\"\\xff\\xc3(\\xc0\\xaf\\xed\\xa0\\x80\""}, // not UTF-8
        {"\xc2\x9b" "1m", "\"\\xc2\\x9b1m\""}, // a C1 control in UTF-8 form
        {std::string(100000, 'a'), "\"" + std::string(app::kMaxQuotedBytes, 'a') + "\"... (100000 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::QuotedValue(c.value), c.quoted);
    // The same rules seen from outside: a value of more than 5000 bytes that starts with an escape
    // byte must leave no raw escape in the error and keep the whole message under 200 bytes.
    const auto r = Parse({"--map", "\x1b]0;pwned\x07" + std::string(5000, 'x')});
    EXPECT_EQ(r.error.find('\x1b'), std::string::npos);
    EXPECT_LT(r.error.size(), 200u);
}

// Each row is a refused line and its full message. Matching is strict: a trailing letter, a
// leading blank, a fraction for a whole number or a different case is refused and not repaired.
TEST(CommandLine, RefusesBadValuesWithAMessageNamingTheOptionAndTheValue) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Some numbers are picked for how they would wrap in 32 bits: 4294967297 would become a width
    // of 1 and 4294967296 a seed of 0, both within range, so they are refused only if the check
    // comes before any narrowing. The last row passes the limit on each side but not the one on
    // the area: 16384 x 16384 is 268435456 pixels, against 3840 x 2160 = 8294400.
    const std::vector<Case> cases = {
        {{"--seconds", "-1"}, "--seconds must be a finite number from 0 to 1000000, not \"-1\""},
        {{"--seconds", "nan"}, "--seconds must be a finite number from 0 to 1000000, not \"nan\""},
        {{"--seconds", "inf"}, "--seconds must be a finite number from 0 to 1000000, not \"inf\""},
        {{"--seconds", "1e300"}, "--seconds must be a finite number from 0 to 1000000, not \"1e300\""},
        {{"--seconds", "abc"}, "--seconds must be a finite number from 0 to 1000000, not \"abc\""},
        {{"--seconds", "5s"}, "--seconds must be a finite number from 0 to 1000000, not \"5s\""},
        {{"--seconds", ""}, "--seconds must be a finite number from 0 to 1000000, not \"\""},
        {{"--width", "4294967297"}, "--width must be a whole number from 1 to 16384, not \"4294967297\""},
        {{"--width", "0"}, "--width must be a whole number from 1 to 16384, not \"0\""},
        {{"--height", "16385"}, "--height must be a whole number from 1 to 16384, not \"16385\""},
        {{"--height", "720.5"}, "--height must be a whole number from 1 to 16384, not \"720.5\""},
        {{"--seed", "-1"}, "--seed must be a whole number from 0 to 4294967295, not \"-1\""},
        {{"--seed", "4294967296"}, "--seed must be a whole number from 0 to 4294967295, not \"4294967296\""},
        {{"--seed", "12abc"}, "--seed must be a whole number from 0 to 4294967295, not \"12abc\""},
        {{"--seed", " 7"}, "--seed must be a whole number from 0 to 4294967295, not \" 7\""},
        {{"--frames", "-3"}, "--frames must be a whole number from 0 to 1000000000, not \"-3\""},
        {{"--frames", "99999999999999999999"},
         "--frames must be a whole number from 0 to 1000000000, not \"99999999999999999999\""},
        {{"--mode", "x\",\"injected\":\"1"},
         "--mode must be one-player, two-player or survival, not \"x\\\",\\\"injected\\\":\\\"1\""},
        {{"--mode", "One-Player"}, "--mode must be one-player, two-player or survival, not \"One-Player\""},
        {{"--scene", "Fighter"}, "no scene named \"Fighter\" (known: game, render-test)"},
        {{"--map", "moon"}, "no map named \"moon\" (known: meadow, desert)"},
        {{"--physics-threads", "0"}, "--physics-threads must be a whole number from 1 to 64, not \"0\""},
        {{"--physics-threads", "65"}, "--physics-threads must be a whole number from 1 to 64, not \"65\""},
        {{"--physics-threads"}, "--physics-threads needs a value"},
        {{"--seed"}, "--seed needs a value"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--speed", "2"}, "unknown option \"--speed\" (see --help)"},
        {{"--headless", "--screenshot", "a.png"}, "--headless cannot open a window (--window, --screenshot)"},
        {{"--screenshot", "a.png", "--width", "16384", "--height", "16384"},
         "--screenshot takes at most 8294400 pixels (3840 x 2160), not 16384 x 16384"},
    };
    for (const Case& c : cases) {
        const auto r = Parse(c.args);
        // A refused line must give no options at all, not a half-filled set next to the error.
        EXPECT_FALSE(r.options) << c.message;
        EXPECT_EQ(r.error, c.message);
    }
}

// Weapon ids are checked against the catalog passed in, with -9999 accepted besides as the value
// of kRandomWeapon, which is also the default. A value that starts with a dash is thus still read
// as the option's value.
TEST(CommandLine, WeaponsAndTheBalanceRunTakeCatalogIdsAndASeedRange) {
    const std::vector<int> weapons = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto parse = [&](std::vector<std::string> args) { return ParseCommandLine(args, kScenes, kMaps, weapons); };
    const auto r = parse({"--headless", "--balance", "--seeds", "1..5", "--weapon-1", "7", "--weapon-2", "-9999"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->balance);
    // Both ends of "1..5" are kept as written, so seedLast is 5 and not one past it.
    EXPECT_EQ(r.options->seedFirst, 1u);
    EXPECT_EQ(r.options->seedLast, 5u);
    EXPECT_EQ(r.options->weapon1, 7);
    EXPECT_EQ(r.options->weapon2, app::Options::kRandomWeapon);
    EXPECT_EQ(parse({}).options->weapon1, app::Options::kRandomWeapon);
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The id 11 is one past the catalog above. For seeds, a reversed range and a single number are
    // both refused; a lone seed would have to be written as "3..3" to fit the A <= B form.
    for (const Case& c :
         {Case{{"--weapon-1", "11"}, "--weapon-1 must be a weapon id of the catalog or -9999, not \"11\""},
          Case{{"--weapon-2", "bat"}, "--weapon-2 must be a weapon id of the catalog or -9999, not \"bat\""},
          Case{{"--headless", "--balance", "--seeds", "5..1"},
               "--seeds must be a range A..B of whole numbers with A <= B, not \"5..1\""},
          Case{{"--headless", "--balance", "--seeds", "3"},
               "--seeds must be a range A..B of whole numbers with A <= B, not \"3\""},
          Case{{"--balance"}, "--balance runs headless only (add --headless)"}})
        EXPECT_EQ(parse(c.args).error, c.error);
}

// The seats are independent: naming a driver for one leaves the other at Computer. When an option
// is repeated the last value wins, as in the row with normal and then hard.
TEST(CommandLine, DriversAreChosenPerSeatForHeadlessMatchesOnly) {
    using app::Driver;
    struct Case {
        std::vector<std::string> args;
        Driver one, two;
        std::string error;
    };
    // Rows that expect an error leave both drivers as {}, which is not compared, because a refused
    // line has no options to read. The word "computer" is refused although Driver::Computer
    // exists: that driver is had only by leaving the option out.
    const std::vector<Case> cases = {
        {{"--headless"}, Driver::Computer, Driver::Computer, ""},
        {{"--headless", "--driver-1", "idle", "--driver-2", "hard"}, Driver::Idle, Driver::Hard, ""},
        {{"--headless", "--driver-2", "easy"}, Driver::Computer, Driver::Easy, ""},
        {{"--headless", "--driver-1", "normal", "--driver-1", "hard"}, Driver::Hard, Driver::Computer, ""},
        {{"--headless", "--driver-1", "Hard"}, {}, {}, "--driver-1 must be idle, easy, normal or hard, not \"Hard\""},
        {{"--headless", "--driver-2", ""}, {}, {}, "--driver-2 must be idle, easy, normal or hard, not \"\""},
        {{"--headless", "--driver-2", "computer"},
         {},
         {},
         "--driver-2 must be idle, easy, normal or hard, not \"computer\""},
        {{"--headless", "--driver-1"}, {}, {}, "--driver-1 needs a value"},
        {{"--driver-1", "hard"}, {}, {}, "--driver-1 and --driver-2 drive headless matches only (add --headless)"},
    };
    for (const Case& c : cases) {
        const auto r = Parse(c.args);
        // The last argument of the row is printed on failure to tell which case broke.
        EXPECT_EQ(r.error, c.error) << c.args.back();
        if (!r.options) continue;
        EXPECT_EQ(r.options->driver1, c.one) << c.args.back();
        EXPECT_EQ(r.options->driver2, c.two) << c.args.back();
    }
    EXPECT_STREQ(app::DriverName(Driver::Computer), "normal");  // the same draw of skill
    EXPECT_STREQ(app::DriverName(Driver::Idle), "idle");
}

// Covers which options go together: --online needs exactly one of --create and --join and works
// with or without --headless, while --rematches needs both --online and --headless.
TEST(CommandLine, OnlineDuelsCreateOrJoinARoomHeadlessOrInTheWindow) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // A room code is accepted with or without the dash. The look of the player has the range of a
    // signed 16-bit number, so 32768 is the first value too large, and -9999 passes as an ordinary
    // number.
    const std::vector<Case> cases = {
        {{"--headless", "--online", "ws://127.0.0.1:8018/", "--create"}, ""},
        {{"--headless", "--online", "ws://127.0.0.1:8018/", "--join", "ABC-DEF"}, ""},
        {{"--headless", "--online", "ws://h:1/"}, "--online needs one of --create or --join CODE"},
        {{"--headless", "--online", "ws://h:1/", "--create", "--join", "ABCDEF"},
         "--online needs one of --create or --join CODE"},
        {{"--online", "ws://h:1/", "--create"}, ""},
        {{"--relay", "ws://h:1/"}, ""},
        {{"--relay", ""}, "--relay needs the relay's address"},
        {{"--relay"}, "--relay needs a value"},
        {{"--headless", "--create"}, "--create and --join need --online URL"},
        {{"--headless", "--online", ""}, "--online needs the relay's address"},
        {{"--headless", "--online", "ws://h:1/", "--join", ""}, "--join needs a room code"},
        {{"--headless", "--online", "ws://h:1/", "--create", "--replay", "a.brawlreplay"},
         "--online plays one match: no --balance, --replay or --scene"},
        {{"--headless", "--online", "ws://h:1/", "--create", "--skin-1", "7", "--hair-1", "-9999"}, ""},
        {{"--headless", "--online", "ws://h:1/", "--create", "--skin-1", "32768"},
         "--skin-1 must be a whole number from -32768 to 32767, not \"32768\""},
        {{"--headless", "--online", "ws://h:1/", "--create", "--hair-1", "x"},
         "--hair-1 must be a whole number from -32768 to 32767, not \"x\""},
        {{"--headless", "--skin-1", "3"}, "--skin-1 and --hair-1 dress the player of an online duel (add --online)"},
        {{"--headless", "--online", "ws://h:1/", "--join", "ABCDEF", "--rematches", "2"}, ""},
        {{"--headless", "--online", "ws://h:1/", "--create", "--rematches", "-1"},
         "--rematches must be a whole number from 0 to 1000, not \"-1\""},
        {{"--online", "ws://h:1/", "--create", "--rematches", "1"},
         "--rematches is for the headless client: in the window, tap REMATCH"},
        {{"--headless", "--rematches", "1"}, "--rematches plays more online matches (add --online)"},
    };
    for (const Case& c : cases) {
        const auto r = Parse(c.args);
        EXPECT_EQ(r.error, c.error) << c.args.back();
        // Accepted rows are checked further against their own arguments, so a new row needs no
        // extra columns for the expected values.
        if (c.error.empty() && r.options) {
            // Returns the argument after the flag, or an empty string when the flag is absent. It
            // reads one past the flag, so ask only for flags that take a value.
            const auto at = [&](const char* flag) {
                const auto it = std::find(c.args.begin(), c.args.end(), flag);
                return it == c.args.end() ? std::string() : *(it + 1);
            };
            // For a row with only --relay this expects an empty string, so it also checks that
            // --relay does not fill in online.
            EXPECT_EQ(r.options->online, at("--online"));
            EXPECT_EQ(r.options->rematches, at("--rematches").empty() ? 0 : std::stoi(at("--rematches")));
            EXPECT_EQ(r.options->relay, at("--relay"));
            // Left out, the option must stay empty and not turn into some number: "--skin-1 7"
            // gives 7, no --skin-1 gives nullopt.
            EXPECT_EQ(r.options->skin1,
                      at("--skin-1").empty() ? std::nullopt : std::optional(std::stoi(at("--skin-1"))));
            EXPECT_EQ(r.options->hair1,
                      at("--hair-1").empty() ? std::nullopt : std::optional(std::stoi(at("--hair-1"))));
        }
    }
}
