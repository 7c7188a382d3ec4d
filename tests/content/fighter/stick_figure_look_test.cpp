// How the fighter is drawn, on the real template with real physics: joined limbs under a hard hit,
// the far side set apart, the hit flash, and the health bars of fighters close together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "content/fighter/stick_figure_look.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/text_label.h"
#include "game/combat/health_bar_ui.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

using namespace engine;
using MC = game::MovementController;

namespace {

// Gives each test its own scene with arena and camera but no fighter; tests add those with Fighter
// and advance time with Frames. The fixed random seed keeps runs comparable.
class LookTest : public ::testing::Test {
protected:
    std::unique_ptr<Scene> scene;

    void SetUp() override {
        Random::InitState(3);
        content::RegisterFighterTemplates();
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        PhysicsWorld::Of(*scene);
        scene->Instantiate(content::kTestArenaTemplate);
        // Watching the fight plane from −z, as the game's cameras do.
        GameObject* cam = scene->CreateGameObject("Camera");
        cam->transform().SetPosition(Vec3(0, 1.6f, -6.5f));
        cam->AddComponent<Camera>()->fieldOfView = 50;
    }
    // The screen size is shared by the whole process, so a size set by one test has to be put back
    // before the next one reads it.
    void TearDown() override { Screen::SetSize(1920, 1080); }

    // Yaw 0 faces the fighter right (+x) and 180 faces it left. The stick is null, so no joystick
    // moves it. Two fighters made here share the same player and team ids.
    GameObject* Fighter(Vec3 at, float yaw = 0) {
        GameObject* root = scene->Instantiate(content::kFighterTemplate, at);
        root->GetComponent<game::Player>()->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr,
                                                  Vec3(0, yaw, 0), false);
        return root;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Tick(1.0f / 60.0f);
    }
};

// Depth-first search that includes the root itself and returns the first match, or null when the
// name is absent.
GameObject* Find(GameObject* root, const std::string& name) {
    if (root->name() == name) return root;
    for (Transform* c : root->transform().children())
        if (GameObject* f = Find(&c->gameObject(), name)) return f;
    return nullptr;
}

GameObject* Seg(MC* mc, int i) { return &mc->bodyParts[i]->gameObject(); }
// Where the parent holds the child's joint, in world space. The connected anchor is local to the
// body the joint connects to, so `parent` must be that very segment or the point is meaningless.
Vec3 OnParent(MC* mc, int parent, int child) {
    return Seg(mc, parent)->transform().TransformPoint(mc->bodyParts[child]->joint()->connectedAnchor());
}
// The same joint seen from the segment's own side. With no stretch it coincides with OnParent, so
// the distance between the two is the joint's gap.
Vec3 OnSelf(MC* mc, int i) { return Seg(mc, i)->transform().TransformPoint(mc->bodyParts[i]->joint()->anchor()); }

// How far `point` is from where the capsule `mesh` draws a joint: on its axis, one radius in
// from either round end.
float DrawnMiss(GameObject* mesh, const Vec3& point) {
    auto* r = mesh->GetComponent<MeshRenderer>();
    const Mat4 m = mesh->transform().localToWorldMatrix();
    // Half length and radius come from the mesh bounds, which relies on a capsule centred on its
    // origin and lying along y. With a tip of 0.5, a radius of 0.1 and no scaling, the joints are
    // expected at y = 0.4 and y = -0.4.
    const float tip = r->mesh()->boundsMax().y, radius = r->mesh()->boundsMax().x;
    const Vec3 top = Vec3(m * Vec4(0, tip, 0, 1)), bottom = Vec3(m * Vec4(0, -tip, 0, 1));
    const Vec3 axis = Normalized(top - bottom);
    // Taking the nearer end means a caller need not know which end of the capsule belongs to which
    // joint.
    return std::min(glm::length(point - (top - axis * radius)), glm::length(point - (bottom + axis * radius)));
}

}  // namespace

