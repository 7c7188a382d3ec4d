// The screens of a match and its rewards: score box, pop-ups, result banner, end screen, frame
// counter, the survival board, the edge warning, and what is on screen when a match is replayed.
#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/animator.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/ui/edge_warning.h"
#include "game/ui/hud.h"
#include "game/ui/match_screens.h"
#include "tests/game/ui/game_ui_fixture.h"

using namespace engine;
using namespace game;
using uitest::GameUiTest;

TEST(FPSCounter, HalfwayCountsGoToTheEvenNeighbour) {
    // The .5 values are exact in binary, so they are true ties and the even neighbour decides:
    // 59.5 goes up to 60 and 61.5 up to 62, but 60.5 goes down to 60, where rounding half up would
    // give 61.
    const std::pair<float, const char*> cases[] = {{59.5f, "fps: 60"}, {60.5f, "fps: 60"}, {60.4f, "fps: 60"},
                                                   {60.6f, "fps: 61"}, {61.5f, "fps: 62"}, {0.0f, "fps: 0"}};
    for (auto [count, shown] : cases) EXPECT_EQ(FPSCounter::Format(count), shown) << count;
}

TEST_F(GameUiTest, TheSurvivalScoreBoxShowsOnlyInSurvivalAndCountsFromZero) {
    Build();
    auto* playing = PanelOf<PlayingGamePanel>(gm->playingGamePanel);
    GameObject& box = playing->survivalScoreText->transform().parent()->gameObject();
    // SURVIVAL has to stay last in this list: the score and joystick checks after the loop look at
    // the match its final pass leaves running.
    for (GameMode mode : {GameMode::ONE_PLAYER, GameMode::TWO_PLAYER, GameMode::SURVIVAL}) {
        // Each pass goes back through the menu, so the box is tested for being switched off as
        // well as on when the mode changes.
        gm->ShowMainMenu();
        gm->gameMode = mode;
        gm->HideAllPanel();
        gm->StartGame();
        Frame();
        EXPECT_TRUE(playing->isShown());
        EXPECT_EQ(box.activeSelf(), mode == GameMode::SURVIVAL) << static_cast<int>(mode);
    }
    EXPECT_EQ(playing->survivalScoreText->text, "0");
    // The human's stick shows; the other stays hidden in survival.
    EXPECT_TRUE(playing->leftJoystick()->gameObject().activeSelf());
    EXPECT_FALSE(playing->rightJoystick()->gameObject().activeSelf());
}

TEST_F(GameUiTest, PopUpsShowTheirAmountAndAnEarlierPopUpsHideEndsALaterOne) {
    Build();
    auto* popups = PanelOf<CoinRewardPanel>(gm->coinRewardPanel);
    ASSERT_NE(popups, nullptr);
    // On the clock of this test the coin pop-up appears at 0 s and the gem one at 1.0 s. The panel
    // is still up at 2.9 s and gone at 3.1 s, so the hide due 3 s after the first call closes it,
    // not one counted from the second.
    gm->gameData()->AddCoin(0);
    EXPECT_TRUE(popups->isShown()) << "a reward of 0 still shows";
    EXPECT_EQ(popups->coinRewardAmountText->text, "+0");
    Seconds(1.0f);
    gm->gameData()->AddGem(2);
    EXPECT_EQ(popups->gemAmountText->text, "+2");
    Seconds(1.9f);
    EXPECT_TRUE(popups->isShown());
    Seconds(0.2f);
    EXPECT_FALSE(popups->isShown()) << "the first call's hide ends the second pop-up 2 s after it appeared";

    // The panel stands still while the game is paused.
    gm->gameData()->coinAmount = 50;
    // The balance is written straight into the field above, which gives the purchase enough coins
    // without going through AddCoin and its own pop-up.
    gm->gameData()->ConsumeCoins(30);
    EXPECT_EQ(popups->coinConsumedAmountText->text, "-30");
    Time::SetTimeScale(0);
    Seconds(5);
    EXPECT_TRUE(popups->isShown());
    Time::SetTimeScale(1);
    // The 5 s at time scale 0 did not count towards the hide, so nearly the whole 3 s wait is
    // still ahead once the scale is back at 1.
    Seconds(3.1f);
    EXPECT_FALSE(popups->isShown());
}

