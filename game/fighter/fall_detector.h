#pragma once
// The trigger volume under a map: a body part that enters it makes its fighter fall into the
// abyss. Every body part that falls through reports; only the first has an effect. A body part not
// yet bound to a fighter (the first frame of a fighter's life) does nothing.
#include "engine/core/component.h"

namespace game {

class FallDetector : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
