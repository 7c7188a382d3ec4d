/*
 * Gives the save tests one record that mixes ints, optional strings and int vectors, names its
 * members once for the save macro, and compares by value so a loaded copy can be checked against
 * the one saved.
 */
#pragma once
// A record shaped like the game's progress record: whole numbers, strings that may be missing,
// lists of ids.
#include <optional>
#include <string>
#include <vector>

#include "game/savestorage/save_record.h"

struct ProgressRecord {
    int coinAmount = 0;
    int gemAmount = 0;
    int level = 0;
    std::optional<std::string> playerName_1;
    std::optional<std::string> playerName_2;
    std::vector<int> unlockedWeaponIds;
    std::vector<int> unlockedHairIds;
    std::vector<int> unlockedSkinIds;
    int selectedHairId_1 = 0;
    int selectedHairId_2 = 0;
    int selectedSkinId_1 = 0;
    int selectedSkinId_2 = 0;
    int bestSurvivalScore = 0;

    // The defaulted comparison below covers a new member by itself, but this list does not: it has
    // to be named here too.
    BRAWLORA_SAVE_RECORD(ProgressRecord, coinAmount, gemAmount, level, playerName_1, playerName_2, unlockedWeaponIds,
                         unlockedHairIds, unlockedSkinIds, selectedHairId_1, selectedHairId_2, selectedSkinId_1,
                         selectedSkinId_2, bestSurvivalScore)

    friend bool operator==(const ProgressRecord&, const ProgressRecord&) = default;

    // What a fresh game writes.
    static ProgressRecord Fresh() {
        // The hair selections and the best score keep their 0, and 0 is the one id in
        // unlockedHairIds.
        ProgressRecord r;
        r.coinAmount = 100;
        r.gemAmount = 2;
        r.level = 1;
        r.playerName_1 = "Player 1";
        r.playerName_2 = "Player 2";
        r.unlockedWeaponIds = {0, 1};
        r.unlockedHairIds = {0};
        r.unlockedSkinIds = {1, 2};
        r.selectedSkinId_1 = 1;
        r.selectedSkinId_2 = 2;
        return r;
    }
};
