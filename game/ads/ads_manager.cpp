/*
 * Runs the game's advertisements through one service: it waits for the player's consent, passes on
 * the privacy flags, starts the service and keeps full-screen advertisements loaded. Once the
 * service reports success, a delayed step subscribes to the interstitial, rewarded and rewarded
 * interstitial formats and makes their first loads; from then on their events drive reloading and
 * payment. App-open, banner and native advertisements stay idle until their own initialize methods
 * are called. A rewarded advertisement is paid in two steps, marked when earned and credited when
 * closed. Loads and shows depend on the initialization having been requested, and the handlers on
 * the service are removed when the component is destroyed.
 */
#include "game/ads/ads_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "game/base/utils.h"
#include "game/progress/game_data.h"
#include "game/progress/progress_host.h"

namespace game {
namespace {
constexpr const char* kAdlanePrefix = "[Adlane] ";
// Tag() returns a reference, so the empty tag needs storage that outlives the call.
const std::string kNoTag;
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
} // namespace

// With a message the code follows in brackets, as in "timeout (7)"; without one the text is "error
// 7".
std::string AdError::ToString() const {
    return message.empty() ? "error " + std::to_string(code) : message + " (" + std::to_string(code) + ")";
}

AdsManager::AdsManager() {
    // Raising an event never meets an empty list.
    for (engine::Event<>* e : {&RewardAds_EarnedEvent, &RewardAds_ClosedEvent, &RewardAds_LoadedEvent,
                               &RewardAds_LoadFailedEvent})
        e->Add([] {});
}

AdsManager::~AdsManager() = default;

// Three bands result. Age 12 is restricted, without consent and not for sale; ages 13 to 15 lift
// only the restriction; from 16 on consent is given and selling is allowed. For whole ages,
// consent and do-not-sell are exact opposites, so moving one limit without the other would leave
// an age with both or neither.
AdsPrivacyFlags AdsManager::PrivacyFlagsForAge(int age) {
    return {.ageRestrictedUser = age < 13, .hasUserConsent = age > 15, .doNotSell = age < 16};
}

void AdsManager::Awake() {
    SingletonMonobehaviour<AdsManager>::Awake();
    if (!IsRegisteredInstance()) return;
    // A service assigned beforehand is kept; otherwise one on the same game object is looked up.
    // The interface is cast across to its engine object because the handle is built from both.
    if (!service) {
        if (auto* found = GetComponent<IAdsService>())
            service = engine::Handle<IAdsService>(found, dynamic_cast<const engine::Object*>(found));
    }
}

void AdsManager::Start() {
    if (!IsRegisteredInstance()) return; // a duplicate on its way out
    // The interstitial interval is counted from here, so no interstitial shows in the first
    // interval after the start.
    lastTimeShowFullScreenAds = static_cast<float>(GameTime());
    if (!service) {
        engine::Log::Warning(name() + " => no advertising service; the game runs without advertisements");
        return;
    }
    // Subscribed before the service can be initialized below, so that a result reported during
    // Initialize() still reaches the handler.
    service->onSdkInitialized.Add(this, &AdsManager::OnSdkInitializedEvent);
    // Nothing is asked of the service before the player has accepted the consent screen.
    if (engine::PlayerPrefs::GetInt(kConsentKey, 0) != 0) InitializeSdk();
}

// Polls the saved consent every frame until it is found. The request flag is tested first, which
// ends both the lookups and the chance of a second initialization.
void AdsManager::Update() {
    // Consent is given on the consent screen while the game runs.
    if (!initializationRequested_ && IsRegisteredInstance() && service &&
        engine::PlayerPrefs::GetInt(kConsentKey, 0) != 0)
        InitializeSdk();
}

void AdsManager::OnDestroy() { Unsubscribe(); }

void AdsManager::InitializeSdk() {
    // Set before anything else: it stops Update() from asking again, and Ready() depends on it.
    initializationRequested_ = true;
    // A player with no saved age is treated as having the default age.
    const int age = engine::PlayerPrefs::GetInt(kUserAgeKey, kDefaultUserAge);
    const AdsPrivacyFlags flags = PrivacyFlagsForAge(age);
    engine::Log::Info(std::string("Ads privacy for age ") + std::to_string(age) + ": under age of consent " +
                      TrueFalse(flags.ageRestrictedUser) + ", user consent " + TrueFalse(flags.hasUserConsent) +
                      ", do not sell " + TrueFalse(flags.doNotSell));
    // The flags go in before Initialize(), so the service starts with the player's privacy choices
    // already in place.
    service->SetIsAgeRestrictedUser(flags.ageRestrictedUser);
    service->SetHasUserConsent(flags.hasUserConsent);
    service->SetDoNotSell(flags.doNotSell);
    service->Initialize();
}

void AdsManager::OnSdkInitializedEvent(bool success, const AdError& error) {
    if (debug) {
        engine::Log::Info(std::string(kAdlanePrefix) + "OnSdkInitializedEvent, success:" + TrueFalse(success) +
                          ", error: " + error.ToString());
        if (!success) {
            engine::Log::Error(std::string(kAdlanePrefix) + "The initialization has failed");
            return;
        }
        engine::Log::Info(Tag() + "OnSdkInitializedEvent, age:" + std::to_string(service->UserAge()));
        engine::Log::Info(std::string(kAdlanePrefix) + "The initialization has succeeded");
    }
    // Repeated outside the debug block, because a failure must also stop here when logging is off.
    if (!success) return;
    // The first loads wait for delayForInitSdk. Within the call each format is subscribed before
    // it is loaded, so even an answer given during Load() finds its handlers. The three formats
    // are independent of one another.
    Utils::DelayedCall(this, delayForInitSdk, [this] {
        InitializeInterstitialAds();
        LoadInterstitialAd();
        InitializeRewardedAds();
        LoadRewardAd();
        InitializeRewardedInterstitialAds();
        LoadRewardedInterstitialAds();
    });
}

// ---- interstitial ----

void AdsManager::InitializeInterstitialAds() {
    // The service is used without a check here, so this may run only once it is known to exist, as
    // it is after a successful initialization.
    IFullScreenAds& ads = service->Interstitial();
    // The service repeats failed loads by itself, which is why the load-failed handler only logs.
    ads.SetAutomaticRetry(true);
    ads.onLoaded.Add(this, &AdsManager::OnInterstitialAdLoadedEvent);
    ads.onLoadFailed.Add(this, &AdsManager::OnInterstitialAdLoadFailedEvent);
    ads.onOpening.Add(this, &AdsManager::OnInterstitialAdOpeningEvent);
    ads.onOpened.Add(this, &AdsManager::OnInterstitialAdOpenedEvent);
    ads.onOpenFailed.Add(this, &AdsManager::OnInterstitialAdOpenFailedEvent);
    ads.onClosed.Add(this, &AdsManager::OnInterstitialAdClosedEvent);
}

void AdsManager::LoadInterstitialAd() {
    if (Ready()) service->Interstitial().Load();
}

void AdsManager::ShowInterstitialAds(const std::string& adPlacement) {
    // The interval has to pass first: with a last time of 100 and an interval of 60, calls are
    // ignored before 160 and go ahead from exactly 160. The sum is made in double, as game time
    // is.
    if (GameTime() < static_cast<double>(lastTimeShowFullScreenAds) + timeIntervalShowInterstitialAds) return;
    if (Ready() && service->Interstitial().IsLoaded()) {
        service->Interstitial().Show(adPlacement);
        return;
    }
    // Reached when the interval has passed but nothing can be shown; the request is dropped, not
    // kept for later.
    if (debug) engine::Log::Info("InterstitialAd is NOT loaded yet...");
}

// Keeps the interval within its two limits: a larger value becomes the maximum, and one at or
// below the minimum, zero and negatives included, becomes the minimum.
void AdsManager::SetTimeIntervalShowInterstitialAds(int time) {
    time = std::min(time, kMaxInterstitialInterval);
    timeIntervalShowInterstitialAds = time <= kMinInterstitialInterval ? kMinInterstitialInterval : time;
}

void AdsManager::OnInterstitialAdLoadedEvent() { DebugLog("OnInterstitialAdLoadedEvent event received"); }
void AdsManager::OnInterstitialAdLoadFailedEvent(const AdError& error) {
    DebugLog("OnInterstitialAdLoadFailedEvent => error: " + error.ToString());
}
void AdsManager::OnInterstitialAdOpeningEvent() { DebugLog("OnInterstitialAdOpeningEvent event received"); }
void AdsManager::OnInterstitialAdOpenedEvent() {
    engine::Log::Info(Tag() + "OnInterstitialAdOpenedEvent event received");
}
void AdsManager::OnInterstitialAdOpenFailedEvent(const AdError& error) {
    DebugLog("OnInterstitialAdOpenFailedEvent event received with error: " + error.ToString());
}
void AdsManager::OnInterstitialAdClosedEvent() {
    DebugLog("OnInterstitialAdClosedEvent event received");
    // A shown advertisement is used up, so the next one is requested as soon as this one closes.
    LoadInterstitialAd();
}

// ---- rewarded ----

void AdsManager::InitializeRewardedAds() {
    // Like the interstitial setup, with the earned event added, since the payment depends on it.
    IFullScreenAds& ads = service->Rewarded();
    ads.SetAutomaticRetry(true);
    ads.onLoaded.Add(this, &AdsManager::OnRewardAdLoadedEvent);
    ads.onLoadFailed.Add(this, &AdsManager::OnRewardAdLoadFailedEvent);
    ads.onOpening.Add(this, &AdsManager::OnRewardAdOpeningEvent);
    ads.onOpened.Add(this, &AdsManager::OnRewardAdOpenedEvent);
    ads.onOpenFailed.Add(this, &AdsManager::OnRewardAdOpenFailedEvent);
    ads.onClosed.Add(this, &AdsManager::OnRewardAdClosedEvent);
    ads.onEarned.Add(this, &AdsManager::OnRewardAdEarnedEvent);
}

void AdsManager::LoadRewardAd() {
    DebugLog("LoadRewardAd()");
    if (Ready()) service->Rewarded().Load();
}

// False before initialization has been requested as well as while nothing is loaded, so a button
// tied to this stays hidden in both cases.
bool AdsManager::IsRewardedAdsLoaded() const { return Ready() && service->Rewarded().IsLoaded(); }

void AdsManager::ShowRewardedAds(RewardedAdsType rewardedAdsType, const std::string& adPlacement) {
    // Remembered because payment happens only at the close, where the event no longer says which
    // kind was asked for. It is stored even if the show below does not happen.
    selectedRewardedAdsType = rewardedAdsType;
    // No loaded check: the callers offer their button only while one is loaded, and the service
    // answers a show without one with an open failure.
    if (Ready()) service->Rewarded().Show(adPlacement);
}

void AdsManager::OnRewardAdLoadedEvent() {
    DebugLog("OnRewardAd_LOADED_Event event received");
    // Passed on to the game's own listeners, which need to know only this manager and not the
    // service.
    RewardAds_LoadedEvent.Invoke();
}

void AdsManager::OnRewardAdLoadFailedEvent(const AdError& error) {
    DebugLog("OnRewardAd_LOAD FAILED_Event event received with error: " + error.ToString());
    RewardAds_LoadFailedEvent.Invoke();
}

void AdsManager::OnRewardAdOpeningEvent() { DebugLog("OnRewardAd_OPENING_Event event received"); }
void AdsManager::OnRewardAdOpenedEvent() { DebugLog("OnRewardAd_OPENED_Event event received"); }

void AdsManager::OnRewardAdOpenFailedEvent(const AdError& error) {
    DebugLog("OnRewardAdOpen_FAILED_Event event received with error: " + error.ToString());
    // An advertisement that failed to open is replaced here, after a pause, so a lasting failure
    // does not turn into a tight loop of loads.
    Utils::DelayedCall(this, kRewardedReloadAfterOpenFailure, [this] { LoadRewardAd(); });
}

void AdsManager::OnRewardAdEarnedEvent() {
    DebugLog("OnRewardAd_EARNED_Event");
    // Only marks the reward; the coins are added at the close. Listeners of the earned event
    // therefore run before the balance has changed.
    canEarnAdsReward = true;
    RewardAds_EarnedEvent.Invoke();
}

void AdsManager::OnRewardAdClosedEvent() {
    DebugLog("OnRewardAd_CLOSED_Event");
    // Listeners hear of the close before the coins are added, so a balance read inside them is
    // still the old one.
    RewardAds_ClosedEvent.Invoke();
    if (canEarnAdsReward) PayAdsReward(selectedRewardedAdsType);
    // Cleared after every close, so an advertisement closed before it was earned pays nothing even
    // if the one before it did.
    canEarnAdsReward = false;
    LoadRewardAd();
}

// Needs the progress host, the source of amounts and a loaded record. If one is missing, a warning
// is logged and the reward is lost, because the caller clears its mark either way.
void AdsManager::PayAdsReward(RewardedAdsType type) {
    ProgressHost* host = Provided<ProgressHost>::Current();
    const AdRewardSource* amounts = Provided<AdRewardSource>::Current();
    GameData* record = host && amounts ? host->gameData() : nullptr;
    if (!record) {
        engine::Log::Warning(name() + " => no progress record to pay the advertisement's reward into");
        return;
    }
    // The amount current now, at the close (the end-of-match one is drawn anew at every match end).
    record->AddCoin(amounts->AdRewardAmount(type == RewardedAdsType::IN_SHOP));
}

// ---- rewarded interstitial ----

void AdsManager::InitializeRewardedInterstitialAds() {
    if (debug) engine::Log::Info(name() + " => InitializeRewardedInterstitialAds()");
    // No automatic retry is requested for this format; the open-failed and closed handlers below
    // ask for the next load themselves.
    IFullScreenAds& ads = service->RewardedInterstitial();
    ads.onLoaded.Add(this, &AdsManager::OnRewardedInterstitialAdLoadedEvent);
    ads.onLoadFailed.Add(this, &AdsManager::OnRewardedInterstitialAdLoadFailedEvent);
    ads.onOpening.Add(this, &AdsManager::OnRewardedInterstitialAdOpeningEvent);
    ads.onOpened.Add(this, &AdsManager::OnRewardedInterstitialAdOpenedEvent);
    ads.onOpenFailed.Add(this, &AdsManager::OnRewardedInterstitialAdOpenFailedEvent);
    ads.onClosed.Add(this, &AdsManager::OnRewardedInterstitialAdClosedEvent);
    ads.onEarned.Add(this, &AdsManager::OnRewardedInterstitialAdEarnedEvent);
}

void AdsManager::LoadRewardedInterstitialAds() {
    if (Ready()) service->RewardedInterstitial().Load();
}

bool AdsManager::IsRewardedInterstitialAds() const { return Ready() && service->RewardedInterstitial().IsLoaded(); }

void AdsManager::ShowRewardedInterstitialAds(const std::string& adPlacement) {
    // The loaded test also covers readiness, so a call made too early or with nothing loaded does
    // nothing.
    if (IsRewardedInterstitialAds()) service->RewardedInterstitial().Show(adPlacement);
}

void AdsManager::OnRewardedInterstitialAdLoadedEvent() {
    AdlaneLog("OnRewardedInterstitialAdLoadedEvent event received");
}
void AdsManager::OnRewardedInterstitialAdLoadFailedEvent(const AdError& error) {
    AdlaneLog("OnRewardedInterstitialAdLoadFailedEvent event received with error: " +
                          error.ToString());
}
void AdsManager::OnRewardedInterstitialAdOpeningEvent() {
    AdlaneLog("OnRewardedInterstitialAdOpeningEvent event received");
}
void AdsManager::OnRewardedInterstitialAdOpenedEvent() {
    AdlaneLog("OnRewardedInterstitialAdOpenedEvent event received");
}
void AdsManager::OnRewardedInterstitialAdOpenFailedEvent(const AdError& error) {
    AdlaneLog("OnRewardedInterstitialAdOpenFailedEvent event received with error: " +
                          error.ToString());
    // Reloads at once, unlike the rewarded format, which waits first.
    LoadRewardedInterstitialAds();
}
void AdsManager::OnRewardedInterstitialAdClosedEvent() {
    AdlaneLog("OnRewardedInterstitialAdClosedEvent event received");
    LoadRewardedInterstitialAds();
}
// A rewarded interstitial pays nothing.
void AdsManager::OnRewardedInterstitialAdEarnedEvent() {
    AdlaneLog("OnRewardedInterstitialAdEarnedEvent event received");
}

// ---- app open ----

void AdsManager::InitializeAppOpenAds() {
    // Checks readiness itself because it is not part of the start-up sequence and may be called at
    // any time. It also makes the first load, after the handlers are in place.
    if (!Ready()) return;
    if (debug) engine::Log::Info(name() + " => InitializeAppOpenAds()");
    IAppOpenAds& ads = service->AppOpen();
    ads.onLoaded.Add(this, &AdsManager::OnAppOpenAdLoadedEvent);
    ads.onLoadFailed.Add(this, &AdsManager::OnAppOpenAdLoadFailedEvent);
    ads.onOpening.Add(this, &AdsManager::OnAppOpenAdOpeningEvent);
    ads.onOpened.Add(this, &AdsManager::OnAppOpenAdOpenedEvent);
    ads.onOpenFailed.Add(this, &AdsManager::OnAppOpenAdOpenFailedEvent);
    ads.onClosed.Add(this, &AdsManager::OnAppOpenAdClosedEvent);
    LoadAppOpenAds();
}

void AdsManager::LoadAppOpenAds() {
    if (Ready()) service->AppOpen().Load();
}

void AdsManager::ShowAppOpenAds(const std::string& adPlacement) {
    AdlaneLog("ShowAppOpenAds()");
    // Shows only what is already loaded; otherwise the request is dropped.
    if (Ready() && service->AppOpen().IsLoaded()) service->AppOpen().Show(adPlacement);
}

void AdsManager::OnAppOpenAdLoadedEvent(IAppOpenAd& ad) {
    AdlaneLog("OnAppOpenAdLoadedEvent event received");
    // With showAdOpenAds set, the advertisement opens the moment it has loaded, without a call to
    // ShowAppOpenAds().
    if (showAdOpenAds) ad.Show();
}
void AdsManager::OnAppOpenAdLoadFailedEvent(const AdError& error) {
    AdlaneLog("OnAppOpenAdLoadFailedEvent event received with error: " + error.ToString());
}
void AdsManager::OnAppOpenAdOpeningEvent() {
    AdlaneLog("OnAppOpenAdOpeningEvent event received");
}
void AdsManager::OnAppOpenAdOpenedEvent() {
    AdlaneLog("OnAppOpenAdOpenedEvent event received");
}
void AdsManager::OnAppOpenAdOpenFailedEvent(const AdError& error) {
    AdlaneLog("OnAppOpenAdOpenFailedEvent event received with error: " + error.ToString());
    LoadAppOpenAds();
}
// Closing requests no further load; another app-open advertisement needs a new LoadAppOpenAds().
void AdsManager::OnAppOpenAdClosedEvent() {
    AdlaneLog("OnAppOpenAdClosedEvent event received");
}

// ---- banner ----

void AdsManager::InitializeBannerAds() {
    if (!Ready()) return;
    // A repeated call replaces the banner: the old view is told to destroy itself before its
    // pointer is dropped, so two are not kept on screen.
    if (bannerAdView) {
        bannerAdView->Destroy();
        bannerAdView.reset();
    }
    // The position is the sum of a vertical and a horizontal part.
    bannerAdView = service->CreateBannerView(BannerSize::Standard, AdPosition::kBottom + AdPosition::kHorizontalCenter);
    // The service may give no view; the pointer then stays empty and the banner methods skip it.
    if (!bannerAdView) return;
    bannerAdView->onLoaded.Add(this, &AdsManager::OnBannerAdLoadedEvent);
    bannerAdView->onFailedToLoad.Add(this, &AdsManager::OnBannerAdFailedToLoadEvent);
    bannerAdView->onOpened.Add(this, &AdsManager::OnBannerAdOpenedEvent);
    bannerAdView->onFailedToOpen.Add(this, &AdsManager::OnBannerAdFailedToOpenEvent);
    bannerAdView->onClosed.Add(this, &AdsManager::OnBannerAdClosedEvent);
    bannerAdView->Load();
}

void AdsManager::ShowBannerAds(int type) {
    // Points at the chosen slot, so that one test after the switch covers an empty slot of any
    // type. Types outside 0 to 4 are ignored.
    std::unique_ptr<IBannerView>* picked = nullptr;
    switch (type) {
    case 0: picked = &standardBannerAdView; break;
    case 1: picked = &largeBannerAdView; break;
    case 2: picked = &IABBannerAdView; break;
    case 3: picked = &smartBannerAdView; break;
    case 4: picked = &adaptiveBannerAdView; break;
    default: return;
    }
    if (*picked) (*picked)->Load();
}

void AdsManager::HideAllBannerAds() {
    if (bannerAdView) bannerAdView->Hide();
}

void AdsManager::OnBannerAdLoadedEvent() {
    // The view is tested because the text is read from the member, not from the event.
    if (debug && bannerAdView) engine::Log::Info(Tag() + "Banner ad loaded, " + bannerAdView->ToJson());
}
// Only the loaded notification of a banner is acted on.
void AdsManager::OnBannerAdFailedToLoadEvent(const AdError&) {}
void AdsManager::OnBannerAdOpenedEvent() {}
void AdsManager::OnBannerAdFailedToOpenEvent(const AdError&) {}
void AdsManager::OnBannerAdClosedEvent() {}

// ---- native ----

void AdsManager::InitializeNativeAds() {
    if (!Ready()) return;
    constexpr int kNativeWidth = 360, kNativeHeight = 300;
    const engine::Color kNativeBackground{0.5f, 0.5f, 0.5f, 1};
    // Takes the slot by reference, so the same steps replace either view: the old one is destroyed
    // and released, then the new one is stored and subscribed. A view that could not be created
    // leaves its slot empty.
    auto recreate = [&](std::unique_ptr<INativeView>& view, int position) {
        if (view) {
            view->Destroy();
            view.reset();
        }
        view = service->CreateNativeView(position, 0, 0, kNativeWidth, kNativeHeight);
        if (!view) return;
        view->SetBackgroundColor(kNativeBackground);
        view->onLoaded.Add(this, &AdsManager::OnNativeAdLoadedEvent);
        view->onFailedToLoad.Add(this, &AdsManager::OnNativeAdFailedToLoadEvent);
    };
    // Two separate views in the top corners, so both can be shown at once. Neither is loaded here;
    // ShowNativeAd() does that.
    recreate(nativeAdView, AdPosition::kTop + AdPosition::kLeft);
    recreate(nativeAdView2, AdPosition::kTop + AdPosition::kRight);
}

// The placement name picks the view, left or right, and any other name does nothing. The placement
// is set before loading so that the load is made for it.
void AdsManager::ShowNativeAd(const std::string& adPlacement) {
    if (nativeAdView && adPlacement == "test_native_placement_left") {
        nativeAdView->SetPlacement(adPlacement);
        nativeAdView->Load();
    }
    if (nativeAdView2 && adPlacement == "test_native_placement_right") {
        nativeAdView2->SetPlacement(adPlacement);
        nativeAdView2->Load();
    }
}

void AdsManager::HideAllNativeAds() {
    if (nativeAdView) nativeAdView->Hide();
    if (nativeAdView2) nativeAdView2->Hide();
}

void AdsManager::OnNativeAdLoadedEvent() { engine::Log::Info(Tag() + "Native ad loaded"); }
void AdsManager::OnNativeAdFailedToLoadEvent(const AdError& error) {
    engine::Log::Info(Tag() + "Native ad failed to load with error code: " + error.ToString());
}

// ---- helpers ----

void AdsManager::DebugLog(const std::string& text) const {
    if (debug) engine::Log::Info(Tag() + text);
}

void AdsManager::AdlaneLog(const std::string& text) const {
    if (debug) engine::Log::Info(kAdlanePrefix + text);
}

const std::string& AdsManager::Tag() const { return service ? service->LogTag() : kNoTag; }

// True from the moment initialization is requested, not from its success, so loads may reach the
// service before it has reported back. The handle is tested too, as the service can be absent.
bool AdsManager::Ready() const { return initializationRequested_ && service; }

double AdsManager::GameTime() const { return scene().time().time; }

// The service can outlive this component, and handlers left on it would call into a destroyed
// object. With no service there is nothing to remove.
void AdsManager::Unsubscribe() {
    IAdsService* s = service.get();
    if (!s) return;
    s->onSdkInitialized.RemoveAllOf(this);
    // One loop serves the three full-screen formats, so the earned event is also cleared for the
    // interstitial, which never subscribed to it. Formats that were never initialized pass through
    // in the same way.
    for (IFullScreenAds* ads : {&s->Interstitial(), &s->Rewarded(), &s->RewardedInterstitial()}) {
        ads->onLoaded.RemoveAllOf(this);
        ads->onLoadFailed.RemoveAllOf(this);
        ads->onOpening.RemoveAllOf(this);
        ads->onOpened.RemoveAllOf(this);
        ads->onOpenFailed.RemoveAllOf(this);
        ads->onClosed.RemoveAllOf(this);
        ads->onEarned.RemoveAllOf(this);
    }
    // App-open advertisements have their own interface and cannot join the loop. A handler added
    // to any service event must also be removed in this method.
    IAppOpenAds& open = s->AppOpen();
    open.onLoaded.RemoveAllOf(this);
    open.onLoadFailed.RemoveAllOf(this);
    open.onOpening.RemoveAllOf(this);
    open.onOpened.RemoveAllOf(this);
    open.onOpenFailed.RemoveAllOf(this);
    open.onClosed.RemoveAllOf(this);
}

} // namespace game
