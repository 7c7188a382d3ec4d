#pragma once
// The advertising service the ads manager talks to. The game ships a local, offline service
// (local_ads_service.h); a network SDK can stand behind the same interface.
//
// Contract every implementation keeps:
//  - every notification is raised on the main thread, from inside the frame, never from inside
//    the call that caused it (a load, show or initialise answers in a later frame);
//  - onSdkInitialized is raised once per Initialize, after initialisation has ended;
//  - the privacy flags set before Initialize apply to every later request;
//  - Show displays only a loaded advertisement; showing when none is loaded raises open-failed;
//  - for an advertisement that pays, onEarned is raised before onClosed of the same showing.
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/event.h"

namespace game {

// What went wrong, as the service reports it.
struct AdError {
    int code = 0;
    std::string message;
    std::string ToString() const;
};

// The notifications every full-screen kind raises. `LoadedArgs` is what the loaded notification
// hands over (nothing for most kinds, the advertisement itself for app-open).
template <class... LoadedArgs>
struct AdNotifications {
    engine::Event<LoadedArgs...> onLoaded;
    engine::Event<const AdError&> onLoadFailed;
    engine::Event<> onOpening;
    engine::Event<> onOpened;
    engine::Event<const AdError&> onOpenFailed;
    engine::Event<> onClosed;
};

// One shared service per kind: interstitial, rewarded, rewarded interstitial.
class IFullScreenAds : public AdNotifications<> {
public:
    virtual ~IFullScreenAds() = default;
    // The service itself retries a failed load while this is on.
    virtual void SetAutomaticRetry(bool on) = 0;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    // An empty placement shows without one.
    virtual void Show(const std::string& placement = {}) = 0;
    // Rewarded kinds only: the player earned the reward of the advertisement being shown.
    engine::Event<> onEarned;
};

// An app-open advertisement, as handed to the loaded notification.
class IAppOpenAd {
public:
    virtual ~IAppOpenAd() = default;
    virtual void Show() = 0;
};

class IAppOpenAds : public AdNotifications<IAppOpenAd&> {
public:
    virtual ~IAppOpenAds() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show(const std::string& placement = {}) = 0;
};

// Where banner and native views sit, combined by addition.
namespace AdPosition {
inline constexpr int kLeft = 1;
inline constexpr int kHorizontalCenter = 2;
inline constexpr int kRight = 4;
inline constexpr int kTop = 8;
inline constexpr int kVerticalCenter = 16;
inline constexpr int kBottom = 32;
} // namespace AdPosition

enum class BannerSize { Standard = 0, Large = 1, IABMediumRectangle = 2, Smart = 3, Adaptive = 4 };

class IBannerView {
public:
    virtual ~IBannerView() = default;
    // Loading displays the banner once it has loaded.
    virtual void Load() = 0;
    virtual void Hide() = 0;
    // Takes the banner off the screen for good; the view answers nothing afterwards.
    virtual void Destroy() = 0;
    // A description for logging.
    virtual std::string ToJson() const = 0;
    engine::Event<> onLoaded;
    engine::Event<const AdError&> onFailedToLoad;
    engine::Event<> onOpened;
    engine::Event<const AdError&> onFailedToOpen;
    engine::Event<> onClosed;
};

class INativeView {
public:
    virtual ~INativeView() = default;
    virtual void SetBackgroundColor(const engine::Color& color) = 0;
    virtual void SetPlacement(const std::string& placement) = 0;
    virtual void Load() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    engine::Event<> onLoaded;
    engine::Event<const AdError&> onFailedToLoad;
};

class IAdsService {
public:
    virtual ~IAdsService() = default;

    // Privacy flags: under the age of consent (COPPA), user consent (GDPR), do not sell (CCPA).
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;

    // Asynchronous; answers once through onSdkInitialized (success, error).
    virtual void Initialize() = 0;
    engine::Event<bool, const AdError&> onSdkInitialized;
    // The user's age as the service knows it (for logging).
    virtual int UserAge() const = 0;
    // Placed in front of the service's log messages.
    virtual const std::string& LogTag() const = 0;

    virtual IFullScreenAds& Interstitial() = 0;
    virtual IFullScreenAds& Rewarded() = 0;
    virtual IFullScreenAds& RewardedInterstitial() = 0;
    virtual IAppOpenAds& AppOpen() = 0;

    // `position` is a sum of AdPosition flags; sizes and offsets are in screen reference units.
    virtual std::unique_ptr<IBannerView> CreateBannerView(BannerSize size, int position) = 0;
    virtual std::unique_ptr<INativeView> CreateNativeView(int position, int x, int y, int width, int height) = 0;
};

} // namespace game
