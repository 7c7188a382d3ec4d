/*
 * Runs the local advertising service in a scene without a window, in frames of a tenth of a
 * second. Its notifications are written to one journal, and most checks compare that whole list,
 * so the order of events counts as much as their presence. Taps and the Escape key go in through
 * the engine's input, between the start of the input's frame and the scene's tick, as a player's
 * would. The last test builds the manager's template instead and follows a showing through to the
 * promotion's objects and camera.
 */
#include "game/ads/local_ads_service.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "content/ads/ads_content.h"
#include "content/content.h"
#include "engine/core/game_object.h"
#include "tests/game/ads/temp_user_data.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/ads/ad_promotion.h"
#include "game/ads/ads_manager.h"

using namespace engine;
using game::AdsManager;
using game::LocalAdsService;

namespace {

class LocalAdsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        content::RegisterAllContent();
        // The input state is shared by the whole process, so a finger or key left down by an
        // earlier test is cleared here.
        Input::Reset();
    }

    // The service alone, with the journal of what it reported.
    LocalAdsService* MakeService(LocalAdsService::Failures failures = {}) {
        // Each call makes a new object and points `service` at it; a service made earlier stays in
        // the scene, and both write to the same journal.
        service = scene.CreateGameObject("Ads")->AddComponent<LocalAdsService>();
        service->failures = failures;
        service->onSdkInitialized.Add(
            [this](bool ok, const game::AdError&) { journal.push_back(ok ? "initialized" : "init failed"); });
        Record(service->Rewarded(), "rewarded");
        Record(service->Interstitial(), "interstitial");
        return service;
    }
    void Record(game::IFullScreenAds& ads, const std::string& kind) {
        // The handlers run long after this call returns, so each keeps its own copy of `kind`.
        ads.onLoaded.Add([this, kind] { journal.push_back(kind + " loaded"); });
        ads.onLoadFailed.Add([this, kind](const game::AdError&) { journal.push_back(kind + " load failed"); });
        ads.onOpening.Add([this, kind] { journal.push_back(kind + " opening"); });
        ads.onOpened.Add([this, kind] { journal.push_back(kind + " opened"); });
        ads.onOpenFailed.Add([this, kind](const game::AdError&) { journal.push_back(kind + " open failed"); });
        ads.onEarned.Add([this, kind] { journal.push_back(kind + " earned"); });
        ads.onClosed.Add([this, kind] { journal.push_back(kind + " closed"); });
    }
    // Initialised, with a rewarded and an interstitial advertisement loaded.
    void MakeLoaded(LocalAdsService::Failures failures = {}) {
        MakeService(failures);
        service->Initialize();
        // The loads are asked for only once initialisation is over, since a service that is not
        // initialised fails them.
        Run(service->initializeSeconds + 0.1f);
        service->Rewarded().Load();
        service->Interstitial().Load();
        Run(service->loadSeconds + 0.1f);
        // Emptied so that a test's journal begins with its own first showing.
        journal.clear();
    }
    void Run(float seconds) {
        // A tenth is not exact in binary, so a run may take one frame more than the division
        // suggests. The tests therefore leave a margin around each delay they check.
        for (float t = 0; t < seconds; t += kFrame) {
            Input::BeginFrame();
            scene.Tick(kFrame);
        }
    }
    void TapAt(const Vec2& reference) {
        // Each half of the tap gets its own input frame: the finger goes down in one tick and up
        // in the next, so a tap takes 0.2 s.
        Input::BeginFrame();
        Input::TouchDown(7, Screen::ReferenceToScreen(reference));
        scene.Tick(kFrame);
        Input::BeginFrame();
        Input::TouchUp(7, Screen::ReferenceToScreen(reference));
        scene.Tick(kFrame);
    }
    void TapClose() {
        const Rect r = LocalAdsService::CloseButtonRect();
        TapAt({r.x + r.width / 2, r.y + r.height / 2});
    }

    static constexpr float kFrame = 0.1f;
    testing_ads::TempUserData userData;
    Scene scene;
    LocalAdsService* service = nullptr;
    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(LocalAdsServiceTest, InitialisesAndLoadsAfterItsDelaysAnsweringInLaterFramesOnly) {
    MakeService();
    service->Initialize();
    EXPECT_TRUE(journal.empty()) << "never inside the call";
    // Stops 0.2 s short of the delay, then runs 0.4 s more to end 0.2 s past it. The load below is
    // bracketed the same way.
    Run(service->initializeSeconds - 0.2f);
    EXPECT_TRUE(journal.empty());
    Run(0.4f);
    EXPECT_EQ(journal, Journal{"initialized"});
    service->Rewarded().Load();
    Run(service->loadSeconds - 0.2f);
    EXPECT_FALSE(service->Rewarded().IsLoaded());
    Run(0.4f);
    EXPECT_TRUE(service->Rewarded().IsLoaded());
    EXPECT_EQ(journal, (Journal{"initialized", "rewarded loaded"}));
}

