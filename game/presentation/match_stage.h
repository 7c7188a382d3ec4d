#pragma once
// What the weapons' and fighters' effects ask of the match they play in: whether the main menu is
// up (its backdrop fight stays quiet) and which camera rig films the fight. The game manager
// offers it through Provided<MatchStage> while it lives; scenes without one (tests, tools) have
// none, and callers fall back to the scene's own rig.
#include "game/base/provided.h"

namespace game {

class CameraController;

class MatchStage {
public:
    virtual bool inMainMenu() const = 0;
    // The rig of the match, or none.
    virtual CameraController* matchCamera() const = 0;

protected:
    ~MatchStage() = default;
};

}  // namespace game
