// The local advertising service's promotion in a real (hidden) window: the fighter and the item
// through the promotion's camera, the name, price, countdown and close button over it, and
// nothing of the game's own interface. Set BRAWLORA_SHOT_DIR to keep the screenshots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/ads/ads_content.h"
#include "content/content.h"
#include "content/fighter/fighter_template.h"
#include "tests/game/ads/temp_user_data.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/window.h"
#include "engine/render/draw2d.h"
#include "engine/render/gl_renderer.h"
#include "game/ads/ads_manager.h"
#include "game/ads/local_ads_service.h"
#include "tests/support/hidden_window.h"

using namespace engine;
using game::AdsManager;
using game::LocalAdsService;

namespace {

// Colour channels as whole numbers from 0 to 255; the alpha byte is dropped.
struct Rgb {
    int r, g, b;
};

// Something the game draws in its own interface, which a full-screen advertisement hides.
class GameLabel : public Component {
public:
    // The band covers y from 400 to 700 across the full reference width, so a sample at y 550 or
    // 560 lands well inside it.
    void OnGUI() override { Draw2D::FillRect({0, 400, 1920, 300}, Color(0, 1, 0, 1)); }
};

class AdPromotionWindow : public ::testing::Test {
protected:
    // The skip and the failed assert both end the set-up before a test body runs, so no body meets
    // a null window. The content is registered here because the test instantiates its objects from
    // templates.
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
        window = testsupport::OpenHiddenWindow(960, 540);
        ASSERT_TRUE(window) << "no GL window on this display";
        content::RegisterAllContent();
    }
    // The pixels are read once, after the last frame, so a sample taken later still shows that
    // frame until the next call.
    void Render(Scene& scene, int frames) {
        testsupport::RunFrames(scene, *window, frames, 1.0 / 30.0);
        pixels = window->renderer().ReadPixels();
    }
    // At a point given in reference units (1920×1080 on this 16:9 window).
    Rgb At(float rx, float ry) const {
        const int x = static_cast<int>(rx / 1920.0f * window->width());
        const int y = static_cast<int>(ry / 1080.0f * window->height());
        // Four bytes a pixel, row after row. In a window 960 wide, the point (960, 550) becomes
        // pixel (480, 275), which starts at byte (275 * 960 + 480) * 4 = 1057920.
        const size_t i = (static_cast<size_t>(y) * window->width() + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    void Keep(const std::string& name) {
        if (const char* d = std::getenv("BRAWLORA_SHOT_DIR"))
            window->renderer().SaveScreenshot(std::string(d) + "/" + name);
    }
    testing_ads::TempUserData userData;
    std::unique_ptr<Window> window;
    std::vector<std::uint8_t> pixels;
};

TEST_F(AdPromotionWindow, TheRewardedPromotionCoversTheGameAndShowsItsCloseButtonWhenEarned) {
    Scene scene;
    ASSERT_TRUE(scene.Instantiate(content::kTestArenaTemplate));
    scene.CreateGameObject("GameInterface")->AddComponent<GameLabel>();
    // Consent goes in before the manager runs a frame; without it the manager asks nothing of the
    // service.
    PlayerPrefs::SetInt(AdsManager::kConsentKey, 1);
    GameObject* ads = scene.Instantiate(content::kAdsManagerTemplate);
    auto* manager = ads->GetComponent<AdsManager>();
    auto* service = ads->GetComponent<LocalAdsService>();
    manager->delayForInitSdk = 0.5f;
    // 120 frames are 4 s, which has to cover the initialisation, the shortened delay and the load.
    Render(scene, 120);
    ASSERT_TRUE(manager->IsRewardedAdsLoaded());
    Rgb game = At(960, 550);
    EXPECT_GT(game.g, 200) << "the game's interface shows before the advertisement";

    manager->ShowRewardedAds(AdsManager::RewardedAdsType::END_GAME);
    Render(scene, 10);
    Keep("ad_promotion_countdown.png");
    // This point is inside the green band too. Were the band still drawn, blue would be 0 and
    // green 255, and the check would fail.
    const Rgb backdrop = At(200, 560);
    EXPECT_GT(backdrop.b, backdrop.g + 30) << "the promotion's own background, not the game's interface";
    const Rect close = LocalAdsService::CloseButtonRect();
    const Rgb button = At(close.x + 14, close.y + close.height / 2);
    EXPECT_GT(button.r, 180) << "a rewarded promotion can be closed early";

    // Frames for the whole countdown and 5 over: a countdown of 5 s gives 155, on top of the 10
    // already shown.
    Render(scene, static_cast<int>(service->rewardedCountdownSeconds * 30) + 5);
    Keep("ad_promotion_earned.png");
    service->PressClose();
    Render(scene, 3);
    EXPECT_GT(At(960, 550).g, 200) << "the game shows again after the close";
}

} // namespace
