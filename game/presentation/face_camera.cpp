/*
 * Copies the active camera's orientation, looked up afresh each late step so that a camera switch
 * is picked up.
 */
#include "game/presentation/face_camera.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/presentation/camera_controller.h"

namespace game {

void FaceCamera::LateUpdate() {
    CameraController* rig = CameraController::Of(scene());
    engine::Camera* active = rig ? rig->activedCamera() : nullptr;
    if (!active) return;
    cam = active;
    const engine::Transform& view = active->transform();
    // Uses the camera's own axes, not the direction towards it.
    transform().SetRotation(engine::LookRotation(view.forward(), view.up()));
}

} // namespace game
