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
//
// Authored options beyond that plain following (all off by default):
//  - keepTargetsInFrame: every live target, with the reach of a fighter around its hip (feet
//    below, head and health bar above), stays inside the screen's safe area (clear of the pause
//    button and the score at the top). A target that has been in frame is held there from frame
//    to frame (the camera moves up or down for a jumper, and widens its view only when that is not
//    enough); one that comes from outside (a newcomer) is
//    brought in by the eased zoom. The centre is then the middle of all live targets, whatever
//    their number.
//  - zoomSmoothTime: the field of view eases by a critically damped smoothing, with one target as
//    with several, instead of closing zoomSpeed's share of the gap each second.
//  - Impact shakes (ImpactShake): a jolt of the front camera scaled by the blow's strength that
//    fades in real time, so it plays through a hit-stop. It is drawn from its own random source,
//    not the game's, and does not count as the shake that holds slow motion back.
#include <cstdint>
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

    // Keeping the targets in frame (see the top of this file).
    bool keepTargetsInFrame = false;
    float targetReachUp = 1.9f;    // world units above a target's position that must show (head, bar)
    float targetReachDown = 1.15f; // below it (the feet)
    float targetReachSide = 0.6f;  // to either side
    // The safe area, as shares of the screen: kept clear at the top, at the bottom, at each side.
    float safeTop = 0.15f, safeBottom = 0.04f, safeSide = 0.04f;
    float zoomSmoothTime = 0;      // s: above 0, the field of view's smoothing time
    float zoomVelocity = 0;        // degrees/s: the field of view's smoothing state

    // Impact shakes: strength 1 moves the camera up to impactShakeAmount (world units).
    float impactShakeAmount = 0.35f;
    float impactShakeDecay = 3.5f;       // strength lost per real second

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
    // Appends a target (a fighter that joins the match, e.g. a zombie); follows with the eased
    // zoom when zoomSmoothTime is set.
    void AddTarget(engine::Transform* target);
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
    // A jolt of the front camera of `strength` (0..1, more is taken as 1); a stronger one replaces
    // a weaker one that is still running. Real time: it plays through a hit-stop, holds while paused.
    void ImpactShake(float strength);
    float impactShakeStrength() const { return impact_; }

    // The field of view (degrees) the front camera needs, standing where it stands now, for the
    // reach boxes of the given points to fill no more than the safe area of a screen of `aspect`
    // (width ÷ height). 0 when no point is in front of the camera.
    float FieldOfViewToFrame(const std::vector<engine::Vec3>& points, float aspect) const;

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
    float FramedFieldOfView(float wanted, float dt);
    // Moves the front camera up or down, as little as it can, so that the reach boxes of `points`
    // fit the safe area at `fov`; leaves it where it is when no height does.
    void ShiftToFrame(const std::vector<engine::Vec3>& points, float fov);
    void TakeOffImpactOffset();
    void PutOnImpactOffset();

    engine::Handle<engine::Camera> activedCamera_;
    unsigned slowMotionRun_ = 0;  // tells a stale end-of-slow-motion call from the current one
    // Targets that were inside the safe area last frame: held there.
    std::vector<engine::Handle<engine::GameObject>> framed_;
    float impact_ = 0;                  // strength of the running impact shake
    engine::Vec3 impactDirection_{0};   // this frame's jolt, each axis in -1..1
    engine::Vec3 impactOffset_{0};      // what the front camera carries of it now
    std::uint32_t impactRandom_ = 0x9e3779b9u;
};

} // namespace game