TEST_F(LookTest, LimbsAndTrunkStayJoinedWhileAHardHitStretchesTheJoints) {
    GameObject* root = Fighter(Vec3(0));
    MC* mc = root->GetComponent<MC>();
    Frames(60);
    // The two ends are functions rather than points because the joints move, so they have to be
    // worked out again after every frame.
    struct Drawn {
        const char* mesh;
        std::function<Vec3()> a, b;
    };
    // Each row pairs a capsule with the two joints it must reach. Once a joint is stretched its
    // two sides lie apart, so the choice of OnParent or OnSelf decides which side the drawing has
    // to follow. The forearms end at the hand objects' positions instead of at a joint.
    const Drawn drawn[] = {
        {"BellyMesh", [&] { return OnParent(mc, MC::HIP, MC::BELLY); }, [&] { return OnSelf(mc, MC::CHEST); }},
        {"RightThighMesh", [&] { return OnParent(mc, MC::HIP, MC::RIGHT_THIGH); },
         [&] { return OnParent(mc, MC::RIGHT_THIGH, MC::RIGHT_SHIN); }},
        {"RightShinMesh", [&] { return OnParent(mc, MC::RIGHT_THIGH, MC::RIGHT_SHIN); },
         [&] { return OnSelf(mc, MC::RIGHT_FOOT); }},
        {"LeftThighMesh", [&] { return OnParent(mc, MC::HIP, MC::LEFT_THIGH); },
         [&] { return OnParent(mc, MC::LEFT_THIGH, MC::LEFT_SHIN); }},
        {"LeftShinMesh", [&] { return OnParent(mc, MC::LEFT_THIGH, MC::LEFT_SHIN); },
         [&] { return OnSelf(mc, MC::LEFT_FOOT); }},
        {"RightArmMesh", [&] { return OnParent(mc, MC::CHEST, MC::RIGHT_ARM); },
         [&] { return OnParent(mc, MC::RIGHT_ARM, MC::RIGHT_FOREARM); }},
        {"RightForeArmMesh", [&] { return OnParent(mc, MC::RIGHT_ARM, MC::RIGHT_FOREARM); },
         [&] { return Find(root, "Hand.R")->transform().position(); }},
        {"LeftArmMesh", [&] { return OnParent(mc, MC::CHEST, MC::LEFT_ARM); },
         [&] { return OnParent(mc, MC::LEFT_ARM, MC::LEFT_FOREARM); }},
        {"LeftForeArmMesh", [&] { return OnParent(mc, MC::LEFT_ARM, MC::LEFT_FOREARM); },
         [&] { return Find(root, "Hand.L")->transform().position(); }},
    };
    // The physical gaps: each segment's own anchor against where its parent holds it.
    const std::pair<int, int> joints[] = {{MC::HIP, MC::BELLY},
                                          {MC::BELLY, MC::CHEST},
                                          {MC::CHEST, MC::RIGHT_ARM},
                                          {MC::RIGHT_ARM, MC::RIGHT_FOREARM},
                                          {MC::HIP, MC::RIGHT_THIGH},
                                          {MC::RIGHT_THIGH, MC::RIGHT_SHIN},
                                          {MC::RIGHT_SHIN, MC::RIGHT_FOOT},
                                          {MC::HIP, MC::LEFT_THIGH},
                                          {MC::LEFT_THIGH, MC::LEFT_SHIN},
                                          {MC::LEFT_SHIN, MC::LEFT_FOOT}};

    // The impulse goes into the hip alone, so the other segments are dragged after it through
    // their joints, which is what stretches them.
    mc->hip()->rb()->AddForce(Vec3(600, 0, 0), ForceMode::Impulse);
    float widestGap = 0, widestMiss = 0;
    // Two seconds, measured after every single frame. Keeping the maxima means that a limb which
    // comes apart for just one frame still fails the test.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        for (auto [parent, child] : joints)
            widestGap = std::max(widestGap, glm::length(OnSelf(mc, child) - OnParent(mc, parent, child)));
        for (const Drawn& d : drawn) {
            GameObject* mesh = Find(root, d.mesh);
            ASSERT_NE(mesh, nullptr) << d.mesh;
            widestMiss = std::max({widestMiss, DrawnMiss(mesh, d.a()), DrawnMiss(mesh, d.b())});
        }
    }
    std::printf("widest joint gap %.4f, widest drawn miss %.5f\n", widestGap, widestMiss);
    EXPECT_GT(widestGap, 0.01f);    // the hit did pull joints apart...
    // The tolerance is a fifth of the gap demanded above, so this check says something only
    // because the joints really did open.
    EXPECT_LT(widestMiss, 0.002f);  // ...and the drawn figure stayed on its joints throughout
}

