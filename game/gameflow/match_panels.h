#pragma once
// What the game manager asks of two of the panels it routes, beyond showing and hiding them. The
// in-match screen and the coin-reward panel implement these beside GenericPanel; the game manager
// finds them on the panel it holds, and skips the call when the panel does not offer it.
#include "game/progress/currency_popups.h"

namespace engine {
class Joystick;
}

namespace game {

// The in-match screen's two on-screen sticks, one per half of the screen.
class IMatchSticks {
public:
    virtual ~IMatchSticks() = default;
    virtual engine::Joystick* leftJoystick() const = 0;
    virtual engine::Joystick* rightJoystick() const = 0;
    // Hides both sticks; each human fighter's set-up shows its own again.
    virtual void HideAllJoysticks() = 0;
};

}  // namespace game
