#pragma once
// The in-match sticks: a panel with one on-screen joystick per half of the screen, fed by
// fingers and the mouse, the keyboard and gamepads, and drawn as two translucent pads. Stands in
// for the in-match screen until it exists.
namespace engine {
class Scene;
class Transform;
}

namespace game {
class GenericPanel;
}

namespace content {

// Builds the panel (hidden) under `parent` and returns it.
game::GenericPanel* AddMatchSticksPanel(engine::Scene& scene, engine::Transform* parent);

} // namespace content
