// The whole reward loop in the game's own scene, in a real (hidden) window: a match ends, the
// rewarded advertisement is watched to its end, and closing it adds the coins to the record and
// to the save. Set BRAWLORA_SHOT_DIR to keep the screenshots.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/screen.h"
#include "game/ads/ads_manager.h"
#include "game/ads/local_ads_service.h"
#include "game/gameflow/game_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/savestorage/save_system.h"
#include "game/ui/match_screens.h"
#include "tests/game/ads/temp_user_data.h"
#include "tests/support/hidden_window.h"

using namespace engine;
using game::AdsManager;
using game::GameManager;
using game::LocalAdsService;

namespace {

class AdsInTheGameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
        window = testsupport::OpenHiddenWindow(960, 540);
        ASSERT_TRUE(window) << "no GL window on this display";
        content::RegisterAllContent();
        Input::Reset();
    }
    // The game scene with consent given, a match started and the advertising delays shortened.
    void BuildGame() {
        PlayerPrefs::SetInt(AdsManager::kConsentKey, 1);
        ASSERT_TRUE(scene.Instantiate(content::kGameScene));
        content::MatchOptions options;
        options.computerDrivesEveryFighter = true;
        content::StartMatchAtOnce(scene, options);
        gm = GameManager::Instance();
        ads = AdsManager::Instance();
        ASSERT_TRUE(gm && ads);
        service = ads->GetComponent<LocalAdsService>();
        ASSERT_TRUE(service);
        ads->delayForInitSdk = 0.3f;
        service->initializeSeconds = service->loadSeconds = 0.2f;
    }
    void Frames(int n) {
        testsupport::RunFrames(scene, *window, n, 1.0 / 30.0);
    }
    void Keep(const std::string& name) {
        if (const char* d = std::getenv("BRAWLORA_SHOT_DIR"))
            window->renderer().SaveScreenshot(std::string(d) + "/" + name);
    }
    // A left click at a point of the reference canvas, through the window's own event queue.
    void Click(const Vec2& reference) {
        const Vec2 px = Screen::ReferenceToScreen(reference);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = static_cast<int>(px.x);
        e.button.y = static_cast<int>(px.y);
        SDL_PushEvent(&e);
        Frames(2);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        Frames(2);
    }
    void ClickClose() {
        const Rect r = LocalAdsService::CloseButtonRect();
        Click({r.x + r.width / 2, r.y + r.height / 2});
    }
    // From the end of a match to its end screen: the knock-out's slow motion (at half speed) and
    // the banner naming the winner, at 30 frames a second; the knock-out waits up to a second
    // more for a shake or slow motion of the last blow.
    void UntilTheEndScreen() {
        Frames(static_cast<int>((gm->knockOutSlowMotionSeconds * 2 + gm->matchResultBannerSeconds) * 30) + 15);
        for (int i = 0; i < 60 && !gm->endGameRewardPaid(); ++i) Frames(1);
    }
    int SavedCoins() {
        return game::SaveSystem::Load<game::StoredGameData>(GameManager::GAME_DATA_KEY).coinAmount;
    }

    testing_ads::TempUserData userData;
    std::unique_ptr<Window> window;
    // Declared after the window, so it is destroyed before it: the scene's objects go while the
    // window and its renderer still exist.
    Scene scene;
    // These three point at components that live in the scene. They stay null until BuildGame has
    // run.
    GameManager* gm = nullptr;
    AdsManager* ads = nullptr;
    LocalAdsService* service = nullptr;
};

TEST_F(AdsInTheGameWindow, WatchingTheEndOfMatchAdvertisementToItsEndAddsTheCoinsShownToTheRecordAndTheSave) {
    BuildGame();
    Frames(45);
    ASSERT_TRUE(ads->IsRewardedAdsLoaded());
    ASSERT_EQ(gm->gameState, GameManager::GameState::PLAYING);
    gm->EndGame();
    UntilTheEndScreen(); // the end reward is paid with the end screen
    const int before = gm->gameData()->coinAmount;
    const int offered = gm->watchAdsEndGameRewardAmount;
    auto* end = dynamic_cast<game::EndGamePanel*>(gm->endGamePanel.get());
    ASSERT_TRUE(end && end->watchAdsButton && end->adsRewardAmounText);
    ASSERT_TRUE(end->watchAdsButton->gameObject().activeInHierarchy()) << "offered while one is loaded";
    EXPECT_EQ(end->adsRewardAmounText->text, "+" + std::to_string(offered));
    Keep("game_1_match_end.png");

    Click(end->watchAdsButton->rect().center());
    Frames(8);
    ASSERT_TRUE(service->isShowing());
    Keep("game_2_promotion.png");
    Frames(static_cast<int>(service->rewardedCountdownSeconds * 30) + 5);
    Keep("game_3_earned.png");
    ClickClose();
    Frames(20);
    Keep("game_4_paid.png");
    EXPECT_FALSE(service->isShowing());
    EXPECT_EQ(gm->gameData()->coinAmount, before + offered);
    EXPECT_EQ(SavedCoins(), before + offered);
}

} // namespace

namespace {

TEST_F(AdsInTheGameWindow, AFailedInitialisationLeavesTheGamePlayableWithTheWatchButtonHidden) {
    LocalAdsService::SetDefaultFailures({.initialization = true});
    BuildGame();
    LocalAdsService::SetDefaultFailures({});
    Frames(45);
    EXPECT_FALSE(ads->IsRewardedAdsLoaded());
    gm->EndGame();
    UntilTheEndScreen();
    auto* end = dynamic_cast<game::EndGamePanel*>(gm->endGamePanel.get());
    ASSERT_TRUE(end && end->watchAdsButton && end->replayGameButton);
    EXPECT_TRUE(end->replayGameButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(end->watchAdsButton->gameObject().activeInHierarchy());
    Keep("game_5_no_ads_end.png");
    Click(end->replayGameButton->rect().center());
    Frames(5);
    EXPECT_EQ(gm->gameState, GameManager::GameState::PLAYING) << "replay starts the next match";
}

} // namespace
