/*
 * Swaps the fighter's eye models by switching their game objects on and off. Start shows the open
 * pair, Update then alternates between two timers, one for open eyes and one for shut, and the
 * player's defeat event sets a flag that halts both.
 */
#include "game/fighter/emotion_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/fighter/player.h"

namespace game {
namespace {
// How long a blink keeps the eyes shut.
constexpr float kBlinkDuration = 0.2f;

void SetActive(const engine::Handle<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}
} // namespace

void EmotionController::Awake() {
    player = GetComponent<Player>();
    Subscribe();
}

void EmotionController::OnEnable() { Subscribe(); }
void EmotionController::OnDisable() { Unsubscribe(); }

void EmotionController::Subscribe() {
    Player* p = player.get();
    // Awake and OnEnable both come here, so the flag keeps the handler from being added twice.
    if (!p || subscribed_) return;
    p->onDefeated.Add(this, &EmotionController::Player_Defeated);
    subscribed_ = true;
}

void EmotionController::Unsubscribe() {
    if (Player* p = player.get(); p && subscribed_) p->onDefeated.Remove(this, &EmotionController::Player_Defeated);
    // Cleared even when the player is gone, so the flag never outlasts a disable.
    subscribed_ = false;
}

void EmotionController::Start() {
    eyeClosed = false;
    SetActive(openedEye, true);
    SetActive(closedEye, false);
    SetActive(diedEye, false);
}

void EmotionController::Player_Defeated(IDamageable&) {
    playDied = true;
    // A defeated fighter shows the dead-eyes model, and only that.
    SetActive(openedEye, false);
    SetActive(closedEye, false);
    SetActive(diedEye, true);
}

void EmotionController::Update() {
    // Without the defeat check, a blink under way would reopen the eyes beside the dead ones.
    if (playDied || !closedEye) return;
    const float dt = scene().time().deltaTime;
    if (eyeClosed) {
        eyeCloseTimer += dt;
        if (eyeCloseTimer > kBlinkDuration) {
            eyeClosed = false;
            eyeCloseTimer = 0;
            SetActive(openedEye, true);
            SetActive(closedEye, false);
            // Whole-second steps with 3 left out: 5 - 3 = 2 up to 5 + 2 = 7.
            eyeBlinkPeriod = 5.0f + static_cast<float>(engine::Random::Range(-3, 3));
        }
    } else {
        blinkTimer += dt;
        if (blinkTimer > eyeBlinkPeriod) {
            blinkTimer = 0;
            SetActive(openedEye, false);
            SetActive(closedEye, true);
            eyeClosed = true;
        }
    }
}

} // namespace game
