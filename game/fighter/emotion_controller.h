#pragma once
// The fighter's eyes: open, blinking shut for a little over 0.2 s every 2 to 7 s (the first blink
// 5 s after start), and dead eyes from the moment of defeat, after which they no longer change.
// Without a closed-eyes model the eyes never blink.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

class IDamageable;
class Player;

class EmotionController : public engine::Component {
public:
    engine::Handle<engine::GameObject> openedEye;
    engine::Handle<engine::GameObject> closedEye;  // optional
    engine::Handle<engine::GameObject> diedEye;

    float eyeBlinkPeriod = 5;  // seconds the eyes stay open before the next blink
    float blinkTimer = 0;      // seconds the eyes have been open
    bool eyeClosed = false;
    float eyeCloseTimer = 0;   // seconds the eyes have been closed
    bool playDied = false;     // set at defeat; stops the blinking

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Player_Defeated(IDamageable& defeated);
    void Subscribe();
    void Unsubscribe();

    engine::Handle<Player> player;
    bool subscribed_ = false;
};

} // namespace game