TEST_F(GameUiTest, TheEndScreenShowsTheRewardsAndScoresAndItsWatchButtonGoesAfterOneTap) {
    Build();
    gm->gameMode = GameMode::SURVIVAL;
    gm->HideAllPanel();
    gm->StartGame();
    Frame();
    // Set before Show, which fills in the texts. Show is called directly, without EndGame, so the
    // match is still running and no reward has been paid.
    gm->gameData()->bestSurvivalScore = 7;
    auto* end = PanelOf<EndGamePanel>(gm->endGamePanel);
    end->Show();
    EXPECT_TRUE(end->survivalScoreGO->activeSelf());
    EXPECT_EQ(end->endGameRewardAmounText->text, "+0") << "nothing paid in a running match";
    EXPECT_EQ(end->adsRewardAmounText->text, "+" + std::to_string(gm->watchAdsEndGameRewardAmount));
    EXPECT_EQ(end->bestScoreText->text, "7");
    EXPECT_FALSE(end->watchAdsButton->gameObject().activeSelf()) << "no advertisement loaded";

    // Offered, tapped, and no advertisement could open: the button is gone for this screen.
    end->watchAdsButton->gameObject().SetActive(true);
    Click(end->watchAdsButton.get());
    EXPECT_FALSE(end->watchAdsButton->gameObject().activeSelf());

    gm->gameMode = GameMode::ONE_PLAYER;
    // Shown a second time without a Hide in between: Show has to look at the game mode again and
    // take the survival score away.
    end->Show();
    EXPECT_FALSE(end->survivalScoreGO->activeSelf());
}

class MatchEndTest : public GameUiTest {
protected:
    // A one-player match started and ended at once, up to its end screen.
    void PlayADuelToItsEnd() {
        gm->gameMode = GameMode::ONE_PLAYER;
        gm->HideAllPanel();
        gm->StartGame();
        Frame();
        gm->EndGame();
        WaitForTheEndScreen();
    }
    // The knock-out plays first (slow motion, then the banner naming the winner).
    void WaitForTheEndScreen() {
        // At most 600 frames, so an end screen that does not come ends the wait instead of hanging
        // the run. Nothing is asserted here; callers check for the screen themselves.
        for (int i = 0; i < 60 * 10 && !Shown(gm->endGamePanel); ++i) Frame();
    }
};

// The final blow, the banner over the fighters, then the end screen with the coins actually paid.
TEST_F(GameUiTest, TheEndOfAMatchNamesTheWinnerThenShowsTheCoinsPaidAndItsButtonsReplayOrGoHome) {
    Build();
    gm->gameMode = GameMode::TWO_PLAYER;
    gm->HideAllPanel();
    gm->StartGame();
    Frame();
    // Read after the match has started, so the difference taken at the end screen is what this
    // match paid.
    const int coins = gm->gameData()->coinAmount;
    const HealthModifier blow(-100000, ModifierOperationType::Additive, {}, false, {});
    gm->players()[0]->TakeDamage(blow);
    // The extra 0.2 s carries the test just past the change to the banner. It also remains in hand
    // for the next wait, which by itself is exactly the banner's length.
    Seconds(gm->knockOutSlowMotionSeconds * 2 + 0.2f); // half speed
    auto* banner = PanelOf<MatchResultPanel>(gm->matchResultPanel);
    ASSERT_TRUE(Shown(gm->matchResultPanel));
    EXPECT_EQ(banner->resultText->text, "PLAYER 2 WINS");
    EXPECT_FALSE(Shown(gm->endGamePanel));
    Seconds(gm->matchResultBannerSeconds);
    ASSERT_TRUE(Shown(gm->endGamePanel));
    EXPECT_FALSE(Shown(gm->matchResultPanel));
    EXPECT_FALSE(Shown(gm->playingGamePanel));
    auto* end = PanelOf<EndGamePanel>(gm->endGamePanel);
    EXPECT_EQ(end->endGameRewardAmounText->text, "+" + std::to_string(gm->gameData()->coinAmount - coins));

    Click(end->replayGameButton.get());
    EXPECT_TRUE(Shown(gm->playingGamePanel));
    EXPECT_FALSE(Shown(gm->endGamePanel));
    // No blow is struck this time, so there is no loser to derive a winner from and the banner
    // falls back to its neutral text.
    gm->EndGame();
    Seconds(gm->knockOutSlowMotionSeconds * 2 + gm->matchResultBannerSeconds + 0.2f);
    EXPECT_EQ(banner->resultText->text, "MATCH OVER"); // ended with both standing
    Click(end->homeGameButton.get());
    EXPECT_TRUE(Shown(gm->mainMenuPanel));
    EXPECT_EQ(gm->gameState, GameManager::GameState::MENU);
}

