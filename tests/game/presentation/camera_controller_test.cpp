// The camera rig on plain target objects: framing figures, following, shake and slow motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/presentation/camera_controller.h"

using namespace engine;
using game::CameraController;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const Vec3 kFrontStart(0, 1, -11), kSideStart(-3, 1, -6);

// Builds a rig with a front and a side camera under one root and leaves it without targets. Tests
// add targets as plain objects and advance in frames of a sixtieth of a second; the scene owns
// everything created here, so the pointers last only as long as their objects.
class Rig : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes random draws repeat from run to run.
        Random::InitState(2);
        scene.MakeCurrent();
        scene.BeginBuild();
        GameObject* root = scene.CreateGameObject("CameraRig");
        front = AddCamera(*root, "FrontCamera", kFrontStart, 36);
        side = AddCamera(*root, "SideCamera", kSideStart, 50);
        rig = root->AddComponent<CameraController>();
        // Both cameras are placed and assigned before EndBuild, so the build closes on a complete
        // rig.
        rig->frontCam = front;
        rig->sideCam = side;
        scene.EndBuild();
    }
    Camera* AddCamera(GameObject& root, const char* name, const Vec3& at, float fov) {
        GameObject* go = scene.CreateGameObject(name, &root.transform());
        // The root stays at the origin, which is why tests can compare world positions with these
        // local starting points.
        go->transform().SetLocalPosition(at);
        auto* c = go->AddComponent<Camera>();
        c->fieldOfView = fov;
        return c;
    }
    Transform* Target(const Vec3& at) {
        GameObject* go = scene.CreateGameObject("Hip");
        go->transform().SetPosition(at);
        return &go->transform();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Tick(kFrame);
    }
    Vec3 FrontAt() const { return front->transform().position(); }

    Scene scene;
    Camera* front = nullptr;
    Camera* side = nullptr;
    CameraController* rig = nullptr;
};

} // namespace

TEST_F(Rig, CentreSpreadAndZoomOfTheTargets) {
    struct Case {
        const char* name;
        std::vector<Vec3> targets;
        Vec3 centre;
        float spread, fov;
    };
    // For several targets the field of view is 20 + 2 × spread, held at 120: 8 gives 36, 10 gives
    // 40, and 60 would give 140. A single target gets a fixed 80. The spread is the longer side of
    // the box, not the distance: the pair one above the other differs by 1 and 10, which gives 10,
    // not 10.05.
    const Case cases[] = {
        {"eight apart", {{-4, 0, 0}, {4, 0, 0}}, {0, 0, 0}, 8, 36},
        {"sixty apart", {{-30, 1, 0}, {30, 1, 0}}, {0, 1, 0}, 60, 120},
        {"coinciding", {{2, 1, 0}, {2, 1, 0}}, {2, 1, 0}, 0, 20},
        {"one above the other", {{3, 1, 0}, {4, 11, 0}}, {3.5f, 6, 0}, 10, 40},
        {"one", {{5, 2, 0}}, {5, 2, 0}, 0, 80},
        // Three live targets: the centre is the origin, the spread covers all three.
        {"three", {{1, 0, 0}, {3, 0, 0}, {9, 0, 0}}, {0, 0, 0}, 8, 36},
    };
    rig->zoomSpeed = 1000;  // the view reaches the wanted field of view within one frame
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Transform*> targets;
        for (const Vec3& p : c.targets) targets.push_back(Target(p));
        rig->SetTargets(targets);
        EXPECT_EQ(rig->CountTargets(), static_cast<int>(c.targets.size()));
        const Vec3 centre = rig->centerPoint();
        EXPECT_NEAR(glm::distance(centre, c.centre), 0, 1e-4f) << centre.x << "," << centre.y;
        // A single target's view does not come from a spread, so the zero in its row is not
        // checked.
        if (c.targets.size() > 1) {
            EXPECT_NEAR(rig->GetGreatestDistance(), c.spread, 1e-4f);
        }
        Frames(1);
        EXPECT_NEAR(front->fieldOfView, c.fov, 1e-3f);
        // Clears the targets so that the next case is framed by its own objects only.
        for (Transform* t : targets) scene.Destroy(&t->gameObject());
        Frames(1);
    }
}

