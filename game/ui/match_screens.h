#pragma once
// The screens of a match and its rewards: the in-match screen (the sticks, the pause button, the
// survival score), the banner naming the winner after the knock-out, the end-of-match screen, the
// coin and gem pop-ups, the survival score board and the shop's offer of a rewarded advertisement.
#include "engine/core/object.h"
#include "game/gameflow/match_panels.h"
#include "game/gameflow/panel.h"

namespace engine {
class Animator;
class Button;
class Text;
}

namespace game {

class PlayingGamePanel : public GenericPanel, public IMatchSticks {
public:
    engine::Handle<engine::Joystick> leftJoystick_, rightJoystick_;
    engine::Handle<engine::Button> pauseButton;
    engine::Handle<engine::Text> survivalScoreText; // its parent is the score box
    engine::Handle<engine::GameObject> fpsCounter;  // authored reference; not switched here

    engine::Joystick* leftJoystick() const override { return leftJoystick_.get(); }
    engine::Joystick* rightJoystick() const override { return rightJoystick_.get(); }
    void HideAllJoysticks() override;

    // The score box shows in survival only.
    void Show(std::function<void()> onCompleted = nullptr) override;
    void UpdateScore();
    // The pause button: the pause panel over the match, time scale 0.
    void Pause();

protected:
    void Start() override;
    void OnDisable() override;

private:
    bool subscribed_ = false;
};

// The banner between the knock-out and the end screen; it reads its words from the game manager.
class MatchResultPanel : public GenericPanel {
public:
    engine::Handle<engine::Text> resultText;

    void Show(std::function<void()> onCompleted = nullptr) override;
};

class EndGamePanel : public GenericPanel {
public:
    engine::Handle<engine::Button> replayGameButton, homeGameButton;
    engine::Handle<engine::Text> endGameRewardAmounText; // "+" and the coins the match end paid
    engine::Handle<engine::Button> watchAdsButton;
    engine::Handle<engine::Text> adsRewardAmounText;
    engine::Handle<engine::GameObject> survivalScoreGO;
    engine::Handle<engine::Text> scoreText, bestScoreText;

    void Show(std::function<void()> onCompleted = nullptr) override;
    void UpdateUI();

protected:
    void Start() override;
    void OnDisable() override;

private:
    bool subscribed_ = false;
};

class CoinRewardPanel : public GenericPanel, public ICurrencyPopups {
public:
    static constexpr float kPopupSeconds = 3.0f; // game time each pop-up stays

    engine::Handle<engine::Animator> animator; // on the panel's own object, found on creation
    engine::Handle<engine::Text> coinRewardAmountText, coinConsumedAmountText, gemAmountText;

    void ShowCoinRewardPopup(int amount);
    void ShowGemRewardPopup(int amount);
    void ShowConsumedCoinPopup(int amount);

    void ShowCoinPopup(int amount) override { ShowCoinRewardPopup(amount); }
    void ShowGemPopup(int amount) override { ShowGemRewardPopup(amount); }
    void ShowSpentCoinPopup(int amount) override { ShowConsumedCoinPopup(amount); }

protected:
    void Awake() override;

private:
    void Popup(const engine::Handle<engine::Text>& label, const std::string& text, const char* trigger,
               const char* sound);
};

class SurvivalScorePanel : public GenericPanel {
public:
    engine::Handle<engine::Text> currentScore, bestScore;
    // When set, the board shows exactly while this panel (the end-of-match screen) does after a
    // survival match, and stays hidden otherwise.
    engine::Handle<GenericPanel> shownWith;
    void UpdateUI();
    void Show(std::function<void()> onCompleted = nullptr) override;

protected:
    void Start() override;
    void Update() override;
};

class ShopPanel : public GenericPanel {
public:
    engine::Handle<engine::GameObject> watchAdsGO;
    engine::Handle<engine::Button> watchAdsButton;
    engine::Handle<engine::Text> rewardAmount_watchAds;
    // What the shop says while no video is loaded; shown exactly while the offer is not (optional).
    engine::Handle<engine::GameObject> noVideoGO;

    void Show(std::function<void()> onCompleted = nullptr) override;
    void OnRewardAdLoadedEvent();
    void OnRewardAdLoadFailedEvent();

protected:
    void Start() override;
    void OnDisable() override;

private:
    void ShowOffer(bool loaded);
    bool subscribed_ = false;
};

} // namespace game
