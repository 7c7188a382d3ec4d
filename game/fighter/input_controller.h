#pragma once
// Turns one on-screen joystick into the fighter's requests. Pushing the stick runs in that
// direction (and aims the weapon arm), pushing it up past 0.9 also jumps, a centred stick stands,
// and lifting the finger while the stick is pushed out past 0.3 fires the weapon's special attack.
// An AI-driven fighter also carries one; it stays silent and hides the stick it is handed.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Joystick;
}

namespace game {

class InputController : public engine::Component {
public:
    engine::Event<engine::Vec2> requestRun;  // run in this direction (the stick direction)
    engine::Event<> requestJump;
    engine::Event<> requestSpecialAttack;
    engine::Event<> requestStand;

    // Authored; nothing reads it.
    engine::Vec2 inputMovementDirection{0, 0};
    // Requests are raised. Set for a human fighter with a stick; cleared for AI fighters and at
    // defeat.
    bool enableJoystickControl = false;

    bool isInitialized() const { return m_IsInitialized; }
    engine::Joystick* joystick() const { return m_Joystick.get(); }

    // Once per fighter (a second call is ignored). `joystick` may be none (zombies). A human
    // fighter's stick is recentred, listened to and shown; an AI fighter's stick is hidden.
    void SetUp(engine::Joystick* joystick, bool isAI);

    void Update() override;
    void OnDestroy() override;

private:
    void HandleJoystickPointerDown();
    void HandleJoystickPointerUp();

    engine::Handle<engine::Joystick> m_Joystick;
    bool m_IsInitialized = false;
    bool m_Listening = false;
};

} // namespace game