TEST_F(LocalAdsServiceTest, ARewardedShowingWatchedToTheEndIsEarnedBeforeItIsClosed) {
    MakeLoaded();
    service->Rewarded().Show();
    // The service counts as showing at once, but the opening notifications wait for the next
    // frame.
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(service->isShowing());
    EXPECT_FALSE(service->Rewarded().IsLoaded()) << "a showing uses the advertisement up";
    Run(service->rewardedCountdownSeconds - 0.5f);
    EXPECT_EQ(journal, (Journal{"rewarded opening", "rewarded opened"}));
    // Goes from half a second before the end of the countdown to half a second after it. The
    // reward comes by itself; the close still needs the tap.
    Run(1);
    EXPECT_EQ(journal.back(), "rewarded earned");
    TapClose();
    EXPECT_EQ(journal, (Journal{"rewarded opening", "rewarded opened", "rewarded earned", "rewarded closed"}));
    EXPECT_FALSE(service->isShowing());
}

TEST_F(LocalAdsServiceTest, ClosingARewardedShowingEarlyEarnsNothingAndAnInterstitialClosesOnlyAfterItsCountdown) {
    MakeLoaded();
    service->Rewarded().Show();
    Run(1);
    // One second in, the rewarded promotion already accepts the close button, but the journal must
    // show no reward.
    TapClose();
    EXPECT_EQ(journal, (Journal{"rewarded opening", "rewarded opened", "rewarded closed"}));

    journal.clear();
    service->Interstitial().Show();
    Run(1);
    TapClose();
    EXPECT_TRUE(service->isShowing()) << "the close button is not there yet";
    // The second above and the tap have already used part of the countdown, so a full length more
    // is certain to end it.
    Run(service->interstitialCountdownSeconds);
    Input::BeginFrame();
    // Escape closes the promotion as the button does. The release after the tick keeps the key
    // from staying down.
    Input::KeyChange(Key::Escape, true);
    scene.Tick(kFrame);
    Input::KeyChange(Key::Escape, false);
    EXPECT_EQ(journal, (Journal{"interstitial opening", "interstitial opened", "interstitial closed"}));
}

TEST_F(LocalAdsServiceTest, ATapAwayFromTheCloseButtonLeavesThePromotionOpen) {
    MakeLoaded();
    service->Rewarded().Show();
    Run(service->rewardedCountdownSeconds + 0.5f);
    TapAt({960, 540});
    const Rect r = LocalAdsService::CloseButtonRect();
    // 20 units left of the button at half its height, so only the horizontal distance makes it a
    // miss.
    TapAt({r.x - 20, r.y + r.height / 2});
    EXPECT_TRUE(service->isShowing());
}

// Something of the game that reads fingers and keys in its Update, as the interface does.
class TapCounter : public Component {
public:
    int taps = 0, escapes = 0;
    void Update() override {
        // Only the frame in which a finger lands counts, so a tap of two frames adds one. The
        // comparison gives 0 or 1.
        for (const Touch& t : Input::touches()) taps += t.phase == TouchPhase::Began;
        escapes += Input::GetKeyDown(Key::Escape);
    }
};

