// The game's own record, read as the game reads it: a save file loads as StoredGameData and is
// repaired (duplicate ids dropped, currencies not negative, the default items added). The repaired
// record saves when it fits the record's size limit (a larger save is refused and the old file
// kept), and what it saves loads and repairs back to the same record, which then needs no repair.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/progress/game_data.h"
#include "game/savestorage/serializers.h"

namespace {

// The items every player owns, as the game's content gives them.
const std::vector<int> kDefaultWeapons = {-9999, 1}, kDefaultHairs = {-9999, 0}, kDefaultSkins = {1, 2};

std::optional<game::GameData> LoadAndRepair(const std::string& bytes) {
    if (bytes.size() > game::StoredGameData::kMaxSavedBytes) return std::nullopt; // refused unread
    game::SaveGameJsonSerializer serializer;
    std::istringstream in(bytes);
    const std::optional<game::StoredGameData> stored =
        serializer.Deserialize<game::StoredGameData>(in, game::TextEncoding::UTF8());
    if (!stored) return std::nullopt;
    game::GameData record = stored->ToRecord();
    record.MakeSound();
    record.AddMissingDefaults(kDefaultWeapons, kDefaultHairs, kDefaultSkins);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::optional<game::GameData> record = LoadAndRepair(std::string(reinterpret_cast<const char*>(data), size));
    if (!record) return 0;

    game::SaveGameJsonSerializer serializer;
    std::ostringstream out;
    if (!serializer.Serialize(game::StoredGameData::From(*record), out, game::TextEncoding::UTF8()))
        std::abort(); // a record that loaded must save
    const std::string saved = out.str();
    if (saved.size() > game::StoredGameData::kMaxSavedBytes) return 0; // refused: the old file stays

    const std::optional<game::GameData> again = LoadAndRepair(saved);
    if (!again || *again != *record) std::abort(); // a save must load back to the record it came from
    game::GameData repaired = *again;
    if (repaired.MakeSound()) std::abort(); // and need no repair
    return 0;
}