TEST_F(Rig, FrontCameraSmoothsClampsAndZoomsGradually) {
    rig->SetTargets({Target({-4, 10, 0}), Target({6, 10, 0})});
    Frames(1);
    // One frame: partway there, at the zoom speed's share of the field-of-view gap.
    EXPECT_GT(FrontAt().x, 0.0f);
    EXPECT_LT(FrontAt().x, 0.5f);
    // The spread of 10 asks for 40, and one frame closes 10/60 of the gap of 4, so the view
    // reaches about 36.67.
    EXPECT_NEAR(front->fieldOfView, 36 + (40 - 36) * 10 * kFrame, 1e-3f);
    // Five seconds are enough for the smoothing to settle within the tolerances.
    Frames(300);
    // Centre (1, 10); the height stops at maxY; the camera keeps its distance.
    EXPECT_NEAR(FrontAt().x, 1, 1e-2f);
    EXPECT_FLOAT_EQ(FrontAt().y, 8);
    EXPECT_FLOAT_EQ(FrontAt().z, kFrontStart.z);
    EXPECT_NEAR(front->fieldOfView, 40, 1e-2f);
}

TEST_F(Rig, SideCameraJumpsWithTheCentreAtItsOffset) {
    rig->offsetSideCam = Vec2(-2, 0.5f);
    rig->offsetFrontCam = Vec2(0, 0.5f);
    rig->SetTargets({Target({10, 1, 0}), Target({14, 1, 0})});
    Frames(1);
    // Centre (12, 1) plus offset (-2, 0.5) gives (10, 1.5) in a single frame, without smoothing;
    // depth and field of view stay the side camera's own.
    EXPECT_EQ(side->transform().position(), Vec3(10, 1.5f, kSideStart.z));
    EXPECT_EQ(side->fieldOfView, 50);
    EXPECT_LT(FrontAt().x, 5);  // the front camera is still on its way
    Frames(300);
    EXPECT_NEAR(glm::distance(FrontAt(), Vec3(12, 1.5f, kFrontStart.z)), 0, 1e-2f);
}

TEST_F(Rig, OneTargetZoomsAtOnceAndIsFollowed) {
    Transform* only = Target({3, 1, 0});
    rig->SetTargets({only});
    Frames(1);
    // Exact after one frame: with a single target the view skips the gradual zoom used for
    // several.
    EXPECT_EQ(front->fieldOfView, 80);
    only->SetPosition({-5, 2, 0});
    Frames(300);
    EXPECT_NEAR(FrontAt().x, -5, 1e-2f);
    EXPECT_NEAR(FrontAt().y, 2, 1e-2f);
}

TEST_F(Rig, FramesTheLiveTargetsOnly) {
    // A destroyed first entry: the box starts from the first live target, not from the origin
    // or from the dead one.
    Transform* dead = Target({-20, 5, 0});
    Transform* a = Target({3, 1, 0});
    Transform* b = Target({5, 1, 0});
    rig->SetTargets({dead, a, b});
    scene.Destroy(&dead->gameObject());
    Frames(1);
    Transform* last = nullptr;
    EXPECT_EQ(rig->CountTargets(&last), 2);
    EXPECT_EQ(last, b);
    // Halfway between 3 and 5. Counting the dead entry would give -7.5, and starting the box at
    // the origin 2.5.
    EXPECT_EQ(rig->centerPoint(), Vec3(4, 1, 0));
    EXPECT_FLOAT_EQ(rig->GetGreatestDistance(), 2);

    // Removing an entry takes the first occurrence; with nothing live the cameras stay put.
    rig->RemoveTarget(a);
    rig->RemoveTarget(b);
    EXPECT_EQ(rig->CountTargets(&last), 0);
    EXPECT_EQ(last, nullptr);
    // Compared exactly below, so even a slight drift toward an old centre would fail.
    const Vec3 stay = FrontAt();
    const float fov = front->fieldOfView;
    Frames(30);
    EXPECT_EQ(FrontAt(), stay);
    EXPECT_EQ(front->fieldOfView, fov);

    // Following off: the cameras freeze where they are.
    rig->SetTargets({Target({30, 1, 0})});
    // Called before any frame has run with the new target, so not even one step toward x = 30 may
    // show.
    rig->StopControl();
    Frames(30);
    EXPECT_EQ(FrontAt(), stay);
}

