#pragma once
// Small components for decorations and marker geometry.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

// Spins its object about its own local axes by `direction` × `speed` degrees per second of scaled
// time (the default direction stands still).
class Rotator : public engine::Component {
public:
    float speed = 5;
    engine::Vec3 direction{0};
    void Update() override;
};

// Hides marker geometry in the game: on creation switches off every mesh renderer of its object
// and of its active descendants, once. Renderers activated later stay on.
class DisableAllMeshRenderer : public engine::Component {
public:
    void Awake() override;
};

} // namespace game