// The frame that starts the replay draws only the new match: the old fighters and map are drawn
// no more, not even for the frame in which they are destroyed.
TEST_F(GameUiTest, AReplayDrawsNothingOfThePreviousMatch) {
    for (GameMode mode : {GameMode::ONE_PLAYER, GameMode::SURVIVAL}) {
        Build();
        gm->gameMode = mode;
        gm->computerDrivesEveryFighter = true;
        gm->HideAllPanel();
        gm->StartGame();
        Seconds(3.0f);
        const HealthModifier blow(-100000, ModifierOperationType::Additive, {}, false, {});
        gm->players()[0]->TakeDamage(blow);
        Seconds(5.0f);
        const Renderer* renderer = scene->GetSystem<NullRenderer>();
        ASSERT_NE(renderer, nullptr);
        gm->ReplayGame();
        Frame();
        // Copied out as a number because the next frame replaces the renderer's figures. Both
        // frames belong to the new match, so leftovers of the old one drawn in the first would
        // make its count the larger.
        const int replayFrame = renderer->lastFrame().meshes;
        Frame();
        EXPECT_EQ(replayFrame, renderer->lastFrame().meshes) << static_cast<int>(mode);
    }
}

TEST_F(GameUiTest, TheShopSaysNoVideoIsReadyExactlyWhileItsVideoOfferIsNotShown) {
    Build();
    auto* shop = PanelOf<ShopPanel>(gm->shopPanel);
    AdsManager* ads = AdsManager::Instance();
    ASSERT_NE(ads, nullptr);
    // The two objects must be opposites at every step: both visible or both hidden fails one of
    // the two checks.
    auto expectOffer = [&](bool loaded, const char* when) {
        EXPECT_EQ(shop->watchAdsGO->activeSelf(), loaded) << when;
        EXPECT_EQ(shop->noVideoGO->activeSelf(), !loaded) << when;
    };
    gm->ShowShopPanel();
    // Whether an advertisement is loaded this early is left open; the shop only has to agree with
    // the ads manager. The loop below then waits up to 1200 frames for one.
    expectOffer(ads->IsRewardedAdsLoaded(), "as the shop opens");
    for (int i = 0; i < 1200 && !ads->IsRewardedAdsLoaded(); ++i) Frame();
    ASSERT_TRUE(ads->IsRewardedAdsLoaded()) << "the local service fills the rewarded advertisement";
    shop->Hide();
    gm->ShowShopPanel();
    expectOffer(true, "with a video loaded");
    // The handlers are called directly, with no frame in between, so the shop must switch its
    // offer within the event itself.
    shop->OnRewardAdLoadFailedEvent();
    expectOffer(false, "after a failed load");
    shop->OnRewardAdLoadedEvent();
    expectOffer(true, "loaded again");
}

