/*
 * Picks the camera that renders a scene from the list enabled cameras keep there, and converts
 * between world space and screen pixels. Projecting a point and casting a ray use the same view
 * and projection matrices, so they agree when given the same screen size. Nothing is cached:
 * moving the object or changing a field shows in the next call.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Camera* Camera::Active(Scene& scene) {
    Camera* best = nullptr;
    for (Camera* c : scene.Registered<Camera>())
        if (!c->destroyRequested() && !c->gameObject().destroyRequested() && (!best || c->depth > best->depth))
            best = c;
    return best;
}

void Camera::OnEnable() { scene().Registered<Camera>().push_back(this); }

void Camera::OnDisable() {
    auto& cameras = scene().Registered<Camera>();
    // Erasing keeps the others in order, which Active relies on to settle equal depths.
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Scale is left out, so a scaled object does not distort the view.
    const Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // Our cameras look along +z; GL's look along -z. Mirroring z keeps +x on the right of the
    // screen for a camera looking along +z, as the fight plane expects.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspective(fieldOfView * kDeg2Rad, aspect > 0 ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, int w, int h) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h > 0 ? h : 1)) * view;
    // In the camera's own plane w is 0, and the point lands at the screen centre instead of
    // dividing by zero. Behind the camera x and y come out mirrored, so check z first.
    const float iw = clip.w != 0 ? 1.0f / clip.w : 0.0f;
    const float nx = clip.x * iw, ny = clip.y * iw;
    return Vec3((nx * 0.5f + 0.5f) * static_cast<float>(w), (0.5f - ny * 0.5f) * static_cast<float>(h), -view.z);
}

float Camera::PixelsPerUnitAt(const Vec3& world, int screenHeight) const {
    const float distance = -(ViewMatrix() * Vec4(world, 1)).z;
    if (distance <= 0) return 0;
    // At 60 degrees and distance 10 the view is about 11.55 units high, so 1080 pixels give about
    // 93.5 per unit.
    const float viewHeight = 2.0f * distance * std::tan(glm::radians(fieldOfView) * 0.5f);
    return static_cast<float>(screenHeight) / viewHeight;
}

void Camera::ScreenPointToRay(const Vec2& screen, int w, int h, Vec3& origin, Vec3& direction) const {
    const Mat4 inv =
        glm::inverse(ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h > 0 ? h : 1)) * ViewMatrix());
    const float nx = screen.x / static_cast<float>(w) * 2.0f - 1.0f;
    const float ny = 1.0f - screen.y / static_cast<float>(h) * 2.0f;
    Vec4 n = inv * Vec4(nx, ny, -1, 1), f = inv * Vec4(nx, ny, 1, 1);
    origin = Vec3(n) / n.w;
    direction = Normalized(Vec3(f) / f.w - origin);
}

} // namespace engine
