/*
 * Imitates an advertising network inside the game by queueing timed actions and running them from
 * Update. Loads, initialisation and the opening and refusal notifications pass through Later into
 * pending_, while the earned and closed notifications follow from the countdown in showing_.
 * Full-screen kinds share the single showing_ slot, so one advertisement is up at a time and its
 * close frees the slot. Banner and native views only add or remove strips in strips_, which OnGUI
 * draws. Awake must have registered the input shield for taps to reach the close button, and
 * OnDestroy takes it out again.
 */
#include "game/ads/local_ads_service.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/screen.h"
#include "game/ads/ad_promotion.h"

namespace game {
namespace {

// One copy for the whole program, created on first use. Each service copies it into its own
// failures when constructed, so a later SetDefaultFailures changes only services made afterwards.
LocalAdsService::Failures& ProgramFailures() {
    static LocalAdsService::Failures failures;
    return failures;
}

const std::string kLogTag = "[LocalAds] ";

AdError Error(LocalAdError code, const std::string& message) { return AdError{static_cast<int>(code), message}; }

// Screen rectangle of a banner or native view from its position flags, reference units.
engine::Rect PlaceView(int position, float x, float y, float width, float height) {
    const engine::Vec2 screen = engine::Screen::referenceSize();
    float left = x, top = y;
    // Left and top are the defaults and are not tested. Offsets push inward from the right and
    // bottom edges, and a centre flag wins over an edge flag. For example, position 34 (centre 2 +
    // bottom 32) with a 960 by 100 view on a 1920 wide screen gives left = (1920 - 960) * 0.5 =
    // 480 and top = screen height - 100.
    if (position & AdPosition::kHorizontalCenter) left = (screen.x - width) * 0.5f + x;
    else if (position & AdPosition::kRight) left = screen.x - width - x;
    if (position & AdPosition::kVerticalCenter) top = (screen.y - height) * 0.5f + y;
    else if (position & AdPosition::kBottom) top = screen.y - height - y;
    return {left, top, width, height};
}

} // namespace

// ---- one full-screen kind ----

void LocalFullScreenAds::Load() {
    // A request made while one is pending or an advertisement is already held is dropped and
    // raises no notification of its own.
    if (loaded_ || loading_) return;
    loading_ = true;
    service_.Later(service_.loadSeconds, [this] { FinishLoad(); });
}

void LocalFullScreenAds::FinishLoad() {
    // Cleared before any notification so that a handler may call Load again at once.
    loading_ = false;
    // Judged when the load ends, not when it was asked for, so a load started before
    // initialisation succeeds if the service is ready by then.
    const bool refused = !service_.initialized_ || service_.failures.loads;
    if (!refused) {
        failedLoads_ = 0;
        // Set before the notification, so a handler can call Show straight away.
        loaded_ = true;
        onLoaded.Invoke();
        return;
    }
    ++failedLoads_;
    const AdError error = service_.initialized_ ? Error(LocalAdError::NoFill, "no advertisement to fill the request")
                                                : Error(LocalAdError::NotInitialized, "the service is not initialised");
    onLoadFailed.Invoke(error);
    // Scheduled after the failure is reported, so a handler that switches the retry off is obeyed
    // at once. If a handler has loaded by itself meanwhile, the guard in Load drops the retry
    // while that load is pending or held.
    if (automaticRetry_) service_.Later(service_.RetryDelay(failedLoads_), [this] { Load(); });
}

void LocalFullScreenAds::Show(const std::string& placement) {
    if (!loaded_) {
        service_.Later(0,
                       [this] { onOpenFailed.Invoke(Error(LocalAdError::NotLoaded, "no advertisement is loaded")); });
        return;
    }
    // Covers every kind, not just this one. It comes before loaded_ is cleared, so an
    // advertisement refused here stays loaded for another try.
    if (service_.isShowing()) {
        service_.Later(0, [this] {
            onOpenFailed.Invoke(Error(LocalAdError::AlreadyShowing, "an advertisement is already showing"));
        });
        return;
    }
    loaded_ = false; // a showing uses the advertisement up, shown or not
    if (service_.failures.opens) {
        service_.Later(0, [this] {
            onOpenFailed.Invoke(Error(LocalAdError::OpenFailed, "the advertisement could not be opened"));
        });
        return;
    }
    service_.StartShowing(
        *this, [this] { onOpening.Invoke(); }, [this] { onOpened.Invoke(); }, [this] { onClosed.Invoke(); });
}

// ---- app open: one full-screen unit whose loaded notification hands the advertisement over ----

class LocalAdsService::AppOpenUnit final : public IAppOpenAds, public IAppOpenAd {
public:
    // Passes each notification of the inner unit on as its own, with itself as the advertisement
    // on load. The unit is built as not rewarded, so it uses the interstitial countdown, cannot be
    // closed before that ends and never raises earned. Automatic retry stays off for it.
    explicit AppOpenUnit(LocalAdsService& service) : unit_(service, false) {
        unit_.onLoaded.Add([this] { onLoaded.Invoke(*this); });
        unit_.onLoadFailed.Add([this](const AdError& e) { onLoadFailed.Invoke(e); });
        unit_.onOpening.Add([this] { onOpening.Invoke(); });
        unit_.onOpened.Add([this] { onOpened.Invoke(); });
        unit_.onOpenFailed.Add([this](const AdError& e) { onOpenFailed.Invoke(e); });
        unit_.onClosed.Add([this] { onClosed.Invoke(); });
    }
    void Load() override { unit_.Load(); }
    bool IsLoaded() const override { return unit_.IsLoaded(); }
    void Show(const std::string& placement) override { unit_.Show(placement); }
    void Show() override { unit_.Show(); }

private:
    LocalFullScreenAds unit_;
};

// The scene is handed a plain pointer while the service keeps ownership, so OnDestroy has to
// remove it from the scene before the service goes.
class LocalAdsService::InputShield final : public engine::SceneSystem {
public:
    explicit InputShield(LocalAdsService& service) : service_(service) {}
    // Before every other system and every Update reads the frame's input.
    int order() const override { return -1000; }
    void BeforeUpdate(engine::Scene&) override {
        if (service_.isShowing()) service_.TakeInput();
    }

private:
    LocalAdsService& service_;
};

// ---- banner and native views: a strip of the game's own promotion drawn where they sit ----

// What banner and native views share: the strip they put on screen and their pending load.
class LocalStripView {
public:
    explicit LocalStripView(LocalAdsService& service) : service_(&service) {}
    ~LocalStripView() { *alive_ = false; }

protected:
    // Answers `done(loaded)` after the service's load time, unless the view is gone by then.
    void LoadLater(std::function<void(bool)> done) {
        // A destroyed view ignores Load and raises neither loaded nor failed.
        if (destroyed_ || !service_) return;
        service_->Later(service_->loadSeconds, [this, alive = alive_, done = std::move(done)] {
            LocalAdsService* service = service_.get();
            if (!*alive || destroyed_ || !service) return;
            done(!service->failures.loads && service->initialized_);
        });
    }
    void Display(bool on, const engine::Rect& rect, const engine::Color& background, const std::string& text) {
        shown_ = on;
        LocalAdsService* service = service_.get();
        if (!service) return;
        auto& strips = service->strips_;
        // The view's old strip goes first, so a view has at most one however often it loads, and
        // hiding is the same call without the push. A strip put back goes to the end of the list
        // and is drawn after the others.
        strips.erase(std::remove_if(strips.begin(), strips.end(), [this](const auto& s) { return s.owner == this; }),
                     strips.end());
        if (on) strips.push_back({this, rect, background, text});
    }
    // May run twice, by Destroy and then by the destructor; the second time there is no strip left
    // to erase.
    void Remove() {
        Display(false, {}, {}, {});
        destroyed_ = true;
    }
    bool shown_ = false;

private:
    engine::Handle<LocalAdsService> service_;
    bool destroyed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // read by loads still pending
};

class LocalBannerView final : public IBannerView, LocalStripView {
public:
    LocalBannerView(LocalAdsService& service, BannerSize size, int position)
        : LocalStripView(service), size_(size), position_(position) {}
    ~LocalBannerView() override { Remove(); }
    void Load() override {
        LoadLater([this](bool loaded) {
            if (!loaded) {
                onFailedToLoad.Invoke(Error(LocalAdError::NoFill, "no banner to fill the request"));
                return;
            }
            // Indexed by BannerSize, so the entries must keep the order of that enum:
            // IABMediumRectangle = 2 gives 600 by 500. The clamp below keeps an out-of-range value
            // inside the table, so 7 becomes 4 and gives 1920 by 120.
            const engine::Vec2 sizes[] = {{960, 100}, {960, 180}, {600, 500}, {1920, 100}, {1920, 120}};
            const engine::Vec2 wh = sizes[std::clamp(static_cast<int>(size_), 0, 4)];
            Display(true, PlaceView(position_, 0, 0, wh.x, wh.y), engine::Color(0.10f, 0.12f, 0.20f, 0.92f),
                    "Brawlora - new weapons, hair styles and skins to unlock before every fight");
            // Raised after the strip is up, so a handler that hides the banner has the last word.
            onLoaded.Invoke();
        });
    }
    void Hide() override { Display(false, {}, {}, {}); }
    void Destroy() override { Remove(); }
    std::string ToJson() const override {
        std::ostringstream out;
        // Only numbers and booleans are written, so nothing needs escaping:
        // {"size":2,"position":34,"shown":false}.
        out << "{\"size\":" << static_cast<int>(size_) << ",\"position\":" << position_
            << ",\"shown\":" << (shown_ ? "true" : "false") << "}";
        return out.str();
    }

private:
    BannerSize size_;
    int position_;
};

class LocalNativeView final : public INativeView, LocalStripView {
public:
    // The rectangle is fixed here, at creation, whereas a banner works its own out each time a
    // load ends.
    LocalNativeView(LocalAdsService& service, int position, int x, int y, int width, int height)
        : LocalStripView(service), rect_(PlaceView(position, float(x), float(y), float(width), float(height))) {}
    ~LocalNativeView() override { Remove(); }
    // Copied into the strip when a load ends, so a change made while the view is on screen shows
    // only after the next load.
    void SetBackgroundColor(const engine::Color& color) override { background_ = color; }
    void SetPlacement(const std::string& placement) override { placement_ = placement; }
    void Load() override {
        LoadLater([this](bool loaded) {
            if (!loaded) {
                onFailedToLoad.Invoke(Error(LocalAdError::NoFill, "no native advertisement to fill the request"));
                return;
            }
            Display(true, rect_, background_, "Brawlora\nFight with the Growing Hammer!");
            onLoaded.Invoke();
        });
    }
    void Hide() override { Display(false, {}, {}, {}); }
    void Destroy() override { Remove(); }

private:
    engine::Rect rect_;
    engine::Color background_{0.5f, 0.5f, 0.5f, 1};
    std::string placement_;
};

// ---- the service ----

void LocalAdsService::SetDefaultFailures(const Failures& failures) { ProgramFailures() = failures; }
LocalAdsService::Failures LocalAdsService::DefaultFailures() { return ProgramFailures(); }

bool LocalAdsService::ParseFailures(const std::string& text, Failures& out) {
    // Collected apart so that out stays untouched on failure. "init,open" sets two flags; an empty
    // text, ",load" or "load, open" (the space belongs to the word) is refused.
    Failures parsed;
    std::stringstream in(text);
    std::string word;
    bool any = false;
    while (std::getline(in, word, ',')) {
        if (word == "init") parsed.initialization = true;
        else if (word == "load") parsed.loads = true;
        else if (word == "open") parsed.opens = true;
        else return false;
        any = true;
    }
    if (!any) return false;
    out = parsed;
    return true;
}

LocalAdsService::LocalAdsService()
    : appOpen_(std::make_unique<AppOpenUnit>(*this)), inputShield_(std::make_unique<InputShield>(*this)) {}
LocalAdsService::~LocalAdsService() = default;

void LocalAdsService::Awake() { scene().AddSystem(inputShield_.get()); }

const std::string& LocalAdsService::LogTag() const { return kLogTag; }

IAppOpenAds& LocalAdsService::AppOpen() { return *appOpen_; }

void LocalAdsService::Initialize() {
    // Repeated calls are ignored while initialisation runs and after it has succeeded. After a
    // failure both flags are false, so it may be asked again, even from the failure handler.
    if (initializing_ || initialized_) return;
    initializing_ = true;
    Later(initializeSeconds, [this] {
        initializing_ = false;
        if (failures.initialization) {
            onSdkInitialized.Invoke(false,
                                    Error(LocalAdError::InitFailed, "the local advertising service could not start"));
            return;
        }
        initialized_ = true;
        onSdkInitialized.Invoke(true, AdError{});
    });
}

std::unique_ptr<IBannerView> LocalAdsService::CreateBannerView(BannerSize size, int position) {
    return std::make_unique<LocalBannerView>(*this, size, position);
}

std::unique_ptr<INativeView> LocalAdsService::CreateNativeView(int position, int x, int y, int width, int height) {
    return std::make_unique<LocalNativeView>(*this, position, x, y, width, height);
}

void LocalAdsService::Later(float seconds, std::function<void()> action) {
    pending_.push_back({Now() + std::max(0.0f, seconds), std::move(action)});
}

double LocalAdsService::Now() const { return scene().time().unscaledTime; }

float LocalAdsService::RetryDelay(int failedLoads) const {
    // With the default tuning the waits are 5, 10, 20 and 40 seconds, then 60, since the fifth
    // would be 80. A very long run of failures makes the power infinite, which the minimum still
    // brings down to the limit.
    const float delay = retrySeconds * std::pow(2.0f, static_cast<float>(std::max(0, failedLoads - 1)));
    return std::min(delay, maxRetrySeconds);
}

void LocalAdsService::StartShowing(LocalFullScreenAds& ads, std::function<void()> onOpening,
                                   std::function<void()> onOpened, std::function<void()> onClosed) {
    Showing s;
    s.ads = &ads;
    s.onClosed = std::move(onClosed);
    s.countdown = ads.rewarded() ? rewardedCountdownSeconds : interstitialCountdownSeconds;
    // The stage is optional: without the template the showing still counts down, can be closed and
    // raises its notifications.
    if (engine::Templates::Has(promotionTemplate)) {
        if (engine::GameObject* stage = scene().Instantiate(promotionTemplate, promotionPosition)) {
            s.stage = engine::Handle<engine::GameObject>(stage);
            if (auto* promo = stage->GetComponent<AdPromotion>())
                promo->service = engine::Handle<LocalAdsService>(this);
        }
    }
    // Taken at once, before opening is raised, so a second Show in the same frame already finds
    // the slot occupied.
    showing_ = std::move(s);
    // One queued action raises both, which keeps opening directly ahead of opened.
    Later(0, [onOpening = std::move(onOpening), onOpened = std::move(onOpened)] {
        onOpening();
        onOpened();
    });
}

float LocalAdsService::countdownRemaining() const { return showing_ ? std::max(0.0f, showing_->countdown) : 0.0f; }

bool LocalAdsService::closeAvailable() const {
    if (!showing_) return false;
    return showing_->ads->rewarded() || showing_->countdown <= 0;
}

engine::GameObject* LocalAdsService::promotion() const { return showing_ ? showing_->stage.get() : nullptr; }

engine::Rect LocalAdsService::CloseButtonRect() {
    constexpr float kSize = 110, kMargin = 28;
    return {engine::Screen::referenceSize().x - kSize - kMargin, kMargin, kSize, kSize};
}

void LocalAdsService::PressClose() {
    if (!closeAvailable()) return;
    EndShowing();
}

void LocalAdsService::EndShowing() {
    // Requires a showing, which PressClose has checked. The slot is emptied before the closed
    // notification so that a handler may show another advertisement; resetting afterwards would
    // wipe out that new showing.
    Showing s = std::move(*showing_);
    showing_.reset();
    if (engine::GameObject* stage = s.stage.get()) scene().Destroy(stage);
    s.onClosed();
}

void LocalAdsService::TakeInput() {
    // The close press must be read before the input is wiped below. Only a finger that lands on
    // the button in this frame counts, not one held since earlier, and touches are converted
    // because the button is in reference units.
    bool close = engine::Input::GetKeyDown(engine::Key::Escape);
    const engine::Rect button = CloseButtonRect();
    for (const engine::Touch& t : engine::Input::touches())
        if (t.phase == engine::TouchPhase::Began && button.Contains(engine::Screen::ScreenToReference(t.position)))
            close = true;
    closePressed_ = closePressed_ || close;
    // As if the game had lost focus for this frame: every finger is cancelled (and forgotten),
    // every key and button let go, and this frame's presses cleared.
    engine::Input::ReleaseAll();
    engine::Input::BeginFrame();
}

void LocalAdsService::Update() {
    // Due work first, in the order it was asked for; what it schedules waits for a later frame.
    const double now = Now();
    // Due entries are moved out before any runs, because actions call Later and would otherwise
    // grow pending_ during the loop. They run in the order queued, not by due time: after a long
    // frame, a 1.5 second load queued ahead of a zero-delay notification still runs first.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) p.action();

    if (!showing_) return;
    showing_->countdown -= scene().time().unscaledDeltaTime;
    // The countdown keeps falling below zero, so the earned flag is what stops the reward being
    // raised again on every later frame.
    if (showing_->ads->rewarded() && showing_->countdown <= 0 && !showing_->earned) {
        showing_->earned = true;
        showing_->ads->onEarned.Invoke();
    }
    // Comes after the reward check, so a tap in the very frame the countdown ends still earns it.
    if (closePressed_) PressClose();
    // Cleared even when the close was refused: a tap two seconds into a three second interstitial
    // is forgotten, not saved up.
    closePressed_ = false;
}

void LocalAdsService::OnGUI() {
    for (const Strip& s : strips_) {
        engine::Draw2D::FillRect(s.rect, s.background);
        engine::Draw2D::Text(s.text, {s.rect.x + s.rect.width * 0.5f, s.rect.y + 18}, 34, engine::Color::White(),
                             engine::TextAlign::Center);
    }
}

void LocalAdsService::OnDestroy() {
    scene().RemoveSystem(inputShield_.get());
    // A showing cut off here raises no closed notification, and the queued actions are dropped
    // because they refer to this service and its members.
    if (showing_)
        if (engine::GameObject* stage = showing_->stage.get()) scene().Destroy(stage);
    showing_.reset();
    pending_.clear();
}

} // namespace game
