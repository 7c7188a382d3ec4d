#include "content/camera/camera_rig.h"

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/presentation/camera_controller.h"

namespace content {

using engine::Vec2;
using engine::Vec3;

namespace {

// The front camera stands this far in front of the fight plane (z = 0) and keeps its distance:
// framing is done by the field of view, from 30° for fighters side by side (a fighter, feet to
// head, fills about a third of the screen's height) to 120° at a spread of 80. On top of that the
// rig keeps every fighter, head and health bar included, inside the safe area: below the pause
// button and the score at the top, above the screen's bottom edge.
constexpr float kFrontDistance = 11.0f;
constexpr float kNarrowestFieldOfView = 30.0f;
constexpr float kZoomLimiter = 80.0f;             // spread of the widest view: fighters stay large apart
constexpr float kOneFighterFieldOfView = 45.0f;   // survival: room around the survivor for the zombies
constexpr float kZoomSmoothTime = 0.35f;          // s: targets coming and going ease the view
// s: the front camera's follow. Short, so that it does not trail a jump far: a camera left behind
// high or low must open its view wide to keep everyone in.
constexpr float kFollowSmoothTime = 0.3f;
// A fighter's reach from its hip: the feet below; the head and its health bar with the "75/100"
// text above, with room for a second bar stacked over it (two fighters close together) and for the
// bars' growth on small screens.
constexpr float kReachUp = 2.3f, kReachDown = 1.1f, kReachSide = 0.6f;
// Shares of the screen kept clear: the top for the pause button and the score.
constexpr float kSafeTop = 0.15f, kSafeBottom = 0.04f, kSafeSide = 0.04f;
constexpr float kFrontPitch = 3.0f;               // degrees down, to show a little ground
const Vec2 kFrontOffset(0.0f, 0.8f);               // above the hips' centre: the heads and bars
// The side camera stands off to the left and closer, turned towards the fighters.
constexpr float kSideDistance = 6.0f;
const Vec2 kSideOffset(-3.5f, 0.7f);
constexpr float kSideYaw = 30.0f;                  // degrees: looks at the centre from the left
constexpr float kSideFieldOfView = 55.0f;
constexpr float kFarClip = 300.0f;

engine::Camera* AddCamera(engine::Scene& scene, engine::GameObject& rig, const char* name, const Vec3& position,
                          const engine::Quat& rotation, float fieldOfView) {
    engine::GameObject* go = scene.CreateGameObject(name, &rig.transform());
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalRotation(rotation);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->fieldOfView = fieldOfView;
    camera->farClipPlane = kFarClip;
    return camera;
}

engine::GameObject* BuildCameraRig(engine::Scene& scene) {
    engine::GameObject* rig = scene.CreateGameObject(kCameraRigTemplate);
    engine::Camera* front = AddCamera(scene, *rig, "FrontCamera",
                                      Vec3(kFrontOffset.x, kFighterHipRestHeight + kFrontOffset.y, -kFrontDistance),
                                      engine::Euler(kFrontPitch, 0, 0), kNarrowestFieldOfView);
    front->gameObject().SetTag("MainCamera");
    engine::Camera* side =
        AddCamera(scene, *rig, "SideCamera", Vec3(kSideOffset.x, kFighterHipRestHeight + kSideOffset.y, -kSideDistance),
                  engine::Euler(0, kSideYaw, 0), kSideFieldOfView);
    side->SetEnabled(false);

    auto* controller = rig->AddComponent<game::CameraController>();
    controller->frontCam = front;
    controller->sideCam = side;
    controller->offsetFrontCam = kFrontOffset;
    controller->offsetSideCam = kSideOffset;
    controller->maxZoom = kNarrowestFieldOfView;
    controller->zoomLimiter = kZoomLimiter;
    controller->onePlayerZoom = kOneFighterFieldOfView;
    controller->zoomSmoothTime = kZoomSmoothTime;
    controller->smoothTime = kFollowSmoothTime;
    controller->keepTargetsInFrame = true;
    controller->targetReachUp = kReachUp;
    controller->targetReachDown = kReachDown;
    controller->targetReachSide = kReachSide;
    controller->safeTop = kSafeTop;
    controller->safeBottom = kSafeBottom;
    controller->safeSide = kSafeSide;
    return rig;
}

} // namespace

void RegisterCameraRig() {
    if (!engine::Templates::Has(kCameraRigTemplate)) engine::Templates::Register(kCameraRigTemplate, BuildCameraRig);
}

} // namespace content
