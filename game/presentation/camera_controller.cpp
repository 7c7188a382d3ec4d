/*
 * Follows the live targets with a front and a side camera, shows one of the two at a time, and
 * adds a shake and slow motion. LateUpdate moves both cameras from the targets' centre, whichever
 * is shown, while Update runs the shake. Slow motion changes the global time scale and physics
 * step until a delayed call, a disable or a reset ends it. Awake has to run first, because it
 * records the values that the reset and the end of slow motion restore.
 */
#include "game/presentation/camera_controller.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/gameflow/utils.h"
#include "game/presentation/audio_manager.h"

namespace game {

namespace {

constexpr float kNormalFixedStepPerTimeScale = 0.01f;  // s: the physics step at time scale 1
constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();
constexpr float kSlowMotionPitchMin = 0.6f, kSlowMotionPitchMax = 1.2f, kSlowMotionVolume = 1.2f;

// Enabled rigs in the order they were enabled.
std::vector<CameraController*>& Rigs() {
    static std::vector<CameraController*> rigs;
    return rigs;
}

// An object whose destruction was requested may still resolve through its handle; it counts as
// gone here.
bool IsLive(const engine::Handle<engine::GameObject>& target) {
    const engine::GameObject* go = target.get();
    return go && !go->destroyRequested();
}

} // namespace

// The rig enabled first wins when a scene has several; a disabled rig is not found.
CameraController* CameraController::Of(const engine::Scene& scene) {
    for (CameraController* rig : Rigs())
        if (&rig->scene() == &scene) return rig;
    return nullptr;
}

void CameraController::Awake() {
    targets.clear();
    // Holds the physics step in seconds, despite the name; StopSlowMotion puts it back.
    startFixedTimeScale = engine::Time::fixedDeltaTime();
    if (engine::Camera* front = frontCam.get()) {
        startFrontCameraPos = front->transform().position();
        startFieldOfView_FrontCamera = front->fieldOfView;
    }
    if (engine::Camera* side = sideCam.get()) {
        startSideCameraPos = side->transform().position();
        startFieldOfView_SideCamera = side->fieldOfView;
    }
}

// The list keeps raw pointers, so OnDisable must take this one out again.
void CameraController::OnEnable() { Rigs().push_back(this); }

void CameraController::OnDisable() {
    auto& rigs = Rigs();
    rigs.erase(std::remove(rigs.begin(), rigs.end(), this), rigs.end());
    // The delayed end of slow motion dies with this component's sequences: end it now, or the
    // game would stay slowed down.
    if (isSlowMotion) StopSlowMotion();
}

void CameraController::Start() { ActiveCamera("frontCam"); }

void CameraController::ActiveCamera(const char* name) {
    engine::Camera* front = frontCam.get();
    engine::Camera* side = sideCam.get();
    engine::Camera* shown = nullptr;
    engine::Camera* hidden = nullptr;
    if (std::strcmp(name, "frontCam") == 0) {
        shown = front;
        hidden = side;
    } else if (std::strcmp(name, "sideCam") == 0) {
        shown = side;
        hidden = front;
    } else {
        return;
    }
    // Without the camera to show, the one showing stays on: never leave the screen without a view.
    if (!shown) {
        engine::Log::Error(gameObject().name() + ": CameraController has no " + name + " to show");
        return;
    }
    // The new camera goes on before the other goes off, so there is no moment with both disabled.
    shown->SetEnabled(true);
    if (hidden) hidden->SetEnabled(false);
    activedCamera_ = shown;
}

// --- targets ---------------------------------------------------------------------------------

void CameraController::SetTargets(const std::vector<engine::Transform*>& newTargets) {
    targets.clear();
    // A null entry stays in the list as an empty handle: it is never live, but it still counts in
    // targets.size(), which the front zoom reads.
    for (engine::Transform* t : newTargets) targets.emplace_back(t ? &t->gameObject() : nullptr);
    enableControl = true;
}

void CameraController::RemoveTarget(engine::Transform* removeTransform) {
    if (!removeTransform) return;
    const engine::GameObject* go = &removeTransform->gameObject();
    // Removes the first match only; a target listed twice is still followed.
    auto it = std::find_if(targets.begin(), targets.end(), [go](const auto& t) { return t.get() == go; });
    if (it != targets.end()) targets.erase(it);
}

int CameraController::CountTargets(engine::Transform** lastLive) {
    int count = 0;
    // Rebuilt on every call, so notNullTarget is the last live target in list order, or none.
    notNullTarget.reset();
    for (const auto& target : targets) {
        if (!IsLive(target)) continue;
        ++count;
        notNullTarget = target;
    }
    if (lastLive) *lastLive = notNullTarget ? &notNullTarget->transform() : nullptr;
    return count;
}

// Leaves min and max untouched and returns false when no target is live.
bool CameraController::TargetBounds(engine::Vec3& min, engine::Vec3& max) {
    bool any = false;
    for (const auto& target : targets) {
        if (!IsLive(target)) continue;
        const engine::Vec3 p = target->transform().position();
        min = any ? glm::min(min, p) : p;
        max = any ? glm::max(max, p) : p;
        any = true;
    }
    return any;
}

// One live target gives its own position and two give the middle of their box: (-2, 0, 0) and (4,
// 2, 0) give (1, 1, 0). Any other number gives the world origin.
engine::Vec3 CameraController::centerPoint() {
    engine::Transform* single = nullptr;
    const int live = CountTargets(&single);
    if (live == 1) return single->position();
    engine::Vec3 min(0), max(0);
    if (live == 2 && TargetBounds(min, max)) return 0.5f * (min + max);
    return engine::Vec3(0);
}

float CameraController::GetGreatestDistance() {
    engine::Vec3 min(0), max(0);
    if (!TargetBounds(min, max)) return 0;
    const engine::Vec3 size = max - min;
    // Depth is ignored: a box 6 wide, 1 high and 9 deep gives 6.
    return std::max(size.x, size.y);
}

// --- following -------------------------------------------------------------------------------

void CameraController::LateUpdate() {
    // With no live target the cameras stay where they are, instead of heading for the origin that
    // centerPoint would return.
    if (CountTargets() > 0 && enableControl) {
        ControlFrontCamera();
        ControlSideCamera();
    }
}

void CameraController::ControlFrontCamera() {
    engine::Camera* front = frontCam.get();
    if (!front) return;
    engine::Transform& t = front->transform();
    const float dt = engine::Time::deltaTime();
    const engine::Vec3 c = centerPoint();
    const engine::Vec3 current = t.position();
    const engine::Vec3 wanted(c.x + offsetFrontCam.x, c.y + offsetFrontCam.y, c.z + current.z);
    engine::Vec3 next = engine::SmoothDamp(current, wanted, velocity, smoothTime, kNoSpeedLimit, dt);
    // Clamped after the smoothing, so following keeps the camera within minY..maxY however high
    // the targets go.
    next.y = engine::Clamp(next.y, minY, maxY);
    t.SetPosition(next);

    // Tests the list size, not the live count. If one of two listed targets dies, the spread
    // becomes 0 and the view eases to maxZoom; only RemoveTarget brings the jump to onePlayerZoom.
    if (targets.size() == 1) {
        front->fieldOfView = onePlayerZoom;
        return;
    }
    // A limiter of 0 or less counts as full spread, which avoids the division. With a limiter of
    // 10, maxZoom 40 and minZoom 60, a distance of 5 gives 0.5 and a wanted field of view of 50.
    const float spread = zoomLimiter > 0 ? GetGreatestDistance() / zoomLimiter : 1.0f;
    const float wantedFov = maxZoom + (minZoom - maxZoom) * engine::Clamp01(spread);
    // Closes a share of the gap each frame; the clamp prevents overshooting on a long frame. A
    // zoomSpeed of 5 and a 0.1 s frame close half of it.
    front->fieldOfView += (wantedFov - front->fieldOfView) * engine::Clamp01(zoomSpeed * dt);
}

// Placed without smoothing even while hidden, so the view is already on the targets when slow
// motion switches to it.
void CameraController::ControlSideCamera() {
    engine::Camera* side = sideCam.get();
    if (!side) return;
    engine::Transform& t = side->transform();
    const engine::Vec3 c = centerPoint();
    t.SetPosition(engine::Vec3(c.x + offsetSideCam.x, c.y + offsetSideCam.y, c.z + t.position().z));
}

// --- shake -----------------------------------------------------------------------------------

void CameraController::ShakeFrontCamrea() {
    // A second request is ignored; accepting it would save an already shaken position as the
    // original.
    if (isShakingFrontCam) return;
    engine::Camera* front = frontCam.get();
    if (!front) return;
    isShakingFrontCam = true;
    mShakeDuration = shakeDuration;
    originalFrontCamPosition = front->transform().localPosition();
}

void CameraController::Update() {
    if (!isShakingFrontCam) return;
    engine::Camera* front = frontCam.get();
    if (!front) {
        isShakingFrontCam = false;
        return;
    }
    const float dt = engine::Time::deltaTime();
    // Paused: the shake holds still instead of jittering on the spot.
    if (dt <= 0) return;
    if (mShakeDuration > 0) {
        // Each offset starts from the saved position, so the shakes do not add up to a drift.
        front->transform().SetLocalPosition(originalFrontCamPosition + engine::Random::InsideUnitSphere() * shakeAmount);
        // The shake lasts about shakeDuration / decreaseFactor seconds of game time: 0.5 with a
        // factor of 2 gives 0.25 s.
        mShakeDuration -= dt * decreaseFactor;
    } else {
        EndShake();
    }
}

void CameraController::EndShake() {
    isShakingFrontCam = false;
    mShakeDuration = 0;
    // Returns to the spot saved when the shake began, whatever following did meanwhile.
    if (engine::Camera* front = frontCam.get()) front->transform().SetLocalPosition(originalFrontCamPosition);
}

// --- slow motion -----------------------------------------------------------------------------

void CameraController::SlowMotion(float duration) {
    if (isSlowMotion || isShakingFrontCam) return;
    isSlowMotion = true;
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlaySound("SlowMotion", kSlowMotionPitchMin, kSlowMotionPitchMax, kSlowMotionVolume);
    engine::Time::SetTimeScale(slowMotionTimeScale);
    // The step shrinks with the time scale, so the number of physics steps per real second stays
    // the same: at scale 0.2 it is 0.002 s.
    engine::Time::SetFixedDeltaTime(engine::Time::timeScale() * kNormalFixedStepPerTimeScale);
    ActiveCamera("sideCam");
    // Numbers this run so that a delayed call left over from an earlier one cannot end it. If a
    // reset stops run 1 and run 2 starts, the first call finds 1 against 2 and does nothing.
    const unsigned run = ++slowMotionRun_;
    // The wait counts scaled time: a duration of 0.5 at scale 0.25 lasts 2 real seconds.
    Utils::DelayedCall(this, duration, [this, run] {
        if (run == slowMotionRun_ && isSlowMotion) StopSlowMotion();
    });
}

void CameraController::StopSlowMotion() {
    engine::Time::SetTimeScale(1);
    engine::Time::SetFixedDeltaTime(startFixedTimeScale);
    ActiveCamera("frontCam");
    isSlowMotion = false;
}

// --- reset -----------------------------------------------------------------------------------

void CameraController::ResetCamerasToDefault() {
    // Both effects end before the cameras are placed, since EndShake writes the front camera's
    // position and would undo the reset if it came later.
    if (isShakingFrontCam) EndShake();
    if (isSlowMotion) StopSlowMotion();
    // Leftover smoothing speed would carry the front camera off its start position on the next
    // follow step. The targets are kept, so following resumes while one is live.
    velocity = engine::Vec3(0);
    if (engine::Camera* front = frontCam.get()) {
        front->transform().SetPosition(startFrontCameraPos);
        front->fieldOfView = startFieldOfView_FrontCamera;
    }
    if (engine::Camera* side = sideCam.get()) {
        side->transform().SetPosition(startSideCameraPos);
        side->fieldOfView = startFieldOfView_SideCamera;
    }
}

} // namespace game
