/*
 * Turns an object a little each frame, scaled by frame time so the rate is independent of frame
 * rate, and hides renderers once in Awake.
 */
#include "game/presentation/decorations.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void Rotator::Update() { transform().Rotate(direction * speed * engine::Time::deltaTime()); }

void DisableAllMeshRenderer::Awake() {
    for (engine::MeshRenderer* renderer : gameObject().GetComponentsInChildren<engine::MeshRenderer>())
        renderer->SetEnabled(false);
}

} // namespace game
