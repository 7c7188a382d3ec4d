#pragma once
// The save tests store the game's own progress record as the save file holds it
// (game/progress/game_data.h): whole numbers, strings that may be missing, lists of ids that older
// saves may hold as null, an enumeration.
#include "game/progress/game_data.h"

// What a fresh game writes (the game manager's default record).
inline game::StoredGameData FreshRecord() {
    game::StoredGameData r;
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