TEST_F(LocalAdsServiceTest, NoTapOrKeyReachesTheGameWhileThePromotionShows) {
    // Added before the service's object, so the promotion has to hide the input even from a
    // component that was in the scene first.
    auto* game = scene.CreateGameObject("Interface")->AddComponent<TapCounter>();
    MakeLoaded();
    const Rect close = LocalAdsService::CloseButtonRect();
    service->Interstitial().Show();
    Run(0.5f);
    TapAt({close.x + 10, close.y + 10}); // too early to close
    TapAt({960, 540});
    Input::BeginFrame();
    Input::KeyChange(Key::Escape, true);
    scene.Tick(kFrame);
    Input::KeyChange(Key::Escape, false);
    EXPECT_TRUE(service->isShowing());
    EXPECT_EQ(game->taps + game->escapes, 0);
    Run(service->interstitialCountdownSeconds);
    TapClose();
    EXPECT_FALSE(service->isShowing());
    // Both frames of the closing tap must stay hidden, the release as well as the press. The tap
    // after it arrives, so the block ends with the showing.
    EXPECT_EQ(game->taps, 0) << "the tap that closed it was the advertisement's";
    TapAt({960, 540});
    EXPECT_EQ(game->taps, 1);
}

TEST_F(LocalAdsServiceTest, ShowingWithNothingLoadedOrWhileAnotherShowsFailsToOpenInALaterFrame) {
    MakeLoaded();
    service->Rewarded().Show();
    // An interstitial is loaded, but the rewarded promotion is already open. The third call fails
    // as well: the first showing used up its advertisement and is still on.
    service->Interstitial().Show();
    service->Rewarded().Show();
    EXPECT_TRUE(journal.empty());
    // One frame delivers the answers to all three calls, in the order in which they were made.
    scene.Tick(kFrame);
    EXPECT_EQ(journal,
              (Journal{"rewarded opening", "rewarded opened", "interstitial open failed", "rewarded open failed"}));
}

TEST_F(LocalAdsServiceTest, ToldToFailItFailsThatStepAndNothingElse) {
    {
        SCOPED_TRACE("initialisation");
        MakeService({.initialization = true});
        service->Initialize();
        // Asked for before the initialisation has answered; since that fails, the load has to
        // report a failure too instead of staying silent.
        service->Rewarded().Load();
        Run(3);
        EXPECT_EQ(journal, (Journal{"init failed", "rewarded load failed"}));
        EXPECT_FALSE(service->initialized());
    }
    journal.clear();
    {
        SCOPED_TRACE("opens");
        // Loading works here and only the opening fails. The advertisement is used up all the
        // same, so it has to be loaded again before another try.
        MakeLoaded({.opens = true});
        service->Rewarded().Show();
        Run(1);
        EXPECT_EQ(journal, Journal{"rewarded open failed"});
        EXPECT_FALSE(service->isShowing());
        EXPECT_FALSE(service->Rewarded().IsLoaded());
    }
}

TEST_F(LocalAdsServiceTest, FailedLoadsAreRetriedAutomaticallyEachTimeLaterUntilTheyAreLoaded) {
    MakeService({.loads = true});
    service->Initialize();
    Run(service->initializeSeconds + 0.1f);
    service->Rewarded().SetAutomaticRetry(true);
    service->Interstitial().Load(); // no automatic retry
    service->Rewarded().Load();
    // Failures at 1.5 s, then retries after 5, 10 and 20 s (each plus the load time).
    Run(service->loadSeconds + 5 + service->loadSeconds + 10 + service->loadSeconds + 0.3f);
    // The count of failures is not reached through the interface, so the test goes to the concrete
    // type behind it.
    auto& rewarded = static_cast<game::LocalFullScreenAds&>(service->Rewarded());
    EXPECT_EQ(rewarded.failedLoadsInARow(), 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "interstitial load failed"), 1);
    // From here loads succeed. The retry already waiting its 20 s picks this up by itself, while
    // the interstitial, which has no retry, stays at its single failure.
    service->failures.loads = false;
    Run(20 + service->loadSeconds + 0.3f);
    EXPECT_TRUE(service->Rewarded().IsLoaded());
    EXPECT_FALSE(service->Interstitial().IsLoaded());
}

