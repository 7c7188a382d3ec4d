/*
 * Fills a match's panels from GameManager and AdsManager: each Show sets labels or visibility from
 * the managers' current state, and events refresh them afterwards. The in-match, end and shop
 * panels subscribe in Start and unsubscribe in OnDisable, with subscribed_ recording whether there
 * is anything to undo. Coin pop-ups share one path that sets the text, fires an animation trigger
 * and schedules the hide. Handles and manager instances are tested before use, so an unassigned
 * label or an absent manager skips that step.
 */
#include "game/ui/match_screens.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/base/utils.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/ui/menu_panels.h"

namespace game {

namespace {
// A handle with no object behind it is skipped, so callers may pass optional labels unchecked.
void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}
// False without a game manager, so the survival-only objects stay hidden then.
bool IsSurvival() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->gameMode == GameMode::SURVIVAL;
}
// A missing ads manager counts as no ad loaded, so no offer is made that could not be kept.
bool RewardedAdLoaded() {
    const AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsRewardedAdsLoaded();
}
} // namespace

// ---- In-match screen ----

void PlayingGamePanel::Start() {
    if (engine::Button* b = pauseButton.get()) b->onClick += [this] { Pause(); };
    if (GameManager* gm = GameManager::Instance()) {
        gm->onGameDataChanged.Add(this, &PlayingGamePanel::UpdateScore);
        // Set only once the handler is really added, so OnDisable never removes one that was not.
        subscribed_ = true;
    }
}

void PlayingGamePanel::OnDisable() {
    if (!subscribed_) return;
    if (GameManager* gm = GameManager::Instance()) gm->onGameDataChanged.Remove(this, &PlayingGamePanel::UpdateScore);
    subscribed_ = false;
}

// Stops game time by setting the scale to 0. PausePanel::Resume sets it back to 1.
void PlayingGamePanel::Pause() {
    if (GameManager* gm = GameManager::Instance()) gm->ShowPausePanel();
    engine::Time::SetTimeScale(0);
}

void PlayingGamePanel::Show(std::function<void()> onCompleted) {
    // The box is switched before the base class shows the panel, so the screen does not open with
    // the previous mode's box. A label without a parent is left alone.
    if (engine::Text* t = survivalScoreText.get())
        if (engine::Transform* box = t->transform().parent()) box->gameObject().SetActive(IsSurvival());
    GenericPanel::Show(std::move(onCompleted));
}

void PlayingGamePanel::UpdateScore() {
    if (const GameManager* gm = GameManager::Instance())
        SetText(survivalScoreText, std::to_string(gm->survivalScore()));
}

void PlayingGamePanel::HideAllJoysticks() {
    if (engine::Joystick* j = leftJoystick_.get()) j->Hide();
    if (engine::Joystick* j = rightJoystick_.get()) j->Hide();
}

// ---- Result banner ----

void MatchResultPanel::Show(std::function<void()> onCompleted) {
    // The words are fetched before the banner is shown, so it does not open with the last match's
    // result.
    if (const GameManager* gm = GameManager::Instance()) SetText(resultText, gm->MatchResultText());
    GenericPanel::Show(std::move(onCompleted));
}

// ---- End of match ----

void EndGamePanel::Start() {
    if (engine::Button* b = replayGameButton.get()) b->onClick += [] {
        if (GameManager* gm = GameManager::Instance()) gm->ReplayGame();
        PlayClick();
    };
    if (engine::Button* b = homeGameButton.get()) b->onClick += [] {
        if (GameManager* gm = GameManager::Instance()) gm->ShowMainMenu();
        PlayClick();
    };
    if (engine::Button* b = watchAdsButton.get()) b->onClick += [this] {
        // Hidden before the ad is requested, so one showing of the screen gives one request. The
        // next Show brings the button back if an ad is loaded by then.
        if (engine::Button* w = watchAdsButton.get()) w->gameObject().SetActive(false);
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedAds(AdsManager::RewardedAdsType::END_GAME);
    };
    // Both objects start hidden. Show switches them by the mode and the ad state it finds at that
    // moment.
    if (engine::GameObject* g = survivalScoreGO.get()) g->SetActive(false);
    if (engine::Button* w = watchAdsButton.get()) w->gameObject().SetActive(false);
    if (GameManager* gm = GameManager::Instance()) {
        // Both events lead to the same full redraw, so it does not matter which of them arrives
        // first.
        gm->onRewardAmountChanged.Add(this, &EndGamePanel::UpdateUI);
        gm->onGameDataChanged.Add(this, &EndGamePanel::UpdateUI);
        subscribed_ = true;
    }
}

void EndGamePanel::OnDisable() {
    if (!subscribed_) return;
    if (GameManager* gm = GameManager::Instance()) {
        gm->onRewardAmountChanged.Remove(this, &EndGamePanel::UpdateUI);
        gm->onGameDataChanged.Remove(this, &EndGamePanel::UpdateUI);
    }
    subscribed_ = false;
}

// The mode and the ad state are read again at each showing, since both can change between matches.
// UpdateUI is called directly so that the labels do not wait for the next event.
void EndGamePanel::Show(std::function<void()> onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    if (engine::GameObject* g = survivalScoreGO.get()) g->SetActive(IsSurvival());
    if (engine::Button* w = watchAdsButton.get()) w->gameObject().SetActive(RewardedAdLoaded());
    UpdateUI();
}

