#pragma once
// What the fighter takes from a computer driver: a switch and the same requests the joystick's
// input controller raises (run with a direction, stand, jump, special attack). The movement
// controller and the weapon listen here, so they cannot tell who is driving; the AI controller
// (game/ai) is the one driver the game has.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace game {

class FighterAI : public engine::Component {
public:
    // The driver runs. Set by SetUp, cleared at defeat and at the end of a match.
    bool enableControl = false;

    engine::Event<engine::Vec2> requestRun;  // x: running (±0.8), y: weapon-arm axis
    engine::Event<> requestJump;
    engine::Event<> requestSpecialAttack;
    engine::Event<> requestStand;

    // Called by the fighter's set-up: control on for a computer fighter.
    virtual void SetUp(bool isAI) = 0;
};

}  // namespace game
