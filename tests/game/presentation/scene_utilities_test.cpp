// The small scene components: copiers and followers, the camera-facing label, the rotator and the
// marker-geometry hider.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/decorations.h"
#include "game/presentation/face_camera.h"
#include "game/presentation/followers.h"

using namespace engine;
using namespace game;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// q and -q describe the same rotation and their dot product is -1, hence the inner absolute value.
// Both inputs must have unit length. The dot product is the cosine of half the angle between them,
// so 1e-4 tolerates about 1.6 degrees and 1e-3 about 5.
bool SameRotation(const Quat& a, const Quat& b, float eps = 1e-4f) {
    return std::abs(std::abs(glm::dot(a, b)) - 1) < eps;
}

class Utilities : public ::testing::Test {
protected:
    void SetUp() override { scene.MakeCurrent(); }
    // Position and rotation are local to the parent; without a parent the object stands at the
    // scene root.
    GameObject* Object(const char* name, const Vec3& at = Vec3(0), const Quat& rotation = Identity(),
                       GameObject* parent = nullptr) {
        GameObject* go = scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
        go->transform().SetLocalPosition(at);
        go->transform().SetLocalRotation(rotation);
        return go;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Tick(kFrame);
    }
    Scene scene;
};

} // namespace

TEST_F(Utilities, PositionCopiersTakeOnlyTheFlaggedAxes) {
    GameObject* parent = Object("Parent", {100, 100, 100});
    // Its world position is (101, 102, 103), so a copier that mixes up local and world space gives
    // a visibly different result.
    GameObject* target = Object("Target", {1, 2, 3}, Identity(), parent);
    GameObject* a = Object("HeightOnly", {7, 8, 9}, Identity(), Object("Other", {-50, 0, 0}));
    auto* local = a->AddComponent<CopyLocalPosition>();
    local->target = target;
    // Y keeps its default, which must be on for the height to be copied.
    local->X = local->Z = false;
    GameObject* b = Object("Follower", {7, 8, 9});
    auto* follow = b->AddComponent<FollowTarget>();
    follow->target = target;
    follow->offset = {0, 2, 0};
    GameObject* c = Object("FollowerXZ", {7, 8, 9});
    auto* followXZ = c->AddComponent<FollowTarget>();
    followXZ->target = target;
    followXZ->Y = false;
    GameObject* d = Object("CopyPosition", {7, 8, 9});
    auto* copy = d->AddComponent<CopyTransform>();
    copy->target = target;
    copy->positionZ = false;

    Frames(1);
    EXPECT_EQ(a->transform().localPosition(), Vec3(7, 2, 9));  // the target's local height
    // Parent, local position and offset add up: 100 + 2 + 2 = 104 for the height.
    EXPECT_EQ(b->transform().position(), Vec3(101, 104, 103));
    // With Y off the follower keeps its own height of 8.
    EXPECT_EQ(c->transform().position(), Vec3(101, 8, 103));
    EXPECT_EQ(d->transform().position(), Vec3(101, 102, 9));

    // They keep following, and without a target nothing moves.
    target->transform().SetLocalPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(b->transform().position(), Vec3(100, 102, 100));
    // Two frames follow, so the components also update after the frame in which the target goes
    // away.
    scene.Destroy(target);
    Frames(1);
    Frames(1);
    EXPECT_EQ(b->transform().position(), Vec3(100, 102, 100));
    // The height 0 was copied while the target stood at its local origin, and it stays after the
    // target is gone.
    EXPECT_EQ(a->transform().localPosition(), Vec3(7, 0, 9));
}

TEST_F(Utilities, RotationCopiersMixComponentsIntoAUnitRotation) {
    // The three flags choose which components come from the target; w is kept from the object
    // itself, and the mix is then normalised. For the first case (0.7071, 0, 0, 1) has length
    // 1.2247 and becomes (0.577, 0, 0, 0.816), so a quarter turn arrives as a turn of about 70.5
    // degrees, not 90.
    struct Case {
        const char* name;
        Quat target, own;
        bool x, y, z;
        Quat expected;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        // Own w kept: (0.7071, 0, 0, 1), normalised.
        {"x quarter turn", AngleAxis(90, {1, 0, 0}), Identity(), true, true, true, Normalized(MakeQuat(h, 0, 0, 1))},
        {"only z", MakeQuat(0.1f, 0.2f, h, h), MakeQuat(0.5f, 0.5f, 0.5f, 0.5f), false, false, true,
         Normalized(MakeQuat(0.5f, 0.5f, h, 0.5f))},
        // Own half turn about y (w = 0) meeting the identity: the mix is zero, giving the identity.
        {"near zero", Identity(), AngleAxis(180, {0, 1, 0}), true, true, true, Identity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* target = Object("Target", Vec3(0), c.target);
        GameObject* self = Object("Self", Vec3(0), c.own);
        auto* copy = self->AddComponent<CopyLocalRotation>();
        copy->target = target;
        copy->X = c.x;
        copy->Y = c.y;
        copy->Z = c.z;
        Frames(1);
        const Quat q = self->transform().localRotation();
        EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1, 1e-5f);
        EXPECT_TRUE(SameRotation(q, c.expected)) << q.x << " " << q.y << " " << q.z << " " << q.w;
        scene.Destroy(self);
        scene.Destroy(target);
    }

    // The world-pose copier mixes all four components; here with w from the target and x from its own.
    GameObject* target = Object("Target", {1, 1, 1}, MakeQuat(0, h, 0, h));
    GameObject* self = Object("Self", Vec3(0), MakeQuat(h, 0, 0, h));
    auto* copy = self->AddComponent<CopyTransform>();
    copy->target = target;
    copy->rotationX = false;
    Frames(1);
    // x stays at the object's own h, while y = h, z = 0 and w = h come from the target.
    // Normalised, the three non-zero components are each 0.577.
    EXPECT_TRUE(SameRotation(self->transform().rotation(), Normalized(MakeQuat(h, h, 0, h))));
    // A quaternion this short has no dependable direction, so the identity is returned instead of
    // a scaled-up remainder.
    EXPECT_EQ(NormalizedOrIdentity(MakeQuat(1e-6f, 0, 0, 1e-6f)), Identity());
}