// Redraws all four labels from the game manager, and leaves them as they are when there is none. A
// payout of 50 reads "+50", and a match with no payout yet reads "+0".
void EndGamePanel::UpdateUI() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // What the match end paid, as the coin pop-up shows it; nothing was paid before the end screen.
    SetText(endGameRewardAmounText, "+" + std::to_string(gm->endGameRewardPaid().value_or(0)));
    SetText(adsRewardAmounText, "+" + std::to_string(gm->watchAdsEndGameRewardAmount));
    SetText(scoreText, std::to_string(gm->survivalScore()));
    // Without game data the best score keeps its earlier text.
    if (const GameData* data = gm->gameData()) SetText(bestScoreText, std::to_string(data->bestSurvivalScore));
}

// ---- Coin pop-ups ----

void CoinRewardPanel::Awake() {
    GenericPanel::Awake();
    // Replaces whatever was assigned to the handle with the animator on this object. It may be
    // null, in which case Popup skips the trigger.
    animator = gameObject().GetComponent<engine::Animator>();
}

// Common path of the three pop-ups. The label is filled before the trigger fires, so the animation
// does not start on the previous amount. A null sound makes the pop-up silent.
void CoinRewardPanel::Popup(const engine::Handle<engine::Text>& label, const std::string& text, const char* trigger,
                            const char* sound) {
    SetText(label, text);
    if (engine::Animator* a = animator.get()) a->SetTrigger(trigger);
    Show(nullptr);
    if (sound)
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(sound);
    // Every pop-up schedules its own hide; an earlier one's hide also ends a later pop-up.
    Utils::DelayedCall(this, kPopupSeconds, [this] { Hide(nullptr); });
}

void CoinRewardPanel::ShowCoinRewardPopup(int amount) {
    Popup(coinRewardAmountText, "+" + std::to_string(amount), "ShowCoinPopup", "CoinCollect");
}

void CoinRewardPanel::ShowGemRewardPopup(int amount) {
    Popup(gemAmountText, "+" + std::to_string(amount), "ShowGemPopup", "CoinCollect");
}

// Expects a positive amount, because the minus sign is added here: 30 reads "-30". Unlike the two
// gains, spending plays no sound.
void CoinRewardPanel::ShowConsumedCoinPopup(int amount) {
    Popup(coinConsumedAmountText, "-" + std::to_string(amount), "ShowCoinConsumePopup", nullptr);
}

// ---- Survival score board ----

void SurvivalScorePanel::Start() {
    if (GameManager* gm = GameManager::Instance()) gm->onGameDataChanged.Add(this, &SurvivalScorePanel::UpdateUI);
}

// Follows the other panel by comparing states on each update instead of listening for an event.
// Without shownWith or a game manager the board is left as it is, so it can also be shown by hand.
void SurvivalScorePanel::Update() {
    const GenericPanel* with = shownWith.get();
    const GameManager* gm = GameManager::Instance();
    if (!with || !gm) return;
    const bool wanted = with->isShown() && gm->gameMode == GameMode::SURVIVAL;
    // Acts only when the wanted and actual states differ, so Show and Hide are not repeated on
    // each update.
    if (wanted && !isShown()) Show();
    else if (!wanted && isShown()) Hide();
}

void SurvivalScorePanel::Show(std::function<void()> onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    UpdateUI();
}

void SurvivalScorePanel::UpdateUI() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return;
    SetText(currentScore, std::to_string(gm->survivalScore()));
    // The best score keeps its earlier text when there is no game data.
    if (const GameData* data = gm->gameData()) SetText(bestScore, std::to_string(data->bestSurvivalScore));
}

// ---- Shop ----

void ShopPanel::Start() {
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->RewardAds_LoadedEvent.Add(this, &ShopPanel::OnRewardAdLoadedEvent);
        ads->RewardAds_LoadFailedEvent.Add(this, &ShopPanel::OnRewardAdLoadFailedEvent);
        subscribed_ = true;
    }
    if (engine::Button* b = watchAdsButton.get()) b->onClick += [] {
        // IN_SHOP tells the ads manager which offer was taken; the end screen's button passes
        // END_GAME instead.
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedAds(AdsManager::RewardedAdsType::IN_SHOP);
    };
}

void ShopPanel::OnDisable() {
    if (!subscribed_) return;
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->RewardAds_LoadedEvent.Remove(this, &ShopPanel::OnRewardAdLoadedEvent);
        ads->RewardAds_LoadFailedEvent.Remove(this, &ShopPanel::OnRewardAdLoadFailedEvent);
    }
    subscribed_ = false;
}

// Takes the ad state as it is on opening. While the panel is subscribed, the two load events keep
// the offer up to date.
void ShopPanel::Show(std::function<void()> onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    ShowOffer(RewardedAdLoaded());
    if (const GameManager* gm = GameManager::Instance())
        SetText(rewardAmount_watchAds, std::to_string(gm->watchAdsInShopRewardAmount));
}

// Asks the ads manager again instead of taking the event as proof, so the offer follows the same
// test as in Show.
void ShopPanel::OnRewardAdLoadedEvent() { ShowOffer(RewardedAdLoaded()); }

void ShopPanel::OnRewardAdLoadFailedEvent() { ShowOffer(false); }

// The two objects get opposite states, so the offer and the "no video" notice are not shown
// together.
void ShopPanel::ShowOffer(bool loaded) {
    if (engine::GameObject* g = watchAdsGO.get()) g->SetActive(loaded);
    if (engine::GameObject* g = noVideoGO.get()) g->SetActive(!loaded);
}

} // namespace game
