#pragma once
// The game's screens: one canvas holding every panel, built under `parent` and handed to the game
// manager's routing, the preview mannequins in front of the camera, and the item-button
// templates the customization screen fills its lists with.
namespace engine {
class Canvas;
class Scene;
class Transform;
}

namespace game {
class GameManager;
}

namespace content {

inline constexpr const char* kWeaponItemButton = "UI.WeaponItemButton";
inline constexpr const char* kHairItemButton = "UI.HairItemButton";
inline constexpr const char* kSkinItemButton = "UI.SkinItemButton";

// Registers the item-button templates.
void RegisterUiTemplates();

// Builds the canvas and every panel under `parent`, the previews under `camera` (so they stand in
// front of it), and assigns the routed panels to `manager`.
engine::Canvas* AddGameUi(engine::Scene& scene, engine::Transform& parent, engine::Transform& camera,
                          game::GameManager& manager);

} // namespace content