TEST_F(LookTest, TheSideAwayFromTheCameraIsThinnerAndHazedWhicheverWayTheFighterFaces) {
    // Facing right (+x) the fighter's right side is away from a camera at −z; facing left, its left.
    struct Case {
        float yaw;
        const char* far;
        const char* near;
    };
    for (const Case& c : {Case{0, "RightThighMesh", "LeftThighMesh"}, Case{180, "LeftThighMesh", "RightThighMesh"}}) {
        SCOPED_TRACE(c.yaw);
        GameObject* root = Fighter(Vec3(0), c.yaw);
        Frames(30);
        GameObject* farLeg = Find(root, c.far);
        GameObject* nearLeg = Find(root, c.near);
        EXPECT_GT(farLeg->GetComponent<MeshRenderer>()->material().overlay.a, 0.2f);
        // Exactly zero, so neither haze nor a leftover flash may tint the near leg: both show up
        // as overlay alpha.
        EXPECT_EQ(nearLeg->GetComponent<MeshRenderer>()->material().overlay.a, 0.0f);
        // Against a near leg of width 1.0 the far one must be below 0.9.
        EXPECT_LT(farLeg->transform().localScale().x, nearLeg->transform().localScale().x * 0.9f);
        // The next case puts its fighter on the same spot, so this one is removed and a frame run
        // before that.
        scene->Destroy(root);
        Frames(1);
    }
}

TEST_F(LookTest, APushedSegmentFlashesBrieflyAndAloneAmongTheTrunk) {
    GameObject* root = Fighter(Vec3(0));
    MC* mc = root->GetComponent<MC>();
    Frames(30);
    mc->chest()->Push(Vec3(30, 0, 0), ForceMode::Impulse);
    Frames(1);
    // Looks the material up afresh at each call, so the same name can be read again after more
    // frames.
    auto overlay = [&](const char* name) {
        return Find(root, name)->GetComponent<MeshRenderer>()->material().overlay.a;
    };
    EXPECT_GT(overlay("ChestMesh"), 0.3f);
    // The head lights up with the chest although only the chest was pushed, while the hip below
    // stays clear.
    EXPECT_GT(overlay("HeadMesh"), 0.3f);
    EXPECT_EQ(overlay("HipMesh"), 0.0f);
    // A third of a second later the flash must be gone completely, not merely faded.
    Frames(20);
    EXPECT_EQ(overlay("ChestMesh"), 0.0f);
}

TEST_F(LookTest, HealthBarsOfFightersCloseTogetherStackAndTheirTextStaysReadable) {
    // At the same field of view a world unit covers only two thirds as many pixels at 480 as at
    // 720, so the bars need a larger scale to keep their text readable.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{854, 480}}) {
        SCOPED_TRACE(h);
        Screen::SetSize(w, h);
        // The two stand 0.4 apart and face each other, close enough for their bars to compete for
        // the same place.
        GameObject* a = Fighter(Vec3(-0.2f, 0, 0));
        GameObject* b = Fighter(Vec3(0.2f, 0, 0), 180);
        Frames(20);
        std::vector<game::HealthBarUI*> bars = {Find(a, "HealthBar")->GetComponent<game::HealthBarUI>(),
                                                Find(b, "HealthBar")->GetComponent<game::HealthBarUI>()};
        // Apart along the camera's up by at least half of each bar's height (each bar is scaled for
        // its own distance from the camera).
        Camera* camera = Camera::Active(*scene);
        const Vec3 up = camera->transform().rotation() * Vec3(0, 1, 0);
        // Projecting on the camera's up direction drops any sideways or depth distance, so bars
        // that are merely side by side do not count as apart.
        const float apart = std::abs(glm::dot(bars[0]->transform().position() - bars[1]->transform().position(), up));
        // Half of each height is the distance at which two centred bars just touch. With
        // footprints 0.3 high and scales of 1.0 and 1.2, that is 0.5 * (0.30 + 0.36) = 0.33.
        EXPECT_GE(apart, 0.5f * (bars[0]->footprint.y * bars[0]->screenScale() +
                                 bars[1]->footprint.y * bars[1]->screenScale()) -
                             1e-3f);
        for (game::HealthBarUI* bar : bars) {
            // World text height times the bar's scale times pixels per unit gives pixels on
            // screen: 0.1 * 1.5 * 100 would be 15.
            const float pixels = bar->healthTextLabel->characterSize * bar->screenScale() *
                                 camera->PixelsPerUnitAt(bar->transform().position(), h);
            EXPECT_GE(pixels, bar->healthTextLabel->minPixelHeight - 0.01f);
        }
        scene->Destroy(a);
        scene->Destroy(b);
        Frames(1);
    }
}
