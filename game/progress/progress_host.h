#pragma once
// What the progress record and the catalogs ask of the one who keeps the live record (the game
// manager): the record itself, its save point, the change notice and the currency pop-ups. The
// keeper registers through Provided<ProgressHost> while it lives.
#include "game/base/provided.h"

namespace game {

class GameData;
class ICurrencyPopups;

class ProgressHost {
public:
    // The live record, or none before it was loaded.
    virtual GameData* gameData() = 0;
    virtual bool isLoadedGameData() const = 0;
    // Writes the record; false when it could not be written.
    virtual bool SaveGameData() = 0;
    // Tells the listeners that the record changed.
    virtual void RaiseGameDataChanged() = 0;
    // The coin-reward panel's pop-ups, or none when no panel offers them.
    virtual ICurrencyPopups* currencyPopups() = 0;

protected:
    ~ProgressHost() = default;
};

}  // namespace game
