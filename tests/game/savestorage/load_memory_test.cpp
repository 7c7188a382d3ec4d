// Loading a save takes memory in proportion to the file, however the file is crafted. Every
// allocation of this program is counted (operator new and pugixml's allocator), so each test
// reads the peak a load adds over what was live before it.
#include <gtest/gtest.h>

#include <malloc.h>
#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sstream>

#include "engine/core/log.h"
#include "game/progress/game_data.h"
#include "game/savestorage/encoder.h"
#include "game/savestorage/serializers.h"

namespace {
std::atomic<std::size_t> liveBytes{0}, peakBytes{0};

void* Counted(void* p) {
    if (p) {
        const std::size_t now = liveBytes += malloc_usable_size(p);
        for (std::size_t peak = peakBytes; now > peak && !peakBytes.compare_exchange_weak(peak, now);) {}
    }
    return p;
}
void Uncounted(void* p) {
    if (p) liveBytes -= malloc_usable_size(p);
    std::free(p);
}
void* CountedOrThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return Counted(p);
}
void* PugiAllocate(std::size_t n) { return Counted(std::malloc(n)); }

const bool pugiCounted = (pugi::set_memory_management_functions(PugiAllocate, Uncounted), true);
} // namespace

void* operator new(std::size_t n) { return CountedOrThrow(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n) { return CountedOrThrow(std::malloc(n ? n : 1)); }
void* operator new(std::size_t n, std::align_val_t a) {
    return CountedOrThrow(std::aligned_alloc(static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) &
                                                                              ~(static_cast<std::size_t>(a) - 1)));
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }

using namespace game;

namespace {
// A record that keeps none of what the crafted files carry.
struct Coins {
    int coins = 0;
    BRAWLORA_SAVE_RECORD(Coins, coins)
};

// Peak bytes that `load` allocates on top of what is live when it starts.
template <class F>
std::size_t PeakOf(F&& load) {
    const std::size_t before = liveBytes;
    peakBytes = before;
    load();
    return peakBytes - before;
}

template <class T>
std::size_t PeakOfLoad(ISaveGameSerializer& serializer, const std::string& bytes, bool expectLoaded) {
    std::istringstream in(bytes);
    engine::LogCapture log;
    return PeakOf([&] { EXPECT_EQ(serializer.Deserialize<T>(in, TextEncoding::UTF8()).has_value(), expectLoaded); });
}

// A loader keeps at most one tree node per smallest value the format can store, a few copies of
// the input and a constant.
std::size_t Bound(std::size_t fileBytes, std::size_t bytesPerSmallestValue, std::size_t nodeBytes = sizeof(SaveValue)) {
    return nodeBytes * fileBytes / bytesPerSmallestValue + 4 * fileBytes + (1u << 20);
}
// The XML parser's own element node, which the document holds before any SaveValue is made.
constexpr std::size_t kXmlNodeBytes = 64;

void Put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Binary save header (little-endian flag, magic, version, type name) of a Coins.
std::string BinaryHeader() {
    std::string out = "\x01" "BRSV" "\x01";
    Put64(out, 5);
    return out + "Coins";
}

constexpr char kNull = 0, kArray = 5, kObject = 6;
} // namespace

TEST(LoadMemory, BinaryNestingBombIsRefusedBeforeAnythingIsAllocated) {
    // 65 lists inside each other, each claiming as many entries as bytes are left, around a list
    // of nulls that fills the file to 1 MB.
    constexpr std::size_t kFile = 1u << 20;
    const std::string header = BinaryHeader();
    const std::size_t levels = kMaxSaveDepth + 1;
    const std::size_t fill = kFile - header.size() - levels * 9;
    std::string bytes = header;
    for (std::size_t level = 0; level + 1 < levels; ++level) {
        bytes.push_back(kArray);
        Put64(bytes, kFile - bytes.size() - 8);
    }
    bytes.push_back(kArray);
    Put64(bytes, fill);
    bytes.append(fill, kNull);
    ASSERT_EQ(bytes.size(), kFile);

    SaveGameBinarySerializer binary;
    const std::size_t peak = PeakOfLoad<Coins>(binary, bytes, false);
    EXPECT_LE(peak, Bound(bytes.size(), 1));
}

