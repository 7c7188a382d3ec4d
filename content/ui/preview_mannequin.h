#pragma once
// The customization screen's stage: three static mannequins (player 1, player 2 or the computer,
// the survival zombie) standing in front of the camera, each with a name above it.
#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
}

namespace game {
class PreviewPlayer;
}

namespace content {

struct PreviewStage {
    engine::GameObject* container = nullptr;
    game::PreviewPlayer* player1 = nullptr;
    game::PreviewPlayer* player2 = nullptr;
    game::PreviewPlayer* zombie = nullptr;
};

// Builds the stage under `camera` (hidden until the customization screen shows it).
PreviewStage AddPreviewStage(engine::Scene& scene, engine::Transform& camera);
void RegisterPreviewTemplates();
// The icon of the bare head (the entry for no hair style).
const engine::TexturePtr& BareHeadIcon();

} // namespace content