TEST_F(LocalAdsServiceTest, ItsDelaysCountRealTimeSoAPausedGameDoesNotHoldThem) {
    MakeService();
    // Game time stands still, yet the initialisation must finish. The manager's wait after a
    // failed open is the opposite case and does stop in a pause.
    scene.time().timeScale = 0;
    service->Initialize();
    Run(service->initializeSeconds + 0.2f);
    EXPECT_EQ(journal, Journal{"initialized"});
}

TEST(LocalAdsServiceFailures, ReadFromTheCommandLineWord) {
    struct Case {
        const char* text;
        bool ok, init, load, open;
    } cases[] = {
        {"init", true, true, false, false},  {"load", true, false, true, false},
        {"open", true, false, false, true},  {"init,open", true, true, false, true},
        {"", false, false, false, false},    {"network", false, false, false, false},
        {"load,", true, false, true, false},
    };
    for (const Case& c : cases) {
        LocalAdsService::Failures f;
        EXPECT_EQ(LocalAdsService::ParseFailures(c.text, f), c.ok) << c.text;
        // After a refusal the flags are not looked at, so the test promises nothing about what
        // they hold then.
        if (!c.ok) continue;
        EXPECT_EQ((std::vector<bool>{f.initialization, f.loads, f.opens}), (std::vector<bool>{c.init, c.load, c.open}))
            << c.text;
    }
}

TEST_F(LocalAdsServiceTest, ThePromotionShowsAFighterWithTheItemThroughItsOwnCameraAndGoesAwayOnClose) {
    GameObject* arenaCamera = scene.CreateGameObject("Main Camera");
    // The only camera until the promotion opens, so the checks below can tell that the view is
    // taken over and later given back.
    arenaCamera->AddComponent<Camera>();
    PlayerPrefs::SetInt(AdsManager::kConsentKey, 1);
    GameObject* ads = scene.Instantiate(content::kAdsManagerTemplate);
    ASSERT_TRUE(ads);
    service = ads->GetComponent<LocalAdsService>();
    AdsManager* manager = ads->GetComponent<AdsManager>();
    ASSERT_TRUE(service && manager);
    // Adds up the whole chain: the service initialises, the manager waits out its delay, and then
    // the load takes its time.
    Run(service->initializeSeconds + manager->delayForInitSdk + service->loadSeconds + 0.5f);
    ASSERT_TRUE(manager->IsRewardedAdsLoaded());

    manager->ShowRewardedAds(AdsManager::RewardedAdsType::END_GAME);
    scene.Tick(kFrame);
    GameObject* promo = service->promotion();
    ASSERT_TRUE(promo);
    // The handle turns false when its object is destroyed, so it can be tested after the close,
    // when the plain pointer must no longer be used.
    Handle<GameObject> promoHandle(promo);
    auto* overlay = promo->GetComponent<game::AdPromotion>();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->itemName.empty());
    EXPECT_GT(overlay->price, 0);
    EXPECT_EQ(overlay->CountdownText(), "Reward in 5");
    EXPECT_NE(Camera::Active(scene), arenaCamera->GetComponent<Camera>());
    EXPECT_TRUE(promo->transform().FindDeep("WeaponHolder")->childCount() > 0) << "the fighter holds the item";

    Run(service->rewardedCountdownSeconds + 0.2f);
    EXPECT_EQ(overlay->CountdownText(), "Reward earned!");
    TapClose();
    // The close destroys the whole promotion, and with its camera gone the arena's camera is the
    // active one again.
    EXPECT_FALSE(promoHandle);
    EXPECT_EQ(Camera::Active(scene), arenaCamera->GetComponent<Camera>());
}

} // namespace
