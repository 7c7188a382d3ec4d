/*
 * SetUp binds one stick and, for a human fighter, hooks its pointer events. Update then polls the
 * stick and raises run, stand and jump requests, while the two handlers raise theirs at the press
 * and the release. enableJoystickControl gates all of them, and OnDestroy unhooks the handlers.
 */
#include "game/fighter/input_controller.h"

#include <glm/geometric.hpp>

#include "engine/ui/joystick.h"

namespace game {
namespace {
// Pushed up beyond this, the stick also jumps.
constexpr float kJumpThreshold = 0.9f;
// Let go while pushed out beyond this, the stick fires the special attack.
constexpr float kSpecialAttackThreshold = 0.3f;
} // namespace

void InputController::SetUp(engine::Joystick* joystick, bool isAI) {
    if (m_IsInitialized) return;
    m_Joystick = joystick;
    if (isAI) {
        enableJoystickControl = false;
        if (joystick) joystick->Hide();
    } else if (joystick) {
        joystick->ResetJoystick();
        joystick->onPointerDown.Add(this, &InputController::HandleJoystickPointerDown);
        joystick->onPointerUp.Add(this, &InputController::HandleJoystickPointerUp);
        m_Listening = true;
        joystick->Show();
        enableJoystickControl = true;
    }
    m_IsInitialized = true;
}

void InputController::Update() {
    engine::Joystick* stick = m_Joystick.get();
    if (!enableJoystickControl || !stick) return;
    const engine::Vec2 direction = stick->Direction();
    if (glm::length(direction) != 0.0f)
        requestRun.Invoke(direction);
    else
        requestStand.Invoke();
    // Checked apart from running: a stick held at (0, 0.95) requests both a run and a jump on
    // every update, so receivers must tolerate repeats.
    if (direction.y > kJumpThreshold) requestJump.Invoke();
}

void InputController::HandleJoystickPointerDown() {
    engine::Joystick* stick = m_Joystick.get();
    if (!enableJoystickControl || !m_IsInitialized || !stick) return;
    requestRun.Invoke(stick->Direction());
}

void InputController::HandleJoystickPointerUp() {
    engine::Joystick* stick = m_Joystick.get();
    if (!enableJoystickControl || !m_IsInitialized || !stick) return;
    // Needs the direction from before the stick recentres, or the length would be 0 and the
    // special attack could not fire. Released at (0.3, 0.4), length 0.5, it fires; at length 0.2
    // the fighter stands.
    if (glm::length(stick->Direction()) > kSpecialAttackThreshold)
        requestSpecialAttack.Invoke();
    else
        requestStand.Invoke();
}

void InputController::OnDestroy() {
    // The sticks belong to the in-match screen and outlive the fighters.
    if (engine::Joystick* stick = m_Joystick.get(); stick && m_Listening) {
        stick->onPointerDown.Remove(this, &InputController::HandleJoystickPointerDown);
        stick->onPointerUp.Remove(this, &InputController::HandleJoystickPointerUp);
    }
    m_Listening = false;
}

} // namespace game
