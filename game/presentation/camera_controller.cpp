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
#include "engine/render/screen.h"
#include "game/base/utils.h"
#include "game/presentation/audio_manager.h"

namespace game {

namespace {

constexpr float kNormalFixedStepPerTimeScale = 0.01f;  // s: the physics step at time scale 1
constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();
constexpr float kSlowMotionPitchMin = 0.6f, kSlowMotionPitchMax = 1.2f, kSlowMotionVolume = 1.2f;
constexpr float kWidestFieldOfView = 150;     // degrees: framing never opens the view wider
constexpr float kLeastRoom = 0.05f;           // share of the screen left when the margins eat it all
constexpr float kFramedSlack = 0.01f;         // degrees: a target this close to the edge counts as in
constexpr float kNearest = 0.05f;             // world units in front of the camera a framed point must be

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

void CameraController::AddTarget(engine::Transform* target) {
    if (target) targets.emplace_back(&target->gameObject());
}

engine::Vec3 CameraController::centerPoint() {
    engine::Transform* single = nullptr;
    const int live = CountTargets(&single);
    if (live == 1) return single->position();
    engine::Vec3 min(0), max(0);
    // Kept in frame, any number of targets is framed around its middle.
    if ((live == 2 || (live > 2 && keepTargetsInFrame)) && TargetBounds(min, max)) return 0.5f * (min + max);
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
    TakeOffImpactOffset();
    if (CountTargets() > 0 && enableControl) {
        ControlFrontCamera();
        ControlSideCamera();
    }
    PutOnImpactOffset();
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
    next.y = engine::Clamp(next.y, minY, maxY);
    t.SetPosition(next);

    const bool single = targets.size() == 1;
    float wantedFov = onePlayerZoom;
    if (!single) {
        const float spread = zoomLimiter > 0 ? GetGreatestDistance() / zoomLimiter : 1.0f;
        wantedFov = maxZoom + (minZoom - maxZoom) * engine::Clamp01(spread);
    }
    front->fieldOfView = FramedFieldOfView(wantedFov, dt);
}

float CameraController::FramedFieldOfView(float wanted, float dt) {
    engine::Camera* front = frontCam.get();
    const float currentFov = front->fieldOfView;
    const bool single = targets.size() == 1;
    std::vector<engine::Vec3> live;
    std::vector<engine::Vec3> held;
    const float aspect = engine::Screen::height() > 0 ? static_cast<float>(engine::Screen::width()) /
                                                            static_cast<float>(engine::Screen::height())
                                                      : 16.0f / 9.0f;
    if (keepTargetsInFrame) {
        for (const auto& target : targets) {
            if (!IsLive(target)) continue;
            live.push_back(target->transform().position());
            if (std::find(framed_.begin(), framed_.end(), target) != framed_.end()) held.push_back(live.back());
        }
        const float widest = std::max({minZoom, onePlayerZoom, maxZoom});
        wanted = std::max(wanted, std::min(FieldOfViewToFrame(live, aspect), widest));
    }

    float fov;
    if (zoomSmoothTime > 0)
        fov = engine::SmoothDamp(currentFov, wanted, zoomVelocity, zoomSmoothTime, kNoSpeedLimit, dt);
    else if (single)
        fov = wanted;
    else
        fov = currentFov + (wanted - currentFov) * engine::Clamp01(zoomSpeed * dt);
    if (!keepTargetsInFrame) return fov;

    // Those in frame stay in frame at once, newcomers wait for the eased zoom to reach them: first
    // by moving the camera up or down as far as that keeps them all in (so that a camera trailing
    // a jump does not have to open its view), and only then by widening the view.
    ShiftToFrame(held, fov);
    const float hold = FieldOfViewToFrame(held, aspect);
    if (hold > fov) {
        fov = std::min(hold, kWidestFieldOfView);
        zoomVelocity = std::max(zoomVelocity, 0.0f);
    }
    std::vector<engine::Handle<engine::GameObject>> framed;
    for (const auto& target : targets) {
        if (!IsLive(target)) continue;
        const bool wasFramed = std::find(framed_.begin(), framed_.end(), target) != framed_.end();
        if (wasFramed || FieldOfViewToFrame({target->transform().position()}, aspect) <= fov + kFramedSlack)
            framed.push_back(target);
    }
    framed_ = std::move(framed);
    return fov;
}

void CameraController::ShiftToFrame(const std::vector<engine::Vec3>& points, float fov) {
    engine::Camera* front = frontCam.get();
    if (!front || points.empty()) return;
    engine::Transform& t = front->transform();
    const engine::Quat toCamera = glm::inverse(t.rotation());
    const engine::Vec3 eye = t.position();
    const engine::Vec3 up = toCamera * engine::Vec3(0, 1, 0);  // a world-up step, seen from the camera
    const float tanHalf = std::tan(0.5f * fov * engine::kDeg2Rad);
    const float k = tanHalf * std::max(1 - 2 * safeTop, kLeastRoom);
    const float m = tanHalf * std::max(1 - 2 * safeBottom, kLeastRoom);
    // Moving the camera up by d turns a point's view v into v - d·up; the top edge wants
    // v.y - d·up.y <= k·(v.z - d·up.z), the bottom edge -(v.y - d·up.y) <= m·(v.z - d·up.z).
    float lowest = -std::numeric_limits<float>::infinity(), highest = std::numeric_limits<float>::infinity();
    for (const engine::Vec3& p : points)
        for (const float dy : {targetReachUp, -targetReachDown})
            for (const float dx : {targetReachSide, -targetReachSide}) {
                const engine::Vec3 v = toCamera * (p + engine::Vec3(dx, dy, 0) - eye);
                if (v.z < kNearest) continue;
                const float topDenominator = up.y - k * up.z, bottomDenominator = up.y + m * up.z;
                if (topDenominator > 0) lowest = std::max(lowest, (v.y - k * v.z) / topDenominator);
                if (bottomDenominator > 0) highest = std::min(highest, (v.y + m * v.z) / bottomDenominator);
            }
    if (lowest > highest) return;  // no height frames them all at this view: it must widen
    const float shift = engine::Clamp(0.0f, lowest, highest);
    if (shift == 0) return;
    engine::Vec3 moved = eye + engine::Vec3(0, shift, 0);
    moved.y = engine::Clamp(moved.y, minY, maxY);
    t.SetPosition(moved);
}

float CameraController::FieldOfViewToFrame(const std::vector<engine::Vec3>& points, float aspect) const {
    const engine::Camera* front = frontCam.get();
    if (!front || points.empty()) return 0;
    const engine::Transform& t = front->transform();
    const engine::Quat toCamera = glm::inverse(t.rotation());
    const engine::Vec3 eye = t.position();
    // Half the screen's height is 1 here: what the margins leave above, below and to the sides.
    const float roomUp = std::max(1 - 2 * safeTop, kLeastRoom);
    const float roomDown = std::max(1 - 2 * safeBottom, kLeastRoom);
    const float roomSide = std::max((1 - 2 * safeSide) * aspect, kLeastRoom);
    float tanHalf = 0;
    for (const engine::Vec3& p : points)
        for (const float dy : {targetReachUp, -targetReachDown})
            for (const float dx : {targetReachSide, -targetReachSide}) {
                const engine::Vec3 v = toCamera * (p + engine::Vec3(dx, dy, 0) - eye);
                if (v.z < kNearest) continue;
                const float up = v.y / v.z;
                tanHalf = std::max({tanHalf, up > 0 ? up / roomUp : -up / roomDown, std::abs(v.x) / v.z / roomSide});
            }
    return tanHalf > 0 ? 2 * engine::kRad2Deg * std::atan(tanHalf) : 0;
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

// --- impact shake ----------------------------------------------------------------------------

void CameraController::ImpactShake(float strength) {
    if (!(strength > 0)) return;
    strength = std::min(strength, 1.0f);
    if (strength <= impact_) return;
    impact_ = strength;
}

void CameraController::TakeOffImpactOffset() {
    if (impactOffset_ == engine::Vec3(0)) return;
    if (engine::Camera* front = frontCam.get())
        front->transform().SetPosition(front->transform().position() - impactOffset_);
    impactOffset_ = engine::Vec3(0);
}

void CameraController::PutOnImpactOffset() {
    if (impact_ <= 0) return;
    engine::Camera* front = frontCam.get();
    if (!front) return;
    // Real time, so that it plays while a hit-stop holds the game; still while paused.
    const float dt = engine::Time::timeScale() > 0 ? engine::Time::unscaledDeltaTime() : 0.0f;
    impact_ = std::max(0.0f, impact_ - impactShakeDecay * dt);
    if (impact_ <= 0) return;
    // A new direction every frame that time moves, from our own generator, so that the game's
    // draws stay the same with and without shakes.
    const auto next = [this] {
        impactRandom_ ^= impactRandom_ << 13;
        impactRandom_ ^= impactRandom_ >> 17;
        impactRandom_ ^= impactRandom_ << 5;
        return static_cast<float>(impactRandom_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    if (dt > 0) impactDirection_ = engine::Vec3(next(), next(), 0);
    impactOffset_ = impactShakeAmount * impact_ * impact_ * impactDirection_;
    front->transform().SetPosition(front->transform().position() + impactOffset_);
}

// --- shake -----------------------------------------------------------------------------------

void CameraController::ShakeFrontCamrea() {
    if (isShakingFrontCam) return;
    engine::Camera* front = frontCam.get();
    if (!front) return;
    isShakingFrontCam = true;
    mShakeDuration = shakeDuration;
    TakeOffImpactOffset();  // the late step puts it back on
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
    TakeOffImpactOffset();  // the position is set anew here; the late step puts it back on
    if (mShakeDuration > 0) {
        front->transform().SetLocalPosition(originalFrontCamPosition +
                                            engine::Random::InsideUnitSphere() * shakeAmount);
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
    if (isShakingFrontCam) EndShake();
    if (isSlowMotion) StopSlowMotion();
    TakeOffImpactOffset();
    impact_ = 0;
    velocity = engine::Vec3(0);
    zoomVelocity = 0;
    framed_.clear();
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
