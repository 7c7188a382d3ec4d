#pragma once
// What every loader target checks: loading arbitrary bytes never crashes, and whatever loads
// saves and loads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/savestorage/serializers.h"

namespace fuzz {

// Every kind of field a saved record can have.
struct Inner {
    float speed = 1;
    std::optional<std::string> tag;
    BRAWLORA_SAVE_RECORD(Inner, speed, tag)
};

struct Record {
    bool flag = false;
    int coins = 0;
    std::int64_t big = 0;
    std::uint8_t byte = 0;
    double precise = 0;
    std::string name;
    std::optional<int> maybe;
    Inner inner;
    std::vector<Inner> inners;
    std::vector<std::vector<int>> grid;
    BRAWLORA_SAVE_RECORD(Record, flag, coins, big, byte, precise, name, maybe, inner, inners, grid)
};

template <class Serializer>
int LoadAndRoundTrip(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    Serializer serializer;
    const game::TextEncoding& encoding = game::TextEncoding::UTF8();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const std::optional<Record> loaded = serializer.template Deserialize<Record>(in, encoding);
    if (!loaded) return 0;

    auto save = [&](const Record& r) {
        std::ostringstream out;
        if (!serializer.Serialize(r, out, encoding)) std::abort(); // what loaded must save
        return out.str();
    };
    const std::string saved = save(*loaded);
    std::istringstream again(saved);
    const std::optional<Record> reloaded = serializer.template Deserialize<Record>(again, encoding);
    if (!reloaded || save(*reloaded) != saved) std::abort(); // a save must load back unchanged
    return 0;
}

} // namespace fuzz
