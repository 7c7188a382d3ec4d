/*
 * Fakes for the ad formats and for the service that hands them out: requests are counted or
 * written down, and a test answers them by hand. The three full-screen formats write their loads
 * into one journal owned by the service, so these fall in order among the privacy settings and the
 * initialize call. Show requests and the loads of the other formats stay out of that journal and
 * are kept on the object asked. A test lets the code under test make its requests, then raises the
 * outcome with FinishInitialization, FinishLoading, PlayShowing or FailOpen.
 */
#pragma once
// An advertising service driven by the test: it records what it is asked and raises the
// notifications the test tells it to, when it tells it to.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/ads/ads_service.h"

namespace testing_ads {

class ScriptedFullScreenAds : public game::IFullScreenAds {
public:
    bool automaticRetry = false;
    bool loaded = false;
    int loads = 0;
    std::vector<std::string> shows; // placement of every show request
    // Not owned; while it is null, loads are still counted but not written down.
    std::vector<std::string>* journal = nullptr;
    std::string kind;

    void SetAutomaticRetry(bool on) override { automaticRetry = on; }
    // The load stays pending: `loaded` does not change until FinishLoading, so a test can look at
    // the state in between.
    void Load() override {
        ++loads;
        if (journal) journal->push_back("load " + kind);
    }
    bool IsLoaded() const override { return loaded; }
    void Show(const std::string& placement) override { shows.push_back(placement); }

    void FinishLoading() {
        // Set before the notification, so a handler that asks IsLoaded already sees true.
        loaded = true;
        onLoaded.Invoke();
    }
    // One showing as a service plays it: opening, opened, earned when watched to the end, closed.
    void PlayShowing(bool watchedToTheEnd) {
        // The ad is used up before the first notification; a handler that finishes loading the
        // next one during the showing keeps its `loaded`, since nothing later resets it.
        loaded = false;
        onOpening.Invoke();
        onOpened.Invoke();
        if (watchedToTheEnd) onEarned.Invoke();
        onClosed.Invoke();
    }
    void FailOpen() { onOpenFailed.Invoke(game::AdError{3, "no fill"}); }
};

// One object plays both the loader and the ad, so both forms of Show add to the same count.
class ScriptedAppOpenAds : public game::IAppOpenAds, public game::IAppOpenAd {
public:
    bool loaded = false;
    int loads = 0, shows = 0;
    void Load() override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    void Show(const std::string&) override { ++shows; }
    void Show() override { ++shows; }
};

class ScriptedBannerView : public game::IBannerView {
public:
    int loads = 0, hides = 0;
    void Load() override { ++loads; }
    void Hide() override { ++hides; }
    void Destroy() override {}
    std::string ToJson() const override { return "{}"; }
};

class ScriptedNativeView : public game::INativeView {
public:
    std::string placement;
    int loads = 0;
    void SetBackgroundColor(const engine::Color&) override {}
    void SetPlacement(const std::string& p) override { placement = p; }
    void Load() override { ++loads; }
    void Hide() override {}
    void Destroy() override {}
};

class ScriptedAdsService : public engine::Component, public game::IAdsService {
public:
    // Everything asked of the service, in order ("restricted true", "initialize", "load rewarded", ...).
    std::vector<std::string> journal;
    ScriptedFullScreenAds interstitial, rewarded, rewardedInterstitial;
    ScriptedAppOpenAds appOpen;
    // Not owned: the caller of CreateNativeView holds each view, and an entry is valid only while
    // that view lives.
    std::vector<ScriptedNativeView*> nativeViews;

    ScriptedAdsService() {
        interstitial.kind = "interstitial";
        rewarded.kind = "rewarded";
        rewardedInterstitial.kind = "rewarded-interstitial";
        for (ScriptedFullScreenAds* a : {&interstitial, &rewarded, &rewardedInterstitial}) a->journal = &journal;
    }

    void SetIsAgeRestrictedUser(bool b) override {
        journal.push_back(std::string("restricted ") + (b ? "true" : "false"));
    }
    void SetHasUserConsent(bool b) override { journal.push_back(std::string("consent ") + (b ? "true" : "false")); }
    void SetDoNotSell(bool b) override { journal.push_back(std::string("do-not-sell ") + (b ? "true" : "false")); }
    void Initialize() override { journal.push_back("initialize"); }
    int UserAge() const override { return 18; }
    const std::string& LogTag() const override { return tag; }
    game::IFullScreenAds& Interstitial() override { return interstitial; }
    game::IFullScreenAds& Rewarded() override { return rewarded; }
    game::IFullScreenAds& RewardedInterstitial() override { return rewardedInterstitial; }
    game::IAppOpenAds& AppOpen() override { return appOpen; }
    std::unique_ptr<game::IBannerView> CreateBannerView(game::BannerSize, int) override {
        return std::make_unique<ScriptedBannerView>();
    }
    std::unique_ptr<game::INativeView> CreateNativeView(int, int, int, int, int) override {
        auto view = std::make_unique<ScriptedNativeView>();
        nativeViews.push_back(view.get());
        return view;
    }

    void FinishInitialization(bool success) {
        // Success carries a default error, failure code 1 with "offline".
        onSdkInitialized.Invoke(success, success ? game::AdError{} : game::AdError{1, "offline"});
    }

    std::string tag = "[Scripted] ";
};

} // namespace testing_ads
