#pragma once
// The "AdsManager" template (the ads manager over the built-in local advertising service) and
// the "AdPromotion" template the local service shows: a stage away from the arena with a fighter
// holding one of the game's own items, its own camera, and the overlay with the item's name and
// price.

namespace content {

inline constexpr const char* kAdsManagerTemplate = "AdsManager";
inline constexpr const char* kAdPromotionTemplate = "AdPromotion";

void RegisterAdsContent();

} // namespace content
