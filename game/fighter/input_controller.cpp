#include "game/fighter/input_controller.h"

#include <glm/geometric.hpp>

#include "engine/core/time.h"
#include "engine/ui/joystick.h"

namespace game {
namespace {
// Pushed up beyond this, the stick also jumps.
constexpr float kJumpThreshold = 0.9f;
// Let go while pushed out beyond this, the stick fires the special attack.
constexpr float kSpecialAttackThreshold = 0.3f;
} // namespace

void InputController::SetUp(engine::Joystick* joystick, bool isAI) {
    if (isInitialized_) return;
    m_Joystick = joystick;
    if (isAI) {
        enableJoystickControl = false;
        if (joystick) joystick->Hide();
    } else if (joystick) {
        joystick->ResetJoystick();
        joystick->onPointerUp.Add(this, &InputController::HandleJoystickPointerUp);
        m_Listening = true;
        joystick->Show();
        enableJoystickControl = true;
    }
    isInitialized_ = true;
}

void InputController::SetInputSource(IMatchInputSource* source, int seat) {
    source_ = source;
    m_Seat = seat;
}

void InputController::SetInputSink(IMatchInputSink* sink, int seat) {
    m_Sink = sink;
    m_Seat = seat;
}

void InputController::Update() {
    // Paused (the time scale at 0): no frame of the match; a let-go waits for the next read.
    if (!enableJoystickControl || engine::Time::timeScale() == 0) return;
    StickInput input;
    if (source_) {
        input = source_->InputAt(m_Seat, frame_).value_or(StickInput{});
    } else {
        if (!m_Joystick) return;
        input = ReadStick();
    }
    if (m_Sink) m_Sink->Record(m_Seat, frame_, input);
    ++frame_;
    Act(input);
}

StickInput InputController::ReadStick() {
    const engine::Joystick* stick = m_Joystick.get();
    // A let-go since the last read reads as a frame with the stick free at the direction it was
    // let go at, even when it was taken again in the same frame; the press shows in the next read.
    const bool letGo = m_LetGoSinceRead;
    m_LetGoSinceRead = false;
    if (letGo) return QuantizeStick(m_LetGoDirection, false);
    return stick->isHeld() ? QuantizeStick(stick->Direction(), true) : StickInput{};
}

// A held record's direction is the stick's; a free stick points nowhere, and a free record's
// direction is where the stick was let go (the frame it was let go in; zero otherwise).
void InputController::Act(StickInput input) {
    const engine::Vec2 direction = input.held ? StickDirection(input) : engine::Vec2(0, 0);
    if (input.held && !m_Last.held) requestRun.Invoke(direction); // taken: run from the touch point at once
    if (!input.held && m_Last.held) {
        if (glm::length(StickDirection(input)) > kSpecialAttackThreshold) requestSpecialAttack.Invoke();
        else requestStand.Invoke();
    }
    m_Last = input;
    if (glm::length(direction) != 0.0f)
        requestRun.Invoke(direction);
    else
        requestStand.Invoke();
    if (direction.y > kJumpThreshold) requestJump.Invoke();
}

// Raised before the stick recentres: it still points where it was let go.
void InputController::HandleJoystickPointerUp() {
    const engine::Joystick* stick = m_Joystick.get();
    if (!enableJoystickControl || !isInitialized_ || !stick) return;
    m_LetGoSinceRead = true;
    m_LetGoDirection = stick->Direction();
}

void InputController::OnDestroy() {
    // The sticks belong to the in-match screen and outlive the fighters.
    if (engine::Joystick* stick = m_Joystick.get(); stick && m_Listening)
        stick->onPointerUp.Remove(this, &InputController::HandleJoystickPointerUp);
    m_Listening = false;
}

} // namespace game