TEST_F(MatchEndTest, TheSurvivalBoardShowsWithTheEndScreenOfASurvivalMatchOnlyWithItsScoreAndTheBest) {
    Build();
    auto* board = scene->FindObjectOfType<SurvivalScorePanel>();
    ASSERT_NE(board, nullptr);
    const HealthModifier blow(-100000, ModifierOperationType::Additive, {}, false, {});
    gm->gameMode = GameMode::SURVIVAL;
    gm->HideAllPanel();
    gm->StartGame();
    for (int i = 0; i < 60 * 20 && gm->zombies.empty(); ++i) Frame();
    ASSERT_FALSE(gm->zombies.empty()) << "a wave came";
    Seconds(2); // the zombies are up and fighting
    for (const auto& zombie : gm->zombies) zombie->TakeDamage(blow);
    Frame();
    // Taken before the player falls, as the figure the board must repeat after the match is over.
    const int score = gm->survivalScore();
    EXPECT_GT(score, 0);
    EXPECT_FALSE(board->isShown()) << "not during the match";
    gm->players()[0]->TakeDamage(blow);
    WaitForTheEndScreen();
    ASSERT_TRUE(Shown(gm->endGamePanel));
    // The board is given one more frame after the end screen appears before it is expected to be
    // up.
    Frame();
    EXPECT_TRUE(board->isShown());
    EXPECT_EQ(board->currentScore->text, std::to_string(score));
    EXPECT_EQ(board->bestScore->text, std::to_string(gm->gameData()->bestSurvivalScore));
    // At least, not equal: a higher best from an earlier match would stand.
    EXPECT_GE(gm->gameData()->bestSurvivalScore, score) << "the best already counts this match";

    Click(PanelOf<EndGamePanel>(gm->endGamePanel)->homeGameButton.get());
    EXPECT_FALSE(board->isShown());
    // The same board object is watched through a duel, which shows that the end screen alone does
    // not bring it up.
    PlayADuelToItsEnd();
    ASSERT_TRUE(Shown(gm->endGamePanel));
    Frame();
    EXPECT_FALSE(board->isShown()) << "a duel has no survival score";
}

TEST_F(GameUiTest, AWarningShowsAtTheSideOfTheScreenWhileAFighterNearsThatEndOfTheGround) {
    Build();
    gm->gameMode = GameMode::ONE_PLAYER;
    gm->HideAllPanel();
    gm->StartGame();
    Frame();
    auto* edge = scene->FindObjectOfType<EdgeWarning>();
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->leftNearness(), 0.0f) << "the fighters start far from both ends";
    EXPECT_EQ(edge->rightNearness(), 0.0f);
    EXPECT_FALSE(edge->leftMarker->gameObject().activeSelf());
    EXPECT_FALSE(edge->rightMarker->gameObject().activeSelf());

    // The ground moved so that its right end lies 1 m beyond the fighter furthest right.
    GameObject* ground = scene->FindWithTag("Ground");
    ASSERT_NE(ground, nullptr);
    // Half the width leads from the ground's centre to its end. With a half width of 10 and the
    // furthest hip at x = 3, the centre goes to 3 + 1 - 10 = -6, which puts the right end at 4, 1
    // m past the hip.
    const float half = 0.5f * ground->GetComponent<BoxCollider>()->size().x;
    float x = -1e9f;
    for (const auto& p : gm->players()) x = std::max(x, p->movementController->hip()->transform().position().x);
    Vec3 at = ground->transform().position();
    at.x = x + 1 - half;
    ground->transform().SetPosition(at);
    Frame();
    // Nearness rises linearly from 0 at the warning distance to 1 at the very end: with a warning
    // distance of 4, 1 m away gives 1 - 1/4 = 0.75. The tolerance leaves room for the fighter
    // moving during the frame.
    EXPECT_NEAR(edge->rightNearness(), 1 - 1 / edge->warningDistance, 0.05f);
    EXPECT_TRUE(edge->rightMarker->gameObject().activeSelf());
    EXPECT_FALSE(edge->leftMarker->gameObject().activeSelf());
}