TEST_F(Rig, SlowMotionHalvesTimeOnTheSideCameraForItsDuration) {
    Frames(1);
    EXPECT_EQ(rig->activedCamera(), front);
    // The duration counts in scaled time: 0.5 s at half speed takes 1 s of real time, or 60
    // frames. The fixed step shrinks with the scale, from 0.01 to 0.005, and both have to be
    // restored together.
    rig->SlowMotion(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
    EXPECT_EQ(rig->activedCamera(), side);
    // Exactly one of the two cameras is enabled at a time, and the scene's active camera follows
    // from that.
    EXPECT_TRUE(side->enabled());
    EXPECT_FALSE(front->enabled());
    EXPECT_EQ(Camera::Active(scene), side);

    Frames(30);  // half a second of real time
    rig->SlowMotion(0.5f);  // ignored: it neither restarts nor extends the running one
    Frames(28);  // 0.97 s real, 0.48 s scaled
    EXPECT_TRUE(rig->isSlowMotion);
    // 61 frames in all, one past the expected end, which leaves room for rounding in the summed
    // frame times.
    Frames(3);
    EXPECT_FALSE(rig->isSlowMotion);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    EXPECT_EQ(rig->activedCamera(), front);
    EXPECT_EQ(Camera::Active(scene), front);
}

TEST_F(Rig, ShakeJittersAroundItsStartAndReturnsThere) {
    Frames(1);
    const Vec3 start = front->transform().localPosition();
    rig->ShakeFrontCamrea();
    rig->SlowMotion(0.5f);  // ignored while shaking
    EXPECT_FALSE(rig->isSlowMotion);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);

    float farthest = 0;
    int frames = 0;
    // The frame limit ends the loop even if the shake never does; the duration check below would
    // then fail.
    for (; rig->isShakingFrontCam && frames < 100; ++frames) {
        Frames(1);
        farthest = std::max(farthest, glm::distance(front->transform().localPosition(), start));
        // Each offset is measured from the start, so the jitter must not add up from frame to
        // frame.
        EXPECT_LE(glm::distance(front->transform().localPosition(), start), rig->shakeAmount + 1e-4f);
    }
    // Without this a shake that never moves the camera would pass the upper bound.
    EXPECT_GT(farthest, 0.1f);
    EXPECT_NEAR(frames * kFrame, 0.2f, 2.5f * kFrame);  // shakeDuration ÷ decreaseFactor
    // Exact equality: the camera is put back on its start, not left at the last jittered position.
    EXPECT_EQ(front->transform().localPosition(), start);
    EXPECT_EQ(rig->mShakeDuration, 0);
}

TEST_F(Rig, ShakeHoldsStillWhilePaused) {
    Frames(1);
    rig->ShakeFrontCamrea();
    Frames(2);
    scene.time().timeScale = 0;
    const Vec3 held = front->transform().localPosition();
    // The remaining time is compared as well as the position, since a shake could hold still and
    // yet run out during the pause.
    const float left = rig->mShakeDuration;
    Frames(20);
    EXPECT_EQ(front->transform().localPosition(), held);
    EXPECT_EQ(rig->mShakeDuration, left);
    scene.time().timeScale = 1;
    // With the two frames before the pause this makes 22, well over the roughly 12 that a shake
    // lasts.
    Frames(20);
    EXPECT_FALSE(rig->isShakingFrontCam);
}

