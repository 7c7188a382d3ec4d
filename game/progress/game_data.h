#pragma once
// The progress record: currencies, owned items, each player's hair style and skin, the best
// survival score, the computer opponent's difficulty. The game manager owns the one live record;
// its public fields, in this order, are exactly what the save file holds (written as
// StoredGameData). The mutating operations announce the change through the game manager, save at
// the save points and show the coin-reward panel's pop-ups.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/savestorage/save_record.h"

namespace game {

// The computer opponent of a one-player match, as the player chooses it on the customization
// screen: EASY a clumsy fighter, NORMAL the usual draw of skill, HARD a tactical fighter.
enum class AIDifficulty : std::int32_t { EASY = 0, NORMAL = 1, HARD = 2 };

class GameData {
public:
    int coinAmount = 0;
    int gemAmount = 0;
    int level = 0;                            // stored, not otherwise used
    std::optional<std::string> playerName_1;  // stored, not otherwise used
    std::optional<std::string> playerName_2;
    std::vector<int> unlockedWeaponIds;
    std::vector<int> unlockedHairIds;
    std::vector<int> unlockedSkinIds;
    int selectedHairId_1 = 0;
    int selectedHairId_2 = 0;
    int selectedSkinId_1 = 0;
    int selectedSkinId_2 = 0;
    int bestSurvivalScore = 0;
    AIDifficulty aiDifficulty = AIDifficulty::NORMAL;

    friend bool operator==(const GameData&, const GameData&) = default;

    // Adds (any sign), saturating at the int range and never below 0; raises the change event
    // unless `amount` is 0; saves; shows the pop-up with `amount`.
    void AddCoin(int amount);
    void AddGem(int amount);
    // coinAmount = max(coinAmount - amount, 0); raises; pop-up; the sound "ConsumeCoin"; saves.
    // Callers check that enough coins are owned.
    void ConsumeCoins(int amount);
    // Appends the id unless owned already; no event, no save.
    void AddUnlockedWeapon(int id);
    void AddUnlockedHair(int id);
    void AddUnlockedSkin(int id);

    // Makes a loaded record sound: duplicate ids dropped (first kept), currencies and the best
    // score not negative, an unknown difficulty NORMAL. Returns whether anything had to change.
    bool MakeSound();
    // Appends every id of the default lists that the record's lists lack.
    void AddMissingDefaults(const std::vector<int>& weaponIds, const std::vector<int>& hairIds,
                            const std::vector<int>& skinIds);
};

// The record as a save file may hold it: older saves may hold null lists, which load as empty.
class StoredGameData {
public:
    int coinAmount = 0;
    int gemAmount = 0;
    int level = 0;
    std::optional<std::string> playerName_1;
    std::optional<std::string> playerName_2;
    std::optional<std::vector<int>> unlockedWeaponIds;
    std::optional<std::vector<int>> unlockedHairIds;
    std::optional<std::vector<int>> unlockedSkinIds;
    int selectedHairId_1 = 0;
    int selectedHairId_2 = 0;
    int selectedSkinId_1 = 0;
    int selectedSkinId_2 = 0;
    int bestSurvivalScore = 0;
    AIDifficulty aiDifficulty = AIDifficulty::NORMAL;  // saves older than the choice load NORMAL

    BRAWLORA_SAVE_RECORD(StoredGameData, coinAmount, gemAmount, level, playerName_1, playerName_2, unlockedWeaponIds,
                         unlockedHairIds, unlockedSkinIds, selectedHairId_1, selectedHairId_2, selectedSkinId_1,
                         selectedSkinId_2, bestSurvivalScore, aiDifficulty)

    friend bool operator==(const StoredGameData&, const StoredGameData&) = default;

    // Largest save file of the record, checked before writing and when loading. A real record is
    // about 300 bytes; one that owns 400 items of each kind, every id at its widest
    // ("-2147483648,"), is under 15 KB (today's catalogs hold about ten of each kind).
    static constexpr std::size_t kMaxSavedBytes = 16u << 10;

    static StoredGameData From(const GameData& record);
    GameData ToRecord() const;
};

}  // namespace game
