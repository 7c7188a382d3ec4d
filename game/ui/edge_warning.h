#pragma once
// A warning at the side of the screen while a fighter of the match comes near that end of the
// ground, beyond which lies the abyss: a walk over the edge is then a choice, not a surprise.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Widget;
}

namespace game {

class EdgeWarning : public engine::Component {
public:
    // Shown while a fighter is within `warningDistance` of the ground's left / right end; their
    // opacity grows as the fighter nears the end (either may be none).
    engine::Handle<engine::Widget> leftMarker, rightMarker;
    float warningDistance = 6.0f; // metres from the end of the ground along x

    // 0 (far) .. 1 (at the end or past it): how near the nearest fighter is to each end.
    float leftNearness() const { return left_; }
    float rightNearness() const { return right_; }

    void Update() override;

private:
    float left_ = 0, right_ = 0;
};

} // namespace game
