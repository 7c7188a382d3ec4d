#pragma once
// Cameras. A camera looks along its object's forward (+z) with +y up. Of the enabled cameras on
// active objects the one with the highest `depth` renders (on a tie, the one enabled first).
// Cameras register with their scene while enabled, so finding the active one costs nothing per
// object of the scene.
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Scene;

class Camera : public Component {
public:
    enum class Clear { Sky, SolidColor };

    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 500.0f;
    float depth = 0.0f;
    Clear clearFlags = Clear::Sky;
    Color backgroundColor{0.2f, 0.2f, 0.25f};

    // The camera that renders `scene` (nullptr when there is none).
    static Camera* Active(Scene& scene);

    // World to camera space in GL's convention (looking down -z).
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;

    // Screen pixels with the origin at the top left; z is the distance in front of the camera
    // (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const;
    // Screen pixels that one world unit at `world` (facing the camera) covers on a screen
    // `screenHeight` pixels tall; 0 behind the camera.
    float PixelsPerUnitAt(const Vec3& world, int screenHeight) const;
    // The world-space ray through a screen pixel (origin top left): origin on the near plane.
    void ScreenPointToRay(const Vec2& screen, int screenWidth, int screenHeight, Vec3& origin, Vec3& direction) const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
