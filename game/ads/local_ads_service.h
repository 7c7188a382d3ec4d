#pragma once
// The built-in advertising service: local and offline. It initialises after a short delay,
// "loads" an advertisement after another, and shows a full-screen promotion of the game's own
// items (the promotion template: a fighter with the item, its name and price) with a countdown
// and a close button. A rewarded advertisement is earned when its countdown ends; closing it
// before then pays nothing. An interstitial can be closed once its countdown has ended.
//
// Every notification is raised from this component's Update, on the main thread, in the order
// a network service keeps: initialised; loaded or load failed; opening, opened, earned (rewarded,
// at the end of the countdown), closed; or open failed. Its delays count real (unscaled) time,
// as a network service's would: pausing the game does not hold them.
//
// It can be told to fail initialisation, every load or every open (`failures`, or for the whole
// program `SetDefaultFailures`, which the --ads-fail flag uses). It reads and writes no files.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/draw2d.h"
#include "game/ads/ads_service.h"

namespace engine {
class GameObject;
}

namespace game {

class LocalAdsService;
class LocalStripView;

// Error codes the local service reports.
enum class LocalAdError : int {
    NotInitialized = 1,
    NoFill = 2,
    NotLoaded = 3,
    AlreadyShowing = 4,
    OpenFailed = 5,
    InitFailed = 6
};

// One full-screen kind (interstitial, rewarded, rewarded interstitial) of the local service.
class LocalFullScreenAds final : public IFullScreenAds {
public:
    LocalFullScreenAds(LocalAdsService& service, bool rewarded) : service_(service), rewarded_(rewarded) {}
    void SetAutomaticRetry(bool on) override { automaticRetry_ = on; }
    void Load() override;
    bool IsLoaded() const override { return loaded_; }
    void Show(const std::string& placement = {}) override;

    bool rewarded() const { return rewarded_; }
    bool automaticRetry() const { return automaticRetry_; }
    bool loading() const { return loading_; }
    // Failed loads since the last successful one (the automatic retry waits longer after each).
    int failedLoadsInARow() const { return failedLoads_; }

private:
    friend class LocalAdsService;
    void FinishLoad();
    LocalAdsService& service_;
    const bool rewarded_;
    bool automaticRetry_ = false;
    bool loaded_ = false;
    bool loading_ = false;
    int failedLoads_ = 0;
};

class LocalAdsService : public engine::Component, public IAdsService {
public:
    struct Failures {
        bool initialization = false;
        bool loads = false;
        bool opens = false;
    };
    // What new services fail (the program's --ads-fail flag).
    static void SetDefaultFailures(const Failures& failures);
    static Failures DefaultFailures();
    // Reads "init", "load", "open" or a comma-separated list of them; false on anything else.
    static bool ParseFailures(const std::string& text, Failures& out);

    // Tuning, seconds of real time.
    float initializeSeconds = 1.0f;
    float loadSeconds = 1.5f;
    float retrySeconds = 5.0f;    // first automatic retry; doubles up to maxRetrySeconds
    float maxRetrySeconds = 60.0f;
    float rewardedCountdownSeconds = 5.0f;
    float interstitialCountdownSeconds = 3.0f;
    // Template of the promotion: its root carries an AdPromotion; it is built at
    // `promotionPosition`, away from the arena, and brings its own camera.
    std::string promotionTemplate = "AdPromotion";
    engine::Vec3 promotionPosition{0, -400, 0};
    // Test hook and --ads-fail.
    Failures failures = DefaultFailures();

    LocalAdsService();
    ~LocalAdsService() override;

    // IAdsService.
    void SetIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
    void SetHasUserConsent(bool consent) override { hasConsent_ = consent; }
    void SetDoNotSell(bool doNotSell) override { doNotSell_ = doNotSell; }
    void Initialize() override;
    // The local service is never told an age: -1.
    int UserAge() const override { return -1; }
    const std::string& LogTag() const override;
    IFullScreenAds& Interstitial() override { return interstitial_; }
    IFullScreenAds& Rewarded() override { return rewarded_; }
    IFullScreenAds& RewardedInterstitial() override { return rewardedInterstitial_; }
    IAppOpenAds& AppOpen() override;
    std::unique_ptr<IBannerView> CreateBannerView(BannerSize size, int position) override;
    std::unique_ptr<INativeView> CreateNativeView(int position, int x, int y, int width, int height) override;

    // What the service was told and where it stands.
    bool ageRestrictedUser() const { return ageRestricted_; }
    bool hasUserConsent() const { return hasConsent_; }
    bool doNotSell() const { return doNotSell_; }
    bool initialized() const { return initialized_; }

    // The promotion on screen, if any.
    bool isShowing() const { return showing_.has_value(); }
    bool showingRewarded() const { return showing_ && showing_->ads->rewarded(); }
    // Seconds left on the countdown (0 once it has ended or when nothing shows).
    float countdownRemaining() const;
    // Whether the close button closes the promotion now (a rewarded one always can: early, it
    // forfeits the reward; an interstitial once its countdown has ended).
    bool closeAvailable() const;
    // The promotion's root while it shows.
    engine::GameObject* promotion() const;
    // The close button's rectangle, reference units.
    static engine::Rect CloseButtonRect();
    // What a tap on the close button (or Escape) does.
    void PressClose();

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    friend class LocalFullScreenAds;
    friend class LocalStripView;
    struct Showing {
        LocalFullScreenAds* ads = nullptr;
        std::function<void()> onClosed; // raises the kind's closed notification
        float countdown = 0;
        bool earned = false;
        engine::Handle<engine::GameObject> stage;
    };
    struct Pending {
        double due;
        std::function<void()> action;
    };
    // Runs `action` from Update once `seconds` of real time have passed (never inside the caller).
    void Later(float seconds, std::function<void()> action);
    double Now() const;
    void StartShowing(LocalFullScreenAds& ads, std::function<void()> onOpening, std::function<void()> onOpened,
                      std::function<void()> onClosed);
    void EndShowing();
    // While the promotion shows, the screen is the advertisement's: a tap on its close button
    // (or Escape) closes it, and no finger, key or button of that frame reaches the game.
    class InputShield;
    void TakeInput();
    float RetryDelay(int failedLoads) const;

    LocalFullScreenAds interstitial_{*this, false};
    LocalFullScreenAds rewarded_{*this, true};
    LocalFullScreenAds rewardedInterstitial_{*this, true};
    class AppOpenUnit;
    std::unique_ptr<AppOpenUnit> appOpen_;
    std::unique_ptr<InputShield> inputShield_;
    bool closePressed_ = false;
    std::vector<Pending> pending_;
    std::optional<Showing> showing_;
    bool ageRestricted_ = false, hasConsent_ = false, doNotSell_ = false;
    bool initializing_ = false, initialized_ = false;
    // Banner and native views on screen, drawn by OnGUI.
    struct Strip {
        const void* owner;
        engine::Rect rect;
        engine::Color background;
        std::string text;
    };
    std::vector<Strip> strips_;
};

} // namespace game
