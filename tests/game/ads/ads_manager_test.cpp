/*
 * Drives the advertising manager with a scripted service that records each request and answers
 * when a test tells it to. The first fixture puts both on one object, steps the scene in fixed
 * frames and compares the service's journal, load counts and shows with what the manager should
 * have asked for. The order matters: a frame must run before initialisation is answered, and the
 * manager's delay must pass before loads can be finished. The second fixture adds the game
 * manager, so a watched advertisement can be followed into the coin count and the saved record.
 */
#include "game/ads/ads_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.h"
#include "tests/game/ads/temp_user_data.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "game/gameflow/game_manager.h"
#include "game/savestorage/save_system.h"
#include "tests/game/ads/scripted_ads_service.h"

using namespace engine;
using game::AdsManager;
using testing_ads::ScriptedAdsService;
using Type = game::AdsManager::RewardedAdsType;

namespace {

// The scene owns the service and the manager; the fixture keeps plain pointers to them, valid as
// long as the scene keeps the object.
class AdsManagerTest : public ::testing::Test {
protected:

    // The manager with the scripted service on its object; `consent` stores the consent screen's
    // answer first, `age` the age it stored.
    AdsManager* Make(bool consent = true, std::optional<int> age = std::nullopt) {
        // Without consent the key is left unset, not stored as 0, which is the state before the
        // consent screen has been answered.
        if (consent) PlayerPrefs::SetInt(AdsManager::kConsentKey, 1);
        if (age) PlayerPrefs::SetInt(AdsManager::kUserAgeKey, *age);
        GameObject* go = scene.CreateGameObject("AdsManager");
        // The service goes on before the manager, so it is already there whenever the manager
        // looks for it on its own object.
        sdk = go->AddComponent<ScriptedAdsService>();
        manager = go->AddComponent<AdsManager>();
        return manager;
    }
    // Initialised and past the delayed start, with a rewarded advertisement loaded.
    void MakeReady() {
        Make();
        // One frame is enough for the manager to see the consent and ask for initialisation; the
        // answer comes by hand on the next line.
        Run(0.1);
        sdk->FinishInitialization(true);
        Run(manager->delayForInitSdk + 0.5);
        // The loads have been asked for by now, half a second past the delay. The
        // rewarded-interstitial is left unfinished, and its own test counts on finding it not
        // loaded.
        sdk->rewarded.FinishLoading();
        sdk->interstitial.FinishLoading();
    }
    void Run(double seconds) {
        // Time moves in whole frames, rounded up: 0.1 s runs one frame of 0.25 s, and 0.5 s runs
        // two. Zero or a negative length runs none.
        for (double t = 0; t < seconds; t += kFrame) scene.Tick(kFrame);
    }
    // The scene's game time (the manager started at about 0).
    double Now() const { return scene.time().time; }