TEST_F(Rig, ResetPutsBothCamerasBackAndEndsShakeAndSlowMotion) {
    rig->SetTargets({Target({10, 5, 0}), Target({30, 5, 0})});
    Frames(120);
    // The camera must have moved away first, or the position check after the reset would prove
    // nothing.
    ASSERT_NE(FrontAt(), kFrontStart);
    rig->SlowMotion(0.5f);
    // Leaves 50 of the first slow motion's 60 frames outstanding when the reset comes.
    Frames(10);

    rig->ResetCamerasToDefault();
    EXPECT_FALSE(rig->isSlowMotion);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    EXPECT_EQ(rig->activedCamera(), front);
    EXPECT_EQ(FrontAt(), kFrontStart);
    EXPECT_EQ(front->fieldOfView, 36);
    EXPECT_EQ(side->transform().position(), kSideStart);
    EXPECT_EQ(side->fieldOfView, 50);

    // The first slow motion's end, still pending, does not cut a new one short.
    rig->StopControl();
    rig->SlowMotion(0.5f);
    Frames(55);  // past the first one's end (50 frames on), before this one's (60)
    EXPECT_TRUE(rig->isSlowMotion);
    Frames(10);
    EXPECT_FALSE(rig->isSlowMotion);

    rig->ShakeFrontCamrea();
    Frames(2);
    rig->ResetCamerasToDefault();
    EXPECT_FALSE(rig->isShakingFrontCam);
    EXPECT_EQ(FrontAt(), kFrontStart);
    // More frames show that no leftover shake moves the camera after the reset.
    Frames(5);
    EXPECT_EQ(FrontAt(), kFrontStart);
}

TEST_F(Rig, DeactivatingTheRigDuringSlowMotionRestoresTime) {
    rig->SlowMotion(0.5f);
    // No tick follows, so time has to be restored during the deactivation itself; an inactive rig
    // gets no later frame in which to do it.
    rig->gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    // Lookup by scene skips an inactive rig and finds the same one again once it is active.
    EXPECT_EQ(CameraController::Of(scene), nullptr);
    rig->gameObject().SetActive(true);
    EXPECT_EQ(CameraController::Of(scene), rig);
}

TEST_F(Rig, WithoutASideCameraSlowMotionStaysOnTheFrontOne) {
    rig->sideCam = nullptr;
    Frames(1);
    LogCapture log;
    // A missing side camera costs only the change of view: time still slows, the front camera
    // stays enabled, and the error is logged once rather than on each frame.
    rig->SlowMotion(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(rig->activedCamera(), front);
    EXPECT_TRUE(front->enabled());
    EXPECT_EQ(log.Count(LogLevel::Error, "CameraRig: CameraController has no sideCam to show"), 1);
    // One frame past the 60 that half a second takes at half speed.
    Frames(61);
    EXPECT_FALSE(rig->isSlowMotion);
    EXPECT_EQ(Camera::Active(scene), front);
}

// --- kept in frame -----------------------------------------------------------------------------

namespace {

// The share of the screen (0 top or left, 1 bottom or right) where `world` shows on the camera.
Vec2 OnScreen(const Camera& camera, const Vec3& world, int width, int height) {
    const Vec3 p = camera.WorldToScreenPoint(world, width, height);
    return Vec2(p.x / static_cast<float>(width), p.y / static_cast<float>(height));
}

class Framing : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        rig->keepTargetsInFrame = true;
        rig->zoomSmoothTime = 0.4f;
        rig->maxZoom = 28;
        rig->offsetFrontCam = Vec2(0, 0.5f);
        Screen::SetSize(2340, 1080);
    }
    void TearDown() override { Screen::SetSize(1920, 1080); }

    // Every corner of every target's reach box inside the safe area, with `margin` (share of the
    // screen) to spare.
    void ExpectInSafeArea(const std::vector<Transform*>& targets, float margin) {
        for (Transform* t : targets)
            for (float dy : {rig->targetReachUp, -rig->targetReachDown})
                for (float dx : {rig->targetReachSide, -rig->targetReachSide}) {
                    const Vec2 s = OnScreen(*front, t->position() + Vec3(dx, dy, 0), 2340, 1080);
                    EXPECT_GE(s.y, rig->safeTop - margin) << "above the safe area at y " << t->position().y;
                    EXPECT_LE(s.y, 1 - rig->safeBottom + margin) << "below it at y " << t->position().y;
                    EXPECT_GE(s.x, rig->safeSide - margin);
                    EXPECT_LE(s.x, 1 - rig->safeSide + margin);
                }
    }
};

} // namespace

