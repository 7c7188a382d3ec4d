// What a renderer is given each frame: the null renderer, the draw lists, poses between game frames.
#include <gtest/gtest.h>

#include "content/render_test/render_test_scene.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"

using namespace engine;

namespace {
struct GuiProbe : Component {
    int calls = 0;
    void OnGUI() override {
        ++calls;
        Draw2D::FillRect({10, 10, 100, 50}, Color::Red());
        Draw2D::Text("hi", Vec2(10, 10), 30, Color::White());
    }
};
}  // namespace

TEST(NullRenderer, RunsTheRenderTestSceneAndDrawsNothing) {
    content::RegisterRenderTestScene();
    Scene scene;
    auto* renderer = scene.AddOwnedSystem<NullRenderer>();
    ASSERT_TRUE(scene.Instantiate("render-test"));
    auto* probe = scene.CreateGameObject("Gui")->AddComponent<GuiProbe>();
    for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->framesRendered(), 30u);
    EXPECT_EQ(probe->calls, 30);
    const RenderStats& s = renderer->lastFrame();
    EXPECT_EQ(s.meshes, 6);
    EXPECT_GT(s.particles, 0);
    EXPECT_EQ(s.guiCommands, 2);
    EXPECT_EQ(s.drawCalls, 0);
    EXPECT_TRUE(Draw2D::commands().empty());  // forgotten after the frame

    // Disabled renderers and inactive objects are not gathered.
    scene.Find("RenderTest/RedSphere")->GetComponent<MeshRenderer>()->SetEnabled(false);
    scene.Find("RenderTest/BlueBox")->SetActive(false);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->lastFrame().meshes, 4);
}

namespace {
// Draws nothing; counts the frames it was asked to draw and keeps the last queue's sizes.
struct CountingRenderer final : Renderer {
    int frames = 0;
    size_t meshes = 0, shadows = 0, labels = 0;
    bool lit = false;

protected:
    void Draw(const RenderQueue& q, const std::vector<Draw2D::Command>&, RenderStats&) override {
        ++frames;
        meshes = q.meshes.size();
        shadows = q.shadows.size();
        labels = q.labels.size();
        lit = q.light != nullptr;
    }
};

struct LateGui : Component {
    bool drawn = false;
    void OnGUI() override { drawn = true; }
};
struct AddsGuiInUpdate : Component {
    LateGui* added = nullptr;
    void Update() override {
        if (!added) added = gameObject().AddComponent<LateGui>();
    }
};
}  // namespace

// The queue holds what is enabled on active objects and not destroyed, whatever happened to it
// since it entered its list; a component added during Update draws its GUI in that same frame.
TEST(Renderer, GathersFromTheDrawListsWhatIsEnabledActiveAndAlive) {
    Scene scene;
    auto* renderer = scene.AddOwnedSystem<CountingRenderer>();
    GameObject* a = scene.CreateGameObject("A");
    auto* ma = a->AddComponent<MeshRenderer>(Primitives::UnitBox());
    a->AddComponent<BlobShadow>();
    GameObject* b = scene.CreateGameObject("B", &a->transform());
    b->AddComponent<MeshRenderer>(Primitives::UnitSphere());
    b->AddComponent<TextLabel>()->text = "b";
    scene.CreateGameObject("Empty")->AddComponent<MeshRenderer>();  // no mesh: nothing to draw
    scene.CreateGameObject("Light")->AddComponent<DirectionalLight>();
    auto* adder = scene.CreateGameObject("Gui")->AddComponent<AddsGuiInUpdate>();
    scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->frames, 1);
    EXPECT_EQ(renderer->meshes, 2u);
    EXPECT_EQ(renderer->shadows, 1u);
    EXPECT_EQ(renderer->labels, 1u);
    EXPECT_TRUE(renderer->lit);
    ASSERT_TRUE(adder->added);
    EXPECT_TRUE(adder->added->drawn);

    ma->SetEnabled(false);
    b->SetActive(false);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->meshes, 0u);
    EXPECT_EQ(renderer->shadows, 1u);
    EXPECT_EQ(renderer->labels, 0u);

    ma->SetEnabled(true);
    b->SetActive(true);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->meshes, 2u);
    // Destroyed this frame: gone from the queue before its object is.
    struct DestroysInUpdate : Component {
        GameObject* victim = nullptr;
        void Update() override {
            if (victim) scene().Destroy(victim);
            victim = nullptr;
        }
    };
    scene.CreateGameObject("Destroyer")->AddComponent<DestroysInUpdate>()->victim = b;
    scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->meshes, 1u);
    EXPECT_EQ(renderer->labels, 0u);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->meshes, 1u);
}

