#pragma once
// Turns one on-screen joystick into the fighter's requests. Pushing the stick runs in that
// direction (and aims the weapon arm), pushing it up past 0.9 also jumps, a centred stick stands,
// and lifting the finger while the stick is pushed out past 0.3 fires the weapon's special attack.
// An AI-driven fighter also carries one; it stays silent and hides the stick it is handed.
//
// The stick is read once per frame, in Update, as a StickInput (the direction rounded, whether it
// is held); the requests come from that record and the one before it, so the same records give
// the same requests however they arrive: from the stick, or from an input source (a replay). A
// let-go seen between two reads counts even when the stick was taken again at once (a key that
// stands for lifting the finger while the keys still push).
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/replay/match_input.h"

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
    engine::Joystick* joystick() const { return joystick_.get(); }

    // Once per fighter (a second call is ignored). `joystick` may be none (zombies). A human
    // fighter's stick is recentred, listened to and shown; an AI fighter's stick is hidden.
    void SetUp(engine::Joystick* joystick, bool isAI);

    // The fighter's seat (0: player 1) and where its frames come from and go to. With a source
    // the stick is not read; a sink hears every frame acted on. Either may be none; neither is
    // owned and each must outlive the fighter or be cleared first.
    void SetInputSource(IMatchInputSource* source, int seat);
    void SetInputSink(IMatchInputSink* sink, int seat);
    // The stick read now as the record a frame acts on (a let-go since the last read included);
    // a centred record without a stick. For a fighter fed from a source, whose stick Update does
    // not read: an online match samples the local player's stick here and sends it.
    StickInput SampleStick() { return joystick_ ? ReadStick() : StickInput{}; }
    // Frames read since set-up (the index of the next one).
    std::uint32_t inputFrame() const { return frame_; }

    void Update() override;
    void OnDestroy() override;

private:
    void HandleJoystickPointerUp();
    StickInput ReadStick();
    void Act(StickInput input);

    engine::Handle<engine::Joystick> joystick_;
    bool m_IsInitialized = false;
    bool listening_ = false;
    bool letGoSinceRead_ = false;
    engine::Vec2 letGoDirection_{0, 0};
    StickInput last_;
    std::uint32_t frame_ = 0;
    IMatchInputSource* source_ = nullptr;
    IMatchInputSink* sink_ = nullptr;
    int seat_ = 0;
};

} // namespace game
