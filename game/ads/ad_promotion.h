#pragma once
// The local advertising service's full-screen promotion: the root of the promotion template
// (a stage with a fighter holding or wearing the item, and its own camera) carries this
// component, which draws the item's name and price, the countdown and the close button over it.
//
// An advertisement covers the whole screen: the promotion is built when it shows, so it is the
// last object to draw in the immediate-mode pass, and it drops whatever the game recorded before
// it in that frame.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class LocalAdsService;

class AdPromotion : public engine::Component {
public:
    std::string itemName;
    int price = 0;
    std::string currency = "coins"; // "coins" or "gems"
    // Set by the service that shows the promotion.
    engine::Handle<LocalAdsService> service;

    // What the overlay says at the top right: the countdown, then what closing does.
    std::string CountdownText() const;

    void OnGUI() override;
};

} // namespace game
