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
    if (m_IsInitialized) return;
    joystick_ = joystick;
    if (isAI) {
        enableJoystickControl = false;
        if (joystick) joystick->Hide();
    } else if (joystick) {
        joystick->ResetJoystick();
        joystick->onPointerUp.Add(this, &InputController::HandleJoystickPointerUp);
        listening_ = true;
        joystick->Show();
        enableJoystickControl = true;
    }
    m_IsInitialized = true;
}

void InputController::SetInputSource(IMatchInputSource* source, int seat) {
    source_ = source;
    seat_ = seat;
}

void InputController::SetInputSink(IMatchInputSink* sink, int seat) {
    sink_ = sink;
    seat_ = seat;
}

void InputController::Update() {
    // Paused (the time scale at 0): no frame of the match; a let-go waits for the next read.
    if (!enableJoystickControl || engine::Time::timeScale() == 0) return;
    StickInput input;
    if (source_) {
        input = source_->InputAt(seat_, frame_).value_or(StickInput{});
    } else {
        if (!joystick_) return;
        input = ReadStick();
    }
    if (sink_) sink_->Record(seat_, frame_, input);
    ++frame_;
    Act(input);
}

StickInput InputController::ReadStick() {
    const engine::Joystick* stick = joystick_.get();
    // A let-go since the last read reads as a frame with the stick free at the direction it was
    // let go at, even when it was taken again in the same frame; the press shows in the next read.
    const bool letGo = letGoSinceRead_;
    letGoSinceRead_ = false;
    if (letGo) return QuantizeStick(letGoDirection_, false);
    return stick->isHeld() ? QuantizeStick(stick->Direction(), true) : StickInput{};
}

// A held record's direction is the stick's; a free stick points nowhere, and a free record's
// direction is where the stick was let go (the frame it was let go in; zero otherwise).
void InputController::Act(StickInput input) {
    const engine::Vec2 direction = input.held ? StickDirection(input) : engine::Vec2(0, 0);
    if (input.held && !last_.held) requestRun.Invoke(direction);  // taken: run from the touch point at once
    if (!input.held && last_.held) {
        if (glm::length(StickDirection(input)) > kSpecialAttackThreshold) requestSpecialAttack.Invoke();
        else requestStand.Invoke();
    }
    last_ = input;
    if (glm::length(direction) != 0.0f)
        requestRun.Invoke(direction);
    else
        requestStand.Invoke();
    if (direction.y > kJumpThreshold) requestJump.Invoke();
}

// Raised before the stick recentres: it still points where it was let go.
void InputController::HandleJoystickPointerUp() {
    const engine::Joystick* stick = joystick_.get();
    if (!enableJoystickControl || !m_IsInitialized || !stick) return;
    letGoSinceRead_ = true;
    letGoDirection_ = stick->Direction();
}

void InputController::OnDestroy() {
    // The sticks belong to the in-match screen and outlive the fighters.
    if (engine::Joystick* stick = joystick_.get(); stick && listening_)
        stick->onPointerUp.Remove(this, &InputController::HandleJoystickPointerUp);
    listening_ = false;
}

} // namespace game
