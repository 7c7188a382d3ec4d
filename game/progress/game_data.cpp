/*
 * Changes the progress record and converts it to and from its saved form. A currency change
 * updates its field first and then goes through the registered ProgressHost for the notice, the
 * save and the pop-up; without a host those steps do nothing, yet the field has changed. Unlocks
 * touch only their list and leave saving to the caller.
 */
#include "game/progress/game_data.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "game/presentation/audio_manager.h"
#include "game/progress/currency_popups.h"
#include "game/progress/progress_host.h"

namespace game {
namespace {

// a + b, held within 0..INT_MAX: currencies never go negative and never wrap round.
int SaturatingAdd(int a, int b) {
    // Widened before adding, as the int sum could overflow: INT_MAX + 1 is held as 2147483648 and
    // comes back as 2147483647, while 5 + -8 comes back as 0.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

void AddOnce(std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// Drops repeated ids, keeping the first of each. Returns whether any was dropped.
bool DropDuplicates(std::vector<int>& ids) {
    std::unordered_set<int> seen;
    // insert reports false for an id already seen, so {3, 5, 3} becomes {3, 5}. The set is
    // captured by reference so that copies of the predicate share it.
    const auto end = std::remove_if(ids.begin(), ids.end(), [&](int id) { return !seen.insert(id).second; });
    // Has to be worked out before erase, which invalidates this iterator.
    const bool changed = end != ids.end();
    ids.erase(end, ids.end());
    return changed;
}

bool NotNegative(int& value) {
    if (value >= 0) return false;
    value = 0;
    return true;
}

void RaiseChanged() {
    if (ProgressHost* host = Provided<ProgressHost>::Current()) host->RaiseGameDataChanged();
}

void Save() {
    if (ProgressHost* host = Provided<ProgressHost>::Current()) host->SaveGameData();
}

template <class F>
void Popup(F show) {
    if (ProgressHost* host = Provided<ProgressHost>::Current())
        if (ICurrencyPopups* popups = host->currencyPopups()) show(*popups);
}

}  // namespace

void GameData::AddCoin(int amount) {
    coinAmount = SaturatingAdd(coinAmount, amount);
    if (amount != 0) RaiseChanged();
    Save();
    // Shows the amount asked for, not the clamped difference: with 3 coins, adding -5 leaves 0 and
    // shows -5.
    Popup([&](ICurrencyPopups& p) { p.ShowCoinPopup(amount); });
}

void GameData::AddGem(int amount) {
    gemAmount = SaturatingAdd(gemAmount, amount);
    if (amount != 0) RaiseChanged();
    Save();
    Popup([&](ICurrencyPopups& p) { p.ShowGemPopup(amount); });
}

void GameData::ConsumeCoins(int amount) {
    // INT_MIN has no positive counterpart in int, so INT_MAX stands in for its negation. From 100
    // coins, spending 30 leaves 70 and spending 120 leaves 0.
    coinAmount = SaturatingAdd(coinAmount,
                               amount == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -amount);
    RaiseChanged();
    Popup([&](ICurrencyPopups& p) { p.ShowSpentCoinPopup(amount); });
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ConsumeCoin");
    Save();
}

void GameData::AddUnlockedWeapon(int id) { AddOnce(unlockedWeaponIds, id); }
void GameData::AddUnlockedHair(int id) { AddOnce(unlockedHairIds, id); }
void GameData::AddUnlockedSkin(int id) { AddOnce(unlockedSkinIds, id); }

bool GameData::MakeSound() {
    bool changed = false;
    // |= does not short-circuit, so the later lists are cleaned even after an earlier one has
    // changed.
    for (std::vector<int>* ids : {&unlockedWeaponIds, &unlockedHairIds, &unlockedSkinIds})
        changed |= DropDuplicates(*ids);
    for (int* value : {&coinAmount, &gemAmount, &bestSurvivalScore}) changed |= NotNegative(*value);
    // The enum can hold any 32-bit number, so a loaded value may match none of its names.
    if (aiDifficulty < AIDifficulty::EASY || aiDifficulty > AIDifficulty::HARD) {
        aiDifficulty = AIDifficulty::NORMAL;
        changed = true;
    }
    return changed;
}

void GameData::AddMissingDefaults(const std::vector<int>& weaponIds, const std::vector<int>& hairIds,
                                  const std::vector<int>& skinIds) {
    for (int id : weaponIds) AddOnce(unlockedWeaponIds, id);
    for (int id : hairIds) AddOnce(unlockedHairIds, id);
    for (int id : skinIds) AddOnce(unlockedSkinIds, id);
}

StoredGameData StoredGameData::From(const GameData& r) {
    // Filled by position, so the order must follow the field declarations: swapping coinAmount and
    // gemAmount would still compile and exchange the balances. ToRecord depends on order in the
    // same way.
    return StoredGameData{r.coinAmount,        r.gemAmount,        r.level,
                          r.playerName_1,      r.playerName_2,     r.unlockedWeaponIds,
                          r.unlockedHairIds,   r.unlockedSkinIds,  r.selectedHairId_1,
                          r.selectedHairId_2,  r.selectedSkinId_1, r.selectedSkinId_2,
                          r.bestSurvivalScore, r.aiDifficulty};
}

GameData StoredGameData::ToRecord() const {
    return GameData{coinAmount,
                    gemAmount,
                    level,
                    playerName_1,
                    playerName_2,
                    unlockedWeaponIds.value_or(std::vector<int>{}),
                    unlockedHairIds.value_or(std::vector<int>{}),
                    unlockedSkinIds.value_or(std::vector<int>{}),
                    selectedHairId_1,
                    selectedHairId_2,
                    selectedSkinId_1,
                    selectedSkinId_2,
                    bestSurvivalScore,
                    aiDifficulty};
}

}  // namespace game