namespace {
// Keeps the poses the last frame drew.
struct PoseRenderer final : Renderer {
    std::vector<Mat4> meshModels;
    std::vector<Vec3> shadows;
    Vec3 eye{0};
    void Draw(const RenderQueue& q, const std::vector<Draw2D::Command>&, RenderStats&) override {
        meshModels = q.meshModels;
        shadows = q.shadowPositions;
        eye = q.eye;
    }
};
// Moves its object from `from` to `to` (and turns it a quarter about y) when its frame comes.
struct Mover : Component {
    Vec3 to{0};
    bool turn = false;
    void Update() override {
        transform().SetPosition(to);
        if (turn) transform().SetRotation(Euler(0, 90, 0));
    }
};
}  // namespace

// Drawn between game frames, a pose lies between the state the last game frame left and the one
// this frame makes, as far along as the renderer is told; only the frame after the poses were
// kept draws that way, a jump is drawn where it lands, and what the game runs is the same.
TEST(Renderer, DrawsEachPoseBetweenTheGameFrameBeforeAndItsOwn) {
    Scene scene;
    auto* renderer = scene.AddOwnedSystem<PoseRenderer>();
    GameObject* a = scene.CreateGameObject("A");
    a->AddComponent<MeshRenderer>(Primitives::UnitBox());
    a->AddComponent<BlobShadow>();
    auto* mover = a->AddComponent<Mover>();
    GameObject* cam = scene.CreateGameObject("Camera");
    cam->AddComponent<Camera>();
    auto* camMover = cam->AddComponent<Mover>();
    camMover->to = Vec3(0, 0, -10);
    scene.Tick(1.0f / 60);  // both where they start: A at the origin, the camera at z = -10

    mover->to = Vec3(0.8f, 0, 0);
    mover->turn = true;
    camMover->to = Vec3(0.4f, 0, -10);
    renderer->KeepPoses(scene, 0.25f);
    scene.Tick(1.0f / 60);
    ASSERT_EQ(renderer->meshModels.size(), 1u);
    const Mat4& m = renderer->meshModels[0];
    EXPECT_NEAR(m[3].x, 0.2f, 1e-5f);  // a quarter of the way from 0 to 0.8
    EXPECT_NEAR(renderer->shadows[0].x, 0.2f, 1e-5f);
    EXPECT_NEAR(renderer->eye.x, 0.1f, 1e-5f);
    // A quarter of the quarter turn: +x turned 22.5 degrees about y.
    const Vec3 xAxis = Normalized(Vec3(m[0]));
    EXPECT_NEAR(xAxis.x, std::cos(glm::radians(22.5f)), 1e-4f);
    EXPECT_NEAR(xAxis.z, -std::sin(glm::radians(22.5f)), 1e-4f);
    // The game itself is where the frame put it.
    EXPECT_EQ(a->transform().position(), Vec3(0.8f, 0, 0));

    // The next frame, with no poses kept for it, draws the state as it stands.
    mover->to = Vec3(1.2f, 0, 0);
    scene.Tick(1.0f / 60);
    EXPECT_NEAR(renderer->meshModels[0][3].x, 1.2f, 1e-5f);

    // A jump further than a game frame's motion is drawn where it lands; something that was not
    // drawn when the poses were kept is drawn where it is; 1 draws the frame's own poses.
    for (const float alpha : {0.5f, 1.0f}) {
        mover->to = Vec3(1.2f + 5 * alpha, 0, 0);
        renderer->KeepPoses(scene, alpha);
        GameObject* b = scene.CreateGameObject("B");
        b->transform().SetPosition(Vec3(0, 3, 0));
        b->AddComponent<MeshRenderer>(Primitives::UnitBox());
        scene.Tick(1.0f / 60);
        ASSERT_EQ(renderer->meshModels.size(), 2u);
        EXPECT_NEAR(renderer->meshModels[0][3].x, 1.2f + 5 * alpha, 1e-5f);
        EXPECT_NEAR(renderer->meshModels[1][3].y, 3.0f, 1e-5f);
        scene.Destroy(b);
        scene.Tick(1.0f / 60);
    }

    // A renderer that draws nothing keeps nothing (headless runs pay nothing for it).
    Scene headless;
    auto* null = headless.AddOwnedSystem<NullRenderer>();
    headless.CreateGameObject("C")->AddComponent<MeshRenderer>(Primitives::UnitBox());
    null->KeepPoses(headless, 0.5f);
    headless.Tick(1.0f / 60);
    EXPECT_EQ(null->lastFrame().meshes, 1);
}
