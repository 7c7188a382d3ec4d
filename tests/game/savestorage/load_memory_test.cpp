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
