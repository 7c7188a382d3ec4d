/*
 * Checks that the JSON, XML and binary save formats give back what was stored, and that damaged or
 * mistyped input yields no value and an error in the log. Values pass through Write and Read as an
 * in-memory string, so a test can compare, cut or overwrite the bytes in between. Some tests pin
 * the exact text of one format, while a parameterised suite puts the same demands to all three. A
 * LogCapture has to exist before the call whose errors it counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "engine/core/log.h"
#include "game/savestorage/serializers.h"
#include "stored_record.h"

using namespace game;

namespace {
// A failed write is reported but does not stop the test, so the returned bytes may then be
// incomplete. The default encoding puts a byte-order mark before JSON; pass UTF8NoBOM() to compare
// bare text.
template <class T>
std::string Write(ISaveGameSerializer& s, const T& obj, const TextEncoding& enc = TextEncoding::UTF8()) {
    std::ostringstream out;
    EXPECT_TRUE(s.Serialize(obj, out, enc));
    return out.str();
}
// An empty result means the serializer refused the bytes. That is not checked here, because many
// tests expect it.
template <class T>
std::optional<T> Read(ISaveGameSerializer& s, const std::string& bytes,
                      const TextEncoding& enc = TextEncoding::UTF8()) {
    std::istringstream in(bytes);
    return s.Deserialize<T>(in, enc);
}

// The defaults are neither zero nor empty, so a lost field shows: Sample() stores an empty tag,
// which would come back as "none" if it were skipped.
struct Inner {
    float speed = 1.5f;
    std::string tag = "none";
    BRAWLORA_SAVE_RECORD(Inner, speed, tag)
    friend bool operator==(const Inner&, const Inner&) = default;
};

// The values leave a gap at 1, so storing a position instead of the value would turn Survival into
// something else.
enum class Mode : std::int32_t { OnePlayer = 0, Survival = 2 };

// Every kind of field the declarations support.
struct Everything {
    bool flag = false;
    std::int64_t big = 0;
    std::uint8_t byte = 0;
    double precise = 0;
    Mode mode = Mode::OnePlayer;
    std::string text;
    std::optional<int> maybe;
    Inner inner;
    std::vector<Inner> inners;
    std::vector<std::vector<int>> grid;
    BRAWLORA_SAVE_RECORD(Everything, flag, big, byte, precise, mode, text, maybe, inner, inners, grid)
    friend bool operator==(const Everything&, const Everything&) = default;
};

// Has no equality operator, since NaN never equals itself; the test compares field by field.
struct Floats {
    float a = 0.1f, nan = NAN, inf = INFINITY, ninf = -INFINITY;
    double d = 0.1;
    BRAWLORA_SAVE_RECORD(Floats, a, nan, inf, ninf, d)
};

Everything Sample() {
    Everything e;
    e.flag = true;
    // -(2^50) is -1125899906842624, far outside 32 bits.
    e.big = -(std::int64_t(1) << 50);
    // 250 does not fit a signed byte, so reading it with the wrong sign would show.
    e.byte = 250;
    // One third has no exact binary or short decimal form, so text formats must write enough
    // digits to get the same double back.
    e.precise = 1.0 / 3.0;
    e.mode = Mode::Survival;
    // Outer spaces and the carriage return are easily lost in XML, byte 0x01 is not allowed in XML
    // 1.0 even when escaped, and ]]> would end a CDATA section.
    e.text = "  lead, trail \r\n\t<&>\"' \x01 \xc3\xa9 ]]>  ";
    e.maybe = 7;
    e.inner = {0.1f, ""};
    e.inners = {{2.5f, "a"}, {-0.0f, "b"}};
    // The empty row in the middle checks that row boundaries are kept, not just the numbers.
    e.grid = {{1, 2}, {}, {3}};
    return e;
}
} // namespace

TEST(JsonSerializer, WritesOneCompactObjectInDeclarationOrderAfterTheByteOrderMark) {
    SaveGameJsonSerializer json;
    StoredGameData r = FreshRecord();
    r.playerName_2.reset(); // a missing string is null
    EXPECT_EQ(Write(json, r),
              "\xEF\xBB\xBF{\"coinAmount\":100,\"gemAmount\":2,\"level\":1,\"playerName_1\":\"Player 1\","
              "\"playerName_2\":null,\"unlockedWeaponIds\":[0,1],\"unlockedHairIds\":[0],\"unlockedSkinIds\":[1,2],"
              "\"selectedHairId_1\":0,\"selectedHairId_2\":0,\"selectedSkinId_1\":1,\"selectedSkinId_2\":2,"
              "\"bestSurvivalScore\":0,\"aiDifficulty\":1}");
    // The float nearest to 0.1 must print as 0.1, not with the extra digits it gains when widened
    // to double.
    EXPECT_EQ(Write(json, Inner{0.1f, "x"}, TextEncoding::UTF8NoBOM()), "{\"speed\":0.1,\"tag\":\"x\"}");
}

TEST(JsonSerializer, IgnoresUnknownMembersAndLeavesAbsentOnesAtConstructorValues) {
    SaveGameJsonSerializer json;
    const auto r = Read<StoredGameData>(
        json, "\xEF\xBB\xBF{\"coinAmount\":5,\"somethingNew\":{\"a\":[1]},\"unlockedSkinIds\":[4]}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->coinAmount, 5);
    EXPECT_EQ(r->unlockedSkinIds, std::vector<int>{4});
    // Absent members keep what the constructor gives, not a fresh game's values: FreshRecord() has
    // skin 1 here, the constructor 0.
    EXPECT_EQ(r->selectedSkinId_1, 0);
    EXPECT_FALSE(r->playerName_1);
    // Without the byte-order mark too, and with whitespace a person may have added.
    const auto spaced = Read<StoredGameData>(json, " {\n  \"gemAmount\" : 3 }\n");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->gemAmount, 3);
}

TEST(JsonSerializer, UnreadableInputIsLoggedAndGivesNone) {
    SaveGameJsonSerializer json;
    // The binary case passes its length because it begins with a zero byte, where a plain C string
    // would end.
    const std::string cases[] = {
        "",                                          // empty file
        "\xEF\xBB\xBF{\"coinAmount\":",              // cut short
        "{\"coinAmount\":\"lots\"}",                 // wrong type
        "{\"coinAmount\":1e20}",                     // out of range for an int
        "{\"coinAmount\":1.5}",                      // not a whole number
        "{\"unlockedWeaponIds\":[1,\"x\"]}",         // wrong element type
        "[1,2,3]",                                   // not an object
        "{\"playerName_1\":\"\xff\xfe\"}",           // not UTF-8
        std::string("\x00\x01\x02\x03", 4),          // binary
        std::string(10000, '[') + std::string(10000, ']'), // nested beyond any record
    };
    for (const std::string& text : cases) {
        // A new capture for each case, so that the count of exactly one belongs to this input
        // alone.
        engine::LogCapture log;
        EXPECT_FALSE(Read<StoredGameData>(json, text)) << text.substr(0, 40);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "SaveGameJsonSerializer"), 1) << text.substr(0, 40);
    }
}

TEST(JsonSerializer, SavingTextThatIsNotUtf8FailsInsteadOfWritingGarbage) {
    SaveGameJsonSerializer json;
    StoredGameData r;
    // Byte 0xFF never occurs in UTF-8. Serialize is called directly below because Write expects
    // success.
    r.playerName_1 = std::string("\xff");
    engine::LogCapture log;
    std::ostringstream out;
    EXPECT_FALSE(json.Serialize(r, out, TextEncoding::UTF8()));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST(JsonSerializer, FloatsKeepTheirShortestFormAndNonFiniteValuesSurvive) {
    SaveGameJsonSerializer json;
    const std::string text = Write(json, Floats{}, TextEncoding::UTF8NoBOM());
    // JSON has no number for NaN or the infinities, so they are stored as strings.
    EXPECT_EQ(text, "{\"a\":0.1,\"nan\":\"NaN\",\"inf\":\"Infinity\",\"ninf\":\"-Infinity\",\"d\":0.1}");
    const auto back = Read<Floats>(json, text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->a, 0.1f);
    EXPECT_TRUE(std::isnan(back->nan));
    EXPECT_EQ(back->inf, INFINITY);
    EXPECT_EQ(back->ninf, -INFINITY);
    // A whole number where a float is declared is fine; one beyond the float range is damage.
    EXPECT_EQ(Read<Floats>(json, "{\"a\":3}")->a, 3.0f);
    engine::LogCapture log;
    // 1e300 is above the float limit of about 3.4e38 but within that of a double, so the same
    // number is refused for a and accepted for d.
    EXPECT_FALSE(Read<Floats>(json, "{\"a\":1e300}"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "out of range"), 1);
    EXPECT_EQ(Read<Floats>(json, "{\"d\":1e300}")->d, 1e300);
}

class EverySerializer : public ::testing::TestWithParam<std::shared_ptr<ISaveGameSerializer>> {};

TEST_P(EverySerializer, RoundTripsEveryFieldKind) {
    ISaveGameSerializer& s = *GetParam();
    const Everything e = Sample();
    const auto back = Read<Everything>(s, Write(s, e));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
    // Equality treats -0 and 0 as the same, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(back->inners[1].speed)); // -0 stays -0

    const StoredGameData r = FreshRecord();
    EXPECT_EQ(Read<StoredGameData>(s, Write(s, r)), r);
    // Plain values and optional records work as saved objects too.
    EXPECT_EQ(Read<int>(s, Write(s, 42)), 42);
    EXPECT_EQ(Read<std::vector<int>>(s, Write(s, std::vector<int>{3, 1})), (std::vector<int>{3, 1}));
    // Two levels of optional: the outer one says that reading worked, the inner one is the stored
    // value, which is missing.
    const auto none = Read<std::optional<StoredGameData>>(s, Write(s, std::optional<StoredGameData>{}));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST_P(EverySerializer, TruncatedOrEmptyInputGivesNoneWithALoggedError) {
    ISaveGameSerializer& s = *GetParam();
    const std::string full = Write(s, Sample());
    // Nothing, one byte, half, and all but the last byte: even the smallest loss at the end must
    // be noticed.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), full.size() / 2, full.size() - 1}) {
        engine::LogCapture log;
        EXPECT_FALSE(Read<Everything>(s, full.substr(0, cut))) << cut;
        EXPECT_GE(log.Count(engine::LogLevel::Error), 1);
    }
}

// Name() becomes part of the test name, so it must be unique for each serializer and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, EverySerializer,
                         ::testing::Values(std::make_shared<SaveGameJsonSerializer>(),
                                           std::make_shared<SaveGameXmlSerializer>(),
                                           std::make_shared<SaveGameBinarySerializer>()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param->Name()); });

TEST(XmlAndBinarySerializers, RefuseAStoredObjectOfAnotherType) {
    SaveGameXmlSerializer xml;
    SaveGameBinarySerializer binary;
    // JSON is left out because it stores no type name and ignores unknown members, so an Inner
    // would read as a record of defaults.
    for (ISaveGameSerializer* s :
         {static_cast<ISaveGameSerializer*>(&xml), static_cast<ISaveGameSerializer*>(&binary)}) {
        engine::LogCapture log;
        EXPECT_FALSE(Read<StoredGameData>(*s, Write(*s, Inner{})));
        EXPECT_FALSE(Read<std::vector<int>>(*s, Write(*s, 5)));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    }
}

TEST(XmlSerializer, WritesAReadableDocumentNamedAfterTheType) {
    SaveGameXmlSerializer xml;
    const std::string doc = Write(xml, Inner{2.0f, "a<b"});
    // Although Write uses the default encoding, the document starts with its declaration and no
    // byte-order mark.
    EXPECT_EQ(doc, "<?xml version=\"1.0\" encoding=\"utf-8\"?><Inner type=\"object\"><speed type=\"float\">2</speed>"
                   "<tag type=\"string\">a&lt;b</tag></Inner>");
}

TEST(BinarySerializer, ADamagedLengthNeverAllocatesPastTheInput) {
    SaveGameBinarySerializer binary;
    std::string bytes = Write(binary, std::vector<int>{1, 2, 3});
    // The list count sits after the header: flag byte, magic, version, type-name length + name, kind.
    const std::size_t countAt = 1 + 4 + 1 + 8 + std::string("list<int32>").size() + 1;
    // Sets all eight bytes of the count, which then claims far more elements than the three
    // present. The reader has to compare it with the bytes left before it reserves memory.
    for (int i = 0; i < 8; ++i) bytes[countAt + i] = '\xff';
    engine::LogCapture log;
    EXPECT_FALSE(Read<std::vector<int>>(binary, bytes));
    EXPECT_TRUE(log.Contains("past the end"));
}
