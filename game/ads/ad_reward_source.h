#pragma once
// What the ads manager pays for a watched rewarded advertisement, asked at the close of the
// advertisement of the one who keeps the amounts (the game manager, through
// Provided<AdRewardSource>).
#include "game/base/provided.h"

namespace game {

class AdRewardSource {
public:
    // Coins paid for a rewarded advertisement watched in the shop (or else at a match end).
    virtual int AdRewardAmount(bool inShop) const = 0;

protected:
    ~AdRewardSource() = default;
};

}  // namespace game
