#pragma once
// The ads manager: the one place the game talks to the advertising service. It hands the
// service the privacy flags derived from the player's age and initialises it once consent has
// been given, loads the kinds the game uses, shows an interstitial at the end of a match (not
// before a minimum time after start), shows rewarded advertisements on request and pays their
// coins into the progress record when one that was watched to its end is closed.
//
// The service is the IAdsService component on the manager's own object unless one is assigned.
// Every handler runs on the main thread; the delayed start of the services and the reload after
// a failed open are delayed calls on this component in game time (a time scale of 0 holds them).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/ads/ad_reward_source.h"
#include "game/ads/ads_service.h"
#include "game/base/singleton.h"

namespace game {

// The age-derived privacy flags handed to the service before it initialises.
struct AdsPrivacyFlags {
    bool ageRestrictedUser = false; // under the age of consent (COPPA): age < 13
    bool hasUserConsent = false;    // consent (GDPR): age > 15
    bool doNotSell = false;         // do not sell (CCPA): age < 16
    friend bool operator==(const AdsPrivacyFlags&, const AdsPrivacyFlags&) = default;
};

class AdsManager : public SingletonMonobehaviour<AdsManager> {
public:
    enum class RewardedAdsType : std::int32_t { IN_SHOP = 0, END_GAME = 1 };

    // Settings-store keys written by the consent screen.
    static constexpr const char* kConsentKey = "TOS_Privacy_Brawlora_Gravewake";
    static constexpr const char* kUserAgeKey = "userAge";
    static constexpr int kDefaultUserAge = 18;
    // Bounds of the minimum time before the first interstitial, seconds.
    static constexpr int kMinInterstitialInterval = 120;
    static constexpr int kMaxInterstitialInterval = 9999;
    // Game time after a failed open of a rewarded advertisement before it is loaded again.
    static constexpr float kRewardedReloadAfterOpenFailure = 30.0f;

    AdsManager();
    ~AdsManager() override;

    engine::Event<> RewardAds_EarnedEvent;
    engine::Event<> RewardAds_ClosedEvent;
    engine::Event<> RewardAds_LoadedEvent;
    engine::Event<> RewardAds_LoadFailedEvent;
    // What the rewarded advertisement being shown pays for.
    RewardedAdsType selectedRewardedAdsType = RewardedAdsType::IN_SHOP;
    // Seconds of game time between a successful initialisation and the first loads.
    float delayForInitSdk = 10;
    // Show an app-open advertisement as soon as one has loaded.
    bool showAdOpenAds = false;
    // Seconds of game time after the manager's start before an interstitial may show (120..9999).
    std::int32_t timeIntervalShowInterstitialAds = kMinInterstitialInterval;
    // Game time at which the manager started; nothing else changes it.
    float lastTimeShowFullScreenAds = 0;
    // Set by the earned notification, consumed when the rewarded advertisement closes.
    bool canEarnAdsReward = false;
    // Enables most diagnostic messages.
    bool debug = false;
    std::unique_ptr<IBannerView> bannerAdView;
    std::unique_ptr<IBannerView> standardBannerAdView, largeBannerAdView, IABBannerAdView, smartBannerAdView,
        adaptiveBannerAdView;
    std::unique_ptr<INativeView> nativeAdView, nativeAdView2;

    // The advertising service; looked up on the manager's object at creation when not assigned.
    engine::Handle<IAdsService> service;

    static AdsPrivacyFlags PrivacyFlagsForAge(int age);

    // True once the service has been asked to initialise (consent given).
    bool initializationRequested() const { return initializationRequested_; }

    // Called by the game's flow.
    void ShowInterstitialAds(const std::string& adPlacement = {});
    bool IsRewardedAdsLoaded() const;
    void ShowRewardedAds(RewardedAdsType rewardedAdsType, const std::string& adPlacement = {});

    // Further operations.
    void SetTimeIntervalShowInterstitialAds(int time);
    void SetRewardAdType(RewardedAdsType type) { selectedRewardedAdsType = type; }
    void LoadInterstitialAd();
    void LoadRewardAd();
    void LoadRewardedInterstitialAds();
    bool IsRewardedInterstitialAds() const;
    void ShowRewardedInterstitialAds(const std::string& adPlacement = {});
    void LoadAppOpenAds();
    void ShowAppOpenAds(const std::string& adPlacement = {});
    void ShowBannerAds(int type);
    void HideAllBannerAds();
    void ShowNativeAd(const std::string& adPlacement);
    void HideAllNativeAds();

    // Not called by the game's own flow; offered as operations.
    void InitializeBannerAds();
    void InitializeNativeAds();
    void InitializeAppOpenAds();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Start-up.
    void InitializeSdk();
    void OnSdkInitializedEvent(bool success, const AdError& error);
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeRewardedInterstitialAds();

    // Interstitial notifications.
    void OnInterstitialAdLoadedEvent();
    void OnInterstitialAdLoadFailedEvent(const AdError& error);
    void OnInterstitialAdOpeningEvent();
    void OnInterstitialAdOpenedEvent();
    void OnInterstitialAdOpenFailedEvent(const AdError& error);
    void OnInterstitialAdClosedEvent();

    // Rewarded notifications and the pay-out.
    void OnRewardAdLoadedEvent();
    void OnRewardAdLoadFailedEvent(const AdError& error);
    void OnRewardAdOpeningEvent();
    void OnRewardAdOpenedEvent();
    void OnRewardAdOpenFailedEvent(const AdError& error);
    void OnRewardAdClosedEvent();
    void OnRewardAdEarnedEvent();
    void PayAdsReward(RewardedAdsType type);

    // Rewarded-interstitial notifications.
    void OnRewardedInterstitialAdLoadedEvent();
    void OnRewardedInterstitialAdLoadFailedEvent(const AdError& error);
    void OnRewardedInterstitialAdOpeningEvent();
    void OnRewardedInterstitialAdOpenedEvent();
    void OnRewardedInterstitialAdOpenFailedEvent(const AdError& error);
    void OnRewardedInterstitialAdClosedEvent();
    void OnRewardedInterstitialAdEarnedEvent();

    // App-open notifications.
    void OnAppOpenAdLoadedEvent(IAppOpenAd& ad);
    void OnAppOpenAdLoadFailedEvent(const AdError& error);
    void OnAppOpenAdOpeningEvent();
    void OnAppOpenAdOpenedEvent();
    void OnAppOpenAdOpenFailedEvent(const AdError& error);
    void OnAppOpenAdClosedEvent();

    void OnBannerAdLoadedEvent();
    void OnBannerAdFailedToLoadEvent(const AdError& error);
    void OnBannerAdOpenedEvent();
    void OnBannerAdFailedToOpenEvent(const AdError& error);
    void OnBannerAdClosedEvent();
    void OnNativeAdLoadedEvent();
    void OnNativeAdFailedToLoadEvent(const AdError& error);

    // Logs the service's tag followed by `text` when `debug` is set.
    void DebugLog(const std::string& text) const;
    // Logs "[Adlane] " followed by `text` when `debug` is set.
    void AdlaneLog(const std::string& text) const;
    const std::string& Tag() const;
    // The service exists and consent allowed asking it to initialise.
    bool Ready() const;
    double GameTime() const;
    void Unsubscribe();

    bool initializationRequested_ = false;
};

} // namespace game
