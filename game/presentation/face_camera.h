#pragma once
// Turns its object like the camera in use (the rig's front camera, or the side camera during slow
// motion), late in every frame, so a text label reads straight on in either view. Without a rig or
// an active camera it leaves the object as it is.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace game {

class FaceCamera : public engine::Component {
public:
    engine::Handle<engine::Camera> cam;  // taken from the camera rig every late step
    void LateUpdate() override;
};

} // namespace game