TEST_F(Utilities, RotatorTurnsAboutItsLocalAxesInScaledTime) {
    // The quarter turn about z separates the spinner's local y axis from the world's, so turning
    // about the world axis would fail the checks below.
    GameObject* parent = Object("Tilted", Vec3(0), AngleAxis(90, {0, 0, 1}));
    GameObject* spinner = Object("Spinner", Vec3(0), Identity(), parent);
    auto* rotator = spinner->AddComponent<Rotator>();
    GameObject* still = Object("Still");
    still->AddComponent<Rotator>();  // default direction: stands still
    Frames(1);
    rotator->direction = {0, 1, 0};
    rotator->speed = 90;
    // 60 frames of 1/60 s make one second, which at 90 degrees per second is a quarter turn.
    Frames(60);
    EXPECT_TRUE(SameRotation(spinner->transform().localRotation(), AngleAxis(90, {0, 1, 0}), 1e-3f));
    scene.time().timeScale = 0.5f;
    // At half time scale the same 60 frames add only 45 degrees, 135 in total.
    Frames(60);
    EXPECT_TRUE(SameRotation(spinner->transform().localRotation(), AngleAxis(135, {0, 1, 0}), 1e-3f));
    EXPECT_EQ(still->transform().localRotation(), Identity());
}

TEST_F(Utilities, MarkerGeometryIsHiddenOnceAtCreation) {
    // The tree is put together within one build, so the renderers and the inactive child are in
    // place when the hider does its work.
    scene.BeginBuild();
    GameObject* marker = Object("Marker");
    auto* own = marker->AddComponent<MeshRenderer>();
    auto* child = Object("Child", Vec3(0), Identity(), marker)->AddComponent<MeshRenderer>();
    GameObject* sleeping = Object("Inactive", Vec3(0), Identity(), marker);
    auto* inactive = sleeping->AddComponent<MeshRenderer>();
    sleeping->SetActive(false);
    marker->AddComponent<DisableAllMeshRenderer>();
    scene.EndBuild();
    EXPECT_FALSE(own->enabled());
    EXPECT_FALSE(child->enabled());
    // The renderer on the inactive child is passed over, and waking the child later does not hide
    // it either, because the hider acts only once.
    EXPECT_TRUE(inactive->enabled());
    sleeping->SetActive(true);
    auto* later = Object("Later", Vec3(0), Identity(), marker)->AddComponent<MeshRenderer>();
    Frames(2);
    EXPECT_TRUE(inactive->enabled());
    EXPECT_TRUE(later->enabled());
}

TEST_F(Utilities, LabelsFaceTheCameraInUse) {
    GameObject* label = Object("Label", {2, 2, 0}, AngleAxis(40, {1, 1, 0}));
    auto* face = label->AddComponent<FaceCamera>();
    Frames(1);  // no rig: left as it is
    EXPECT_TRUE(SameRotation(label->transform().rotation(), AngleAxis(40, {1, 1, 0})));
    EXPECT_FALSE(face->cam);

    scene.BeginBuild();
    GameObject* root = Object("CameraRig");
    auto* front = Object("Front", {0, 1, -10}, Euler(5, 0, 0), root)->AddComponent<Camera>();
    auto* side = Object("Side", {-3, 1, -6}, Euler(0, 30, 0), root)->AddComponent<Camera>();
    auto* rig = root->AddComponent<CameraController>();
    rig->frontCam = front;
    rig->sideCam = side;
    scene.EndBuild();
    Frames(1);
    // The label takes over the camera's rotation instead of turning towards its position: it
    // stands off to the side at (2, 2, 0) and still ends up with exactly the camera's 5 degree
    // pitch.
    EXPECT_TRUE(SameRotation(label->transform().rotation(), Euler(5, 0, 0)));
    EXPECT_EQ(face->cam.get(), front);
    // Slow motion brings the side camera into use, and the label must follow the switch within one
    // frame.
    rig->SlowMotion(0.5f);
    Frames(1);
    EXPECT_TRUE(SameRotation(label->transform().rotation(), Euler(0, 30, 0)));
    // 70 frames pass about 1.17 seconds of tick time, after which the front camera is in use
    // again.
    Frames(70);  // slow motion over
    EXPECT_TRUE(SameRotation(label->transform().rotation(), Euler(5, 0, 0)));
}