TEST(LoadMemory, LargestReadableFilesStayWithinTheirBound) {
    SaveGameBinarySerializer binary;
    SaveGameJsonSerializer json;
    SaveGameXmlSerializer xml;
    const std::size_t room = kMaxSerializedBytes - 64;

    // Binary: an object whose one member is a list of one-byte nulls.
    std::string binaryFile = BinaryHeader() + kObject;
    Put64(binaryFile, 1);
    Put64(binaryFile, 4);
    binaryFile += "junk";
    binaryFile.push_back(kArray);
    const std::size_t nulls = (8u << 20) - binaryFile.size() - 8;
    Put64(binaryFile, nulls);
    binaryFile.append(nulls, kNull);

    // JSON: a member the record lacks holding a list of two-byte zeros, just under the size cap.
    std::string jsonFile = "{\"junk\":[0";
    while (jsonFile.size() < room) jsonFile += ",0";
    jsonFile += "]}";

    // XML: an element per four bytes.
    std::string xmlFile = "<Coins type=\"object\">";
    while (xmlFile.size() < (8u << 20)) xmlFile += "<a/>";
    xmlFile += "</Coins>";

    struct Case {
        const char* name;
        ISaveGameSerializer& serializer;
        const std::string& file;
        bool loads;
        std::size_t bytesPerValue, nodeBytes;
    };
    for (const Case& c : {Case{"binary", binary, binaryFile, true, 1, sizeof(SaveValue)},
                          Case{"json", json, jsonFile, true, 2, sizeof(SaveValue)},
                          Case{"xml", xml, xmlFile, false, 4, kXmlNodeBytes}}) {
        const std::size_t peak = PeakOfLoad<Coins>(c.serializer, c.file, c.loads);
        EXPECT_LE(peak, Bound(c.file.size(), c.bytesPerValue, c.nodeBytes))
            << c.name << ": " << peak << " bytes for " << c.file.size();
    }
}

TEST(LoadMemory, DecodingTakesAFewTimesTheEncodedText) {
    SaveGameSimpleEncoder encoder;
    const std::string encoded = encoder.Encode(std::string(6u << 20, 'a'), "right");
    std::string spaced; // line breaks are skipped, so they are part of what a decoder must bear
    for (std::size_t at = 0; at < encoded.size(); at += 76) spaced += encoded.substr(at, 76) + "\r\n";
    for (const char* password : {"right", "wrong"}) {
        const std::size_t peak = PeakOf([&] {
            try {
                EXPECT_EQ(encoder.Decode(spaced, password).size(), 6u << 20);
            } catch (const SaveDecodeError&) {
                EXPECT_STREQ(password, "wrong");
            }
        });
        EXPECT_LE(peak, 4 * spaced.size() + (1u << 20)) << password;
    }
}

// The game's own record, at its size limit: every serializer loads it within ten times the file's
// size plus 1 MiB, whether the crafted values land in the record (a list of ids) or in a member it
// does not have.
TEST(LoadMemory, TheGamesRecordAtItsSizeLimitLoadsWithinTenTimesItsSizeWithEverySerializer) {
    constexpr std::size_t kLimit = StoredGameData::kMaxSavedBytes;
    auto jsonList = [&](const std::string& member) {
        std::string file = "{\"" + member + "\":[0";
        while (file.size() + 4 <= kLimit) file += ",0";
        return file + "]}";
    };
    auto binaryList = [&](const std::string& member, char item, std::size_t itemBytes) {
        std::string file = "\x01" "BRSV" "\x01";
        Put64(file, std::string(StoredGameData::SaveTypeName()).size());
        file += std::string(StoredGameData::SaveTypeName()) + kObject;
        Put64(file, 1);
        Put64(file, member.size());
        file += member;
        file.push_back(kArray);
        const std::size_t items = (kLimit - file.size() - 8) / itemBytes;
        Put64(file, items);
        for (std::size_t i = 0; i < items; ++i) {
            file.push_back(item);
            if (itemBytes == 9) Put64(file, 7);
        }
        return file;
    };
    auto xmlList = [&](const std::string& member, const std::string& item) {
        std::string file = "<StoredGameData type=\"object\"><" + member + " type=\"list\">";
        const std::string end = "</" + member + "></StoredGameData>";
        while (file.size() + item.size() + end.size() <= kLimit) file += item;
        return file + end;
    };
    constexpr char kInt = 2;
    SaveGameBinarySerializer binary;
    SaveGameJsonSerializer json;
    SaveGameXmlSerializer xml;
    struct Case {
        const char* name;
        ISaveGameSerializer& serializer;
        std::string file;
        bool loads;
    };
    const Case cases[] = {
        {"json ids", json, jsonList("unlockedWeaponIds"), true},
        {"json unknown member", json, jsonList("junk"), true},
        {"binary ids", binary, binaryList("unlockedWeaponIds", kInt, 9), true},
        {"binary nulls in an unknown member", binary, binaryList("junk", kNull, 1), true},
        {"xml ids", xml, xmlList("unlockedWeaponIds", "<item type=\"int\">0</item>"), true},
        {"xml elements in an unknown member", xml, xmlList("junk", "<a/>"), true},
    };
    for (const Case& c : cases) {
        ASSERT_LE(c.file.size(), kLimit) << c.name;
        const std::size_t peak = PeakOfLoad<StoredGameData>(c.serializer, c.file, c.loads);
        EXPECT_LE(peak, 10 * c.file.size() + (1u << 20)) << c.name << ": " << peak << " bytes for " << c.file.size();
        std::printf("%s: %zu bytes peak for a %zu-byte file\n", c.name, peak, c.file.size());
    }
}