    // A quarter of a second is exact in binary, so the sums in Run and the scene's clock gather no
    // rounding error.
    static constexpr float kFrame = 0.25f;
    // Declared before the scene, so it is set up first and outlives everything the scene destroys.
    testing_ads::TempUserData userData;
    Scene scene;
    ScriptedAdsService* sdk = nullptr;
    AdsManager* manager = nullptr;
};

TEST(AdsPrivacyFlags, FollowTheStoredAge) {
    // The ages sit on the edges of three bands: up to 12 is under the age of consent, 13 to 15 is
    // not but still gives no user consent, and from 16 consent is given and do-not-sell is off.
    // Age 0 falls in the lowest band.
    struct Case {
        int age;
        game::AdsPrivacyFlags flags; // under age of consent, user consent, do not sell
    } cases[] = {
        {18, {false, true, false}}, {12, {true, false, true}}, {13, {false, false, true}},
        {15, {false, false, true}}, {16, {false, true, false}}, {0, {true, false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(AdsManager::PrivacyFlagsForAge(c.age), c.flags) << "age " << c.age;
}

TEST_F(AdsManagerTest, WithConsentStoredTheFlagsOfTheStoredAgeGoOutBeforeInitialisationAndAreLoggedOnce) {
    LogCapture log;
    Make(true, 12);
    scene.Tick(kFrame);
    // The three flags must come before "initialize"; comparing the whole journal fixes their order
    // as well as their values.
    const std::vector<std::string> expected = {"restricted true", "consent false", "do-not-sell true", "initialize"};
    EXPECT_EQ(sdk->journal, expected);
    EXPECT_EQ(log.Count(LogLevel::Info,
                        "Ads privacy for age 12: under age of consent True, user consent False, do not sell True"),
              1);
    // Twenty more frames with the consent still stored must add no second request. The
    // initialisation stays unanswered, so no load can add to the journal either.
    Run(5);
    EXPECT_EQ(sdk->journal.size(), expected.size()) << "initialised once";
}

// The age key is never written here, and the flags come out as in the row for 18 in the table
// above.
TEST_F(AdsManagerTest, WithoutAStoredAgeTheFlagsAreThoseOfEighteen) {
    Make(true);
    scene.Tick(kFrame);
    const std::vector<std::string> expected = {"restricted false", "consent true", "do-not-sell false", "initialize"};
    EXPECT_EQ(sdk->journal, expected);
}

TEST_F(AdsManagerTest, NothingIsAskedOfTheServiceUntilConsentIsGivenThenItInitialisesWithTheGivenAge) {
    Make(false);
    // 120 frames without an answer: the manager must neither set a flag nor initialise, and the
    // two show requests after it must not reach the service.
    Run(30);
    EXPECT_TRUE(sdk->journal.empty());
    EXPECT_FALSE(manager->initializationRequested());
    manager->ShowInterstitialAds();
    manager->ShowRewardedAds(Type::END_GAME);
    EXPECT_TRUE(sdk->interstitial.shows.empty());
    EXPECT_TRUE(sdk->rewarded.shows.empty());

    // The consent screen's accept button stores the answer and the age.
    PlayerPrefs::SetInt(AdsManager::kConsentKey, 1);
    // The age has to be stored before the next frame, because that frame works out the flags and
    // sends them.
    PlayerPrefs::SetInt(AdsManager::kUserAgeKey, 16);
    // A single frame is enough, so the manager goes on looking for the consent after its start and
    // needs no restart.
    scene.Tick(kFrame);
    const std::vector<std::string> expected = {"restricted false", "consent true", "do-not-sell false", "initialize"};
    EXPECT_EQ(sdk->journal, expected);
}

TEST_F(AdsManagerTest, ServicesLoadInOrderOnlyAfterTheDelayThatFollowsASuccessfulInitialisation) {
    Make();
    scene.Tick(kFrame);
    // Drops the flags and the initialise request, so that the comparisons below see only the
    // loads.
    sdk->journal.clear();
    sdk->FinishInitialization(true);
    // The two runs bracket the delay: nothing may be asked half a second before it ends, and all
    // three loads must be there half a second after it.
    Run(manager->delayForInitSdk - 0.5);
    EXPECT_TRUE(sdk->journal.empty());
    Run(1);
    const std::vector<std::string> expected = {"load interstitial", "load rewarded", "load rewarded-interstitial"};
    EXPECT_EQ(sdk->journal, expected);
    EXPECT_TRUE(sdk->interstitial.automaticRetry);
    EXPECT_TRUE(sdk->rewarded.automaticRetry);
    // The rewarded-interstitial gets no automatic retry from the service, unlike the other two.
    EXPECT_FALSE(sdk->rewardedInterstitial.automaticRetry);
}

TEST_F(AdsManagerTest, AFailedInitialisationLeavesNothingLoadedAndEveryRequestHarmless) {
    Make();
    manager->debug = true;
    scene.Tick(kFrame);
    // The capture starts after the first frame, so it holds only what the failed answer and the
    // later calls write.
    LogCapture log;
    sdk->FinishInitialization(false);
    // 200 s is well past the loading delay and the two minutes before a first interstitial, so
    // neither wait can be the reason that nothing loads or shows.
    Run(200);
    EXPECT_EQ(sdk->interstitial.loads + sdk->rewarded.loads + sdk->rewardedInterstitial.loads, 0);
    EXPECT_FALSE(manager->IsRewardedAdsLoaded());
    manager->ShowInterstitialAds();
    EXPECT_TRUE(sdk->interstitial.shows.empty());
    EXPECT_EQ(log.Count(LogLevel::Info, "[Adlane] OnSdkInitializedEvent, success:False, error: offline"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "[Adlane] The initialization has failed"), 1);
    EXPECT_FALSE(log.Contains("The initialization has succeeded"));
}

TEST_F(AdsManagerTest, NoInterstitialBeforeTheMinimumDelayThenOneAtEveryMatchEndWhileLoaded) {
    MakeReady();
    // Runs up to a point on the game clock instead of for a length of time, so the seconds spent
    // in MakeReady are counted in.
    Run(100 - Now());
    manager->ShowInterstitialAds(); // a match ending at 100 s
    EXPECT_TRUE(sdk->interstitial.shows.empty());
    Run(130 - Now());
    manager->ShowInterstitialAds();
    ASSERT_EQ(sdk->interstitial.shows.size(), 1u);
    EXPECT_EQ(sdk->interstitial.shows[0], ""); // no placement
    // One frame later, a quarter of a second, the next request is shown as well: the minimum delay
    // holds back the first interstitial and is not a gap between two of them.
    scene.Tick(kFrame);
    manager->ShowInterstitialAds(); // the next match end, however close
    EXPECT_EQ(sdk->interstitial.shows.size(), 2u);

    // Nothing loaded: nothing shown, and with debug a note.
    sdk->interstitial.loaded = false;
    manager->debug = true;
    LogCapture log;
    manager->ShowInterstitialAds("end");
    EXPECT_EQ(sdk->interstitial.shows.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Info, "InterstitialAd is NOT loaded yet..."), 1);
}

TEST_F(AdsManagerTest, AClosedInterstitialLoadsTheNext) {
    MakeReady();
    // MakeReady has already caused a load, so the test counts from here instead of from zero.
    const int loads = sdk->interstitial.loads;
    sdk->interstitial.PlayShowing(false);
    EXPECT_EQ(sdk->interstitial.loads, loads + 1);
}

TEST_F(AdsManagerTest, TheInterstitialIntervalStaysWithinItsBounds) {
    AdsManager* m = Make();
    // Values are held between 120 and 9999: 60 and -5 rise to 120, 20000 drops to 9999, and both
    // limits are kept as given.
    const std::pair<int, int> cases[] = {{60, 120}, {120, 120}, {121, 121}, {300, 300},
                                         {9999, 9999}, {20000, 9999}, {-5, 120}};
    for (auto [given, stored] : cases) {
        m->SetTimeIntervalShowInterstitialAds(given);
        EXPECT_EQ(m->timeIntervalShowInterstitialAds, stored) << "given " << given;
    }
}

TEST_F(AdsManagerTest, AFailedOpenLoadsTheRewardedAdvertisementAgainThirtySecondsOfGameTimeLater) {
    MakeReady();
    const int loads = sdk->rewarded.loads;
    manager->ShowRewardedAds(Type::END_GAME);
    sdk->rewarded.FailOpen();
    // With a time scale of 0 the 240 frames below add no game time, so the wait must not get any
    // shorter.
    scene.time().timeScale = 0; // a pause holds the wait
    Run(60);
    EXPECT_EQ(sdk->rewarded.loads, loads);
    scene.time().timeScale = 1;
    // 29.5 s of game time is still too short; the extra second brings it to 30.5 s and the one
    // reload happens.
    Run(29.5);
    EXPECT_EQ(sdk->rewarded.loads, loads);
    Run(1);
    EXPECT_EQ(sdk->rewarded.loads, loads + 1);
}

TEST_F(AdsManagerTest, RewardedNotificationsRaiseTheManagersEventsAndEveryCloseLoadsTheNext) {
    MakeReady();
    int loaded = 0, failed = 0, earned = 0, closed = 0;
    // The handlers are added after MakeReady, so the load finished there is not counted.
    manager->RewardAds_LoadedEvent.Add([&] { ++loaded; });
    manager->RewardAds_LoadFailedEvent.Add([&] { ++failed; });
    manager->RewardAds_EarnedEvent.Add([&] { ++earned; });
    manager->RewardAds_ClosedEvent.Add([&] { ++closed; });
    sdk->rewarded.FinishLoading();
    sdk->rewarded.onLoadFailed.Invoke(game::AdError{2, "no fill"});
    const int loads = sdk->rewarded.loads;
    // This showing is earned and closed, the next one only closed. That gives one earned and two
    // closed, and a load for each close.
    sdk->rewarded.PlayShowing(true);
    EXPECT_FALSE(manager->canEarnAdsReward) << "consumed by the close";
    sdk->rewarded.PlayShowing(false);
    EXPECT_EQ((std::vector<int>{loaded, failed, earned, closed}), (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ(sdk->rewarded.loads, loads + 2);
}

TEST_F(AdsManagerTest, RewardedInterstitialReloadsAfterCloseAndAfterAFailedOpen) {
    MakeReady();
    // MakeReady leaves this kind unloaded, so the first request must not reach the service; the
    // second goes through with its placement.
    EXPECT_FALSE(manager->IsRewardedInterstitialAds());
    manager->ShowRewardedInterstitialAds("p");
    EXPECT_TRUE(sdk->rewardedInterstitial.shows.empty());
    sdk->rewardedInterstitial.FinishLoading();
    manager->ShowRewardedInterstitialAds("p");
    EXPECT_EQ(sdk->rewardedInterstitial.shows, std::vector<std::string>{"p"});
    const int loads = sdk->rewardedInterstitial.loads;
    sdk->rewardedInterstitial.PlayShowing(true);
    sdk->rewardedInterstitial.FailOpen();
    // One load for the close and one for the failed open, both without a frame in between. The
    // rewarded kind waits 30 s after a failed open; this one does not.
    EXPECT_EQ(sdk->rewardedInterstitial.loads, loads + 2);
}

TEST_F(AdsManagerTest, AppOpenShowsTheLoadedAdvertisementAtOnceOnlyWhenAskedTo) {
    MakeReady();
    // App-open advertisements are not part of the normal start; the one load counted below comes
    // from this call.
    manager->InitializeAppOpenAds();
    EXPECT_EQ(sdk->appOpen.loads, 1);
    sdk->appOpen.onLoaded.Invoke(sdk->appOpen);
    EXPECT_EQ(sdk->appOpen.shows, 0);
    manager->showAdOpenAds = true;
    sdk->appOpen.onLoaded.Invoke(sdk->appOpen);
    EXPECT_EQ(sdk->appOpen.shows, 1);
    // A failed open asks for the next load at once, with no frame run.
    sdk->appOpen.onOpenFailed.Invoke(game::AdError{});
    EXPECT_EQ(sdk->appOpen.loads, 2);
}

TEST_F(AdsManagerTest, NativeAdsLoadOnlyForTheirTwoTestPlacements) {
    MakeReady();
    manager->InitializeNativeAds();
    // The views are made in a fixed order, left then right, and the test relies on it to tell them
    // apart.
    ASSERT_EQ(sdk->nativeViews.size(), 2u);
    auto* left = sdk->nativeViews[0];
    auto* right = sdk->nativeViews[1];
    // Placement names must match exactly: a name without its side or in capitals loads neither
    // view.
    for (const char* other : {"", "test_native_placement", "TEST_NATIVE_PLACEMENT_LEFT", "banner"})
        manager->ShowNativeAd(other);
    EXPECT_EQ(left->loads + right->loads, 0);
    manager->ShowNativeAd("test_native_placement_left");
    manager->ShowNativeAd("test_native_placement_right");
    EXPECT_EQ(left->loads, 1);
    EXPECT_EQ(left->placement, "test_native_placement_left");
    EXPECT_EQ(right->loads, 1);
    EXPECT_EQ(right->placement, "test_native_placement_right");
}

TEST_F(AdsManagerTest, DiagnosticsNeedDebugExceptTheAlwaysOnMessages) {
    MakeReady();
    LogCapture log;
    sdk->interstitial.PlayShowing(false);
    sdk->rewarded.PlayShowing(true);
    // The opened message of the interstitial is written with debug off, while its close and the
    // rewarded messages stay silent.
    EXPECT_EQ(log.Count(LogLevel::Info, "[Scripted] OnInterstitialAdOpenedEvent event received"), 1);
    EXPECT_FALSE(log.Contains("OnInterstitialAdClosedEvent"));
    EXPECT_FALSE(log.Contains("OnRewardAd_"));

    manager->debug = true;
    // Cleared so that the counts of one cover only the showing that follows; its load message
    // comes from the close asking for the next advertisement.
    log.Clear();
    sdk->rewarded.PlayShowing(true);
    for (const char* text : {"[Scripted] OnRewardAd_OPENING_Event event received",
                             "[Scripted] OnRewardAd_OPENED_Event event received", "[Scripted] OnRewardAd_EARNED_Event",
                             "[Scripted] OnRewardAd_CLOSED_Event", "[Scripted] LoadRewardAd()"})
        EXPECT_EQ(log.Count(LogLevel::Info, text), 1) << text;
}

// ---- with the game manager: match ends and pay-outs into the progress record ----

class AdsWithGameManagerTest : public AdsManagerTest {
protected:
    // The game manager comes first, so it is there from the advertising manager's first frame.
    // MakeReady then runs enough frames for the progress record to exist, and its coins become the
    // base for each pay-out check.
    void SetUp() override {
        gameManager = scene.CreateGameObject("GameManager")->AddComponent<game::GameManager>();
        gameManager->testing = true;
        MakeReady();
        ASSERT_TRUE(gameManager->gameData());
        start = gameManager->gameData()->coinAmount;
    }
    // The coins in the saved record, as the next start would read them.
    int SavedCoins() {
        // A missing record fails the test but does not stop it: the fatal checks of GoogleTest
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(game::SaveSystem::Exists(game::GameManager::GAME_DATA_KEY));
        return game::SaveSystem::Load<game::StoredGameData>(game::GameManager::GAME_DATA_KEY).coinAmount;
    }
    game::GameManager* gameManager = nullptr;
    int start = 0;
};

TEST_F(AdsWithGameManagerTest, WatchedToTheEndTheEndOfMatchAdvertisementPaysExactlyTheAmountShownAndSavesIt) {
    gameManager->watchAdsEndGameRewardAmount = 23; // drawn at the match end, shown on the end screen
    manager->ShowRewardedAds(Type::END_GAME);
    ASSERT_EQ(sdk->rewarded.shows.size(), 1u);
    sdk->rewarded.PlayShowing(true);
    // No frame runs between the close and these checks, so both the pay-out and the save must
    // happen inside the close notification.
    EXPECT_EQ(gameManager->gameData()->coinAmount, start + 23);
    EXPECT_EQ(SavedCoins(), start + 23);
}

TEST_F(AdsWithGameManagerTest, ClosedEarlyItPaysNothingAndTheNextShowingStartsWithoutTheEarlierReward) {
    manager->ShowRewardedAds(Type::END_GAME);
    sdk->rewarded.PlayShowing(false);
    EXPECT_EQ(gameManager->gameData()->coinAmount, start);
    // A new advertisement has to be loaded before the second showing; closed early as well, it
    // leaves the coins at the starting count.
    sdk->rewarded.FinishLoading();
    manager->ShowRewardedAds(Type::END_GAME);
    sdk->rewarded.PlayShowing(false);
    EXPECT_EQ(gameManager->gameData()->coinAmount, start);
}

TEST_F(AdsWithGameManagerTest, TheShopPaysTheShopAmountEvenRightAfterAnEndOfMatchShowing) {
    gameManager->watchAdsEndGameRewardAmount = 17;
    gameManager->watchAdsInShopRewardAmount = 20;
    manager->ShowRewardedAds(Type::END_GAME);
    sdk->rewarded.PlayShowing(true);
    sdk->rewarded.FinishLoading();
    manager->ShowRewardedAds(Type::IN_SHOP);
    sdk->rewarded.PlayShowing(true);
    // The two amounts differ so that a purpose left over from the first showing would be noticed:
    // it would pay 17 twice, 34 in place of 37.
    EXPECT_EQ(gameManager->gameData()->coinAmount, start + 17 + 20);
}

TEST_F(AdsWithGameManagerTest, EveryMatchEndAfterTheFirstTwoMinutesShowsAnInterstitialWhenOneIsLoaded) {
    // The interstitial is asked for once the knock-out, its banner and the end screen have shown.
    auto endMatchAt = [&](double t) {
        // If the last match's closing sequence already ran past t, the length is negative, no
        // frame runs and the match ends at once.
        Run(t - Now());
        gameManager->gameState = game::GameManager::GameState::PLAYING;
        gameManager->EndGame();
        Run(gameManager->knockOutSlowMotionSeconds + gameManager->matchResultBannerSeconds +
            gameManager->interstitialAfterEndScreenSeconds + 0.5);
        // The count covers the whole test, so the expected values run 0, 1, 2, and stay at 2 once
        // nothing is loaded.
        return sdk->interstitial.shows.size();
    };
    EXPECT_EQ(endMatchAt(100), 0u);
    EXPECT_EQ(endMatchAt(130), 1u);
    EXPECT_EQ(endMatchAt(136), 2u);
    sdk->interstitial.loaded = false;
    EXPECT_EQ(endMatchAt(200), 2u);
}

TEST_F(AdsWithGameManagerTest, TheAmountIsTheOneCurrentWhenTheAdvertisementCloses) {
    gameManager->watchAdsEndGameRewardAmount = 12;
    manager->ShowRewardedAds(Type::END_GAME);
    // The amount changes from 12 to 28 while the advertisement is open, and 28 is paid: the
    // manager reads it at the close and does not keep the one from the request.
    gameManager->watchAdsEndGameRewardAmount = 28;
    sdk->rewarded.PlayShowing(true);
    EXPECT_EQ(gameManager->gameData()->coinAmount, start + 28);
}

} // namespace