TEST_F(Framing, AJumperHighAboveTheOtherStaysInsideTheSafeAreaAllTheWay) {
    Transform* grounded = Target({0, 1, 0});
    Transform* jumper = Target({1.5f, 1, 0});
    rig->SetTargets({grounded, jumper});
    Frames(180);
    // Close together: the spread's view (28° and 92° more over a spread of 50), with both inside.
    const float closeView = 28 + 92 * 1.5f / 50;
    EXPECT_NEAR(front->fieldOfView, closeView, 0.1f);
    ExpectInSafeArea({grounded, jumper}, 1e-3f);

    // Up 7 units in half a second (faster than any jump), a second at the top, and down again:
    // the view widens with the climb, without a frame out of the safe area.
    for (int i = 1; i <= 30; ++i) {
        jumper->SetPosition({1.5f, 1 + 7.0f * i / 30, 0});
        Frames(1);
        ExpectInSafeArea({grounded, jumper}, 1e-3f);
        if (HasFailure()) return;
    }
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        ExpectInSafeArea({grounded, jumper}, 1e-3f);
    }
    EXPECT_GT(front->fieldOfView, 40);
    for (int i = 1; i <= 30; ++i) {
        jumper->SetPosition({1.5f, 8 - 7.0f * i / 30, 0});
        Frames(1);
        ExpectInSafeArea({grounded, jumper}, 1e-3f);
    }
    Frames(240);
    EXPECT_NEAR(front->fieldOfView, closeView, 0.1f);  // and narrows again once both are down
}

TEST_F(Framing, ANewcomerIsEasedIntoViewInsteadOfJumpedTo) {
    Transform* a = Target({0, 1, 0});
    Transform* b = Target({2, 1, 0});
    rig->SetTargets({a, b});
    Frames(180);
    Transform* newcomer = Target({22, 5, 0});
    rig->AddTarget(newcomer);
    float previous = front->fieldOfView, biggestStep = 0;
    int framesToFrameAll = -1;
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        biggestStep = std::max(biggestStep, std::abs(front->fieldOfView - previous));
        previous = front->fieldOfView;
        if (framesToFrameAll < 0 && rig->FieldOfViewToFrame({a->position(), b->position(), newcomer->position()},
                                                            2340.0f / 1080) <= front->fieldOfView)
            framesToFrameAll = i;
    }
    EXPECT_LT(biggestStep, 4.0f) << "degrees in one frame";
    EXPECT_GE(framesToFrameAll, 10);
    EXPECT_LE(framesToFrameAll, 90);
    ExpectInSafeArea({a, b, newcomer}, 1e-3f);

    // And when it goes, the view closes in as smoothly.
    scene.Destroy(&newcomer->gameObject());
    biggestStep = 0;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        biggestStep = std::max(biggestStep, std::abs(front->fieldOfView - previous));
        previous = front->fieldOfView;
    }
    EXPECT_LT(biggestStep, 4.0f);
    EXPECT_NEAR(front->fieldOfView, 28 + 92 * 2.0f / 50, 0.1f);
}

TEST_F(Rig, AnImpactShakePlaysThroughAHoldAndLeavesNoOffsetOrSlowMotionBlock) {
    rig->SetTargets({Target({-1, 1, 0}), Target({1, 1, 0})});
    Frames(300);
    const Vec3 rest = FrontAt();
    const std::string randomState = Random::State();
    rig->ImpactShake(1);
    Time::Hold(0.1f);
    float farthest = 0;
    for (int i = 0; i < 5; ++i) {  // frozen game time: the camera still jolts
        Frames(1);
        farthest = std::max(farthest, glm::distance(FrontAt(), rest));
        EXPECT_LE(glm::distance(FrontAt(), rest), rig->impactShakeAmount * 1.5f);
    }
    EXPECT_GT(farthest, 0.05f);
    EXPECT_EQ(Random::State(), randomState);  // the game's draws are untouched
    rig->SlowMotion(0.5f);                    // not held back by an impact shake
    EXPECT_TRUE(rig->isSlowMotion);
    Frames(120);
    EXPECT_EQ(rig->impactShakeStrength(), 0);
    EXPECT_NEAR(glm::distance(FrontAt(), rest), 0, 1e-3f);
}
