/*
 * Draws the overlay of a local advertisement over its stage: a top band with the title, the
 * countdown and the close button, and a bottom band with the item and its price. All state is read
 * from the service handle on each call, so nothing appears without a service or while it is not
 * showing. The drawing pass discards what was recorded earlier, draws on the advertisement's own
 * layer and ends by going back to layer 0.
 */
#include "game/ads/ad_promotion.h"

#include <cmath>

#include "engine/render/draw2d.h"
#include "engine/render/screen.h"
#include "game/ads/local_ads_service.h"

namespace game {
namespace {
const engine::Color kBand{0.06f, 0.07f, 0.12f, 0.88f};
const engine::Color kGold{1.0f, 0.80f, 0.20f, 1};
const engine::Color kGem{0.35f, 0.85f, 1.0f, 1};
constexpr float kTopBandHeight = 166;
constexpr float kBottomBandHeight = 250;
// Above every layer the game's interface uses.
constexpr int kAdLayer = 10000;
const engine::TextEffect kShadow{.shadowColor = engine::Color(0, 0, 0, 0.6f), .shadowOffset = {3, 4}};
} // namespace

std::string AdPromotion::CountdownText() const {
    const LocalAdsService* s = service.get();
    if (!s) return {};
    // Rounded up, so the count does not reach 0 while time is left: 4.2 seconds reads 5 and 0.3
    // reads 1. At 0 a rewarded advertisement announces its reward and another kind shows no text.
    const int seconds = static_cast<int>(std::ceil(s->countdownRemaining()));
    if (s->showingRewarded()) return seconds > 0 ? "Reward in " + std::to_string(seconds) : "Reward earned!";
    return seconds > 0 ? "Close in " + std::to_string(seconds) : "";
}

void AdPromotion::OnGUI() {
    const LocalAdsService* s = service.get();
    if (!s || !s->isShowing()) return;
    // Nothing of the game's own interface shows through a full-screen advertisement.
    using engine::Draw2D;
    Draw2D::Clear();
    Draw2D::SetLayer(kAdLayer);

    const engine::Vec2 screen = engine::Screen::referenceSize();
    Draw2D::FillRect({0, 0, screen.x, kTopBandHeight}, kBand);
    Draw2D::Text("BRAWLORA", {48, 34}, 84, kGold, engine::TextAlign::Left, nullptr, kShadow);
    Draw2D::RoundedRect({560, 56, 92, 56}, 10, kGold);
    // Centred on the badge: 560 + 92 / 2 = 606.
    Draw2D::Text("AD", {606, 62}, 44, engine::Color::Black(), engine::TextAlign::Center);

    const engine::Rect close = LocalAdsService::CloseButtonRect();
    // Right-aligned 36 units left of the button, so longer text grows away from it.
    Draw2D::Text(CountdownText(), {close.x - 36, close.y + 30}, 52, engine::Color::White(), engine::TextAlign::Right,
                 nullptr, kShadow);
    if (s->closeAvailable()) {
        Draw2D::RoundedRect(close, close.width * 0.5f, engine::Color(0.92f, 0.22f, 0.18f, 1));
        Draw2D::Text("X", {close.x + close.width * 0.5f, close.y + 18}, 74, engine::Color::White(),
                     engine::TextAlign::Center);
    }

    const float bottom = screen.y - kBottomBandHeight;
    Draw2D::FillRect({0, bottom, screen.x, kBottomBandHeight}, kBand);
    Draw2D::Text(itemName, {screen.x * 0.5f, bottom + 26}, 96, engine::Color::White(), engine::TextAlign::Center,
                 nullptr, kShadow);
    // Any currency other than "gems" is shown as coins.
    const bool gems = currency == "gems";
    Draw2D::Text(std::to_string(price) + (gems ? " gems" : " coins") + "  -  unlock it on the customization screen!",
                 {screen.x * 0.5f, bottom + 150}, 60, gems ? kGem : kGold, engine::TextAlign::Center, nullptr, kShadow);
    // The layer is shared drawing state; left raised, it would carry over to whatever draws next.
    Draw2D::SetLayer(0);
}

} // namespace game
