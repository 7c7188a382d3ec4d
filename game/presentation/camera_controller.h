#pragma once
// The rig of the two game cameras, on the parent of both.
//
// The front camera is the normal view: late in every frame it follows the centre of its targets
// (the fighters' hips) with a critically damped smoothing, keeps its height within minY..maxY and
// widens or narrows its field of view with the targets' spread. The side camera is the dramatic
// view of slow motion: it jumps along with the same centre, without smoothing or zoom.
//
// Slow motion halves the time scale and the physics step for a while of scaled time and shows the
// side camera; a shake jitters the front camera around where it stood when the shake began. Both
// end when the cameras are reset to their creation poses.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class GameObject;
class Scene;
class Transform;
}

namespace game {

class CameraController : public engine::Component {
public:
    engine::Handle<engine::Camera> frontCam;  // authored
    engine::Handle<engine::Camera> sideCam;   // authored
    // The camera currently enabled (front, or side during slow motion); none before the start step.
    engine::Camera* activedCamera() const { return activedCamera_.get(); }

    float slowMotionTimeScale = 0.5f;
    // What the cameras frame, in order; an entry is live while its object exists.
    std::vector<engine::Handle<engine::GameObject>> targets;
    bool enableControl = true;  // the cameras follow their targets

    engine::Vec2 offsetFrontCam{0, 0};  // front camera from the centre (x, y)
    float smoothTime = 0.5f;            // s: the front camera's smoothing time
    float minZoom = 120;                // degrees: field of view when the targets are far apart
    float maxZoom = 20;                 // degrees: field of view when the targets coincide
    float onePlayerZoom = 80;           // degrees: field of view with a single target
    float zoomLimiter = 50;             // spread (world units) at which the widest view is reached
    float zoomSpeed = 10;               // 1/s: share of the field-of-view gap closed per second
    float minY = -2, maxY = 8;          // limits of the front camera's height

    float shakeDuration = 0.2f;   // s: length of a shake
    float mShakeDuration = 0.2f;  // s: time left of the running shake
    float shakeAmount = 1;        // radius of the shake offsets
    float decreaseFactor = 1;     // speed at which a shake runs out
    engine::Vec3 originalFrontCamPosition{0};  // front camera's local position when the shake began

    engine::Vec2 offsetSideCam{0, 0};  // side camera from the centre (x, y)
    engine::Vec3 velocity{0};          // the front camera's smoothing state

    float startFixedTimeScale = 0.01f;  // s: physics step at creation, restored after slow motion
    bool isSlowMotion = false;
    bool isShakingFrontCam = false;
    engine::Handle<engine::GameObject> notNullTarget;  // the last live target of the last count

    engine::Vec3 startFrontCameraPos{0};
    float startFieldOfView_FrontCamera = 60;
    engine::Vec3 startSideCameraPos{0};
    float startFieldOfView_SideCamera = 60;

    // Frames the given objects in this order and switches following on.
    void SetTargets(const std::vector<engine::Transform*>& newTargets);
    // Removes the first occurrence.
    void RemoveTarget(engine::Transform* removeTransform);
    // The number of live targets; `lastLive` (when given) receives the last live one or none.
    int CountTargets(engine::Transform** lastLive = nullptr);
    void StartControl() { enableControl = true; }
    void StopControl() { enableControl = false; }

    // Both cameras back to their creation positions and fields of view; a running shake or slow
    // motion ends first (the time scale and physics step are restored).
    void ResetCamerasToDefault();
    // Jitters the front camera for shakeDuration ÷ decreaseFactor seconds; ignored while one runs.
    void ShakeFrontCamrea();
    // Time scale slowMotionTimeScale and a physics step scaled alike for `duration` seconds of
    // scaled time, on the side camera. Ignored while slow motion or a shake runs.
    void SlowMotion(float duration);

    // Centre and spread of the live targets as the cameras frame them.
    engine::Vec3 centerPoint();
    float GetGreatestDistance();

    // The first enabled rig of `scene` (none when there is none), for the scene utilities.
    static CameraController* Of(const engine::Scene& scene);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void ActiveCamera(const char* name);
    void StopSlowMotion();
    void EndShake();
    void ControlFrontCamera();
    void ControlSideCamera();
    // The box around every live target, starting from the first live one; false when none is live.
    bool TargetBounds(engine::Vec3& min, engine::Vec3& max);

    engine::Handle<engine::Camera> activedCamera_;
    unsigned slowMotionRun_ = 0;  // tells a stale end-of-slow-motion call from the current one
};

} // namespace game
