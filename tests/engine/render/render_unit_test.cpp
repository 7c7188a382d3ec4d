// Renderer behaviour that needs no GL context: meshes, material instances, particles, lines and
// trails, fonts and images falling back, screen conversions, and the null renderer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "content/render_test/render_test_scene.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/text_label.h"

using namespace engine;

TEST(Primitives, AreConsistentClosedShapesOfTheRequestedSize) {
    struct Case {
        const char* name;
        MeshPtr mesh;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"box", Primitives::Box(Vec3(2, 1, 4)), Vec3(-1, -0.5f, -2), Vec3(1, 0.5f, 2)},
        {"sphere", Primitives::Sphere(0.5f), Vec3(-0.5f), Vec3(0.5f)},
        {"coarse sphere", Primitives::Sphere(0.5f, 6, 4), Vec3(-0.5f, -0.5f, -0.433f), Vec3(0.5f, 0.5f, 0.433f)},
        {"dome", Primitives::Dome(0.5f), Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0.5f, 0.5f)},
        {"capsule", Primitives::Capsule(0.25f, 2.0f), Vec3(-0.25f, -1, -0.25f), Vec3(0.25f, 1, 0.25f)},
        {"short capsule", Primitives::Capsule(0.5f, 0.2f), Vec3(-0.5f), Vec3(0.5f)},
        {"cylinder", Primitives::Cylinder(0.5f, 2.0f), Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
        {"cone", Primitives::Cone(0.5f, 1.0f), Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f)},
        {"plane", Primitives::Plane(10), Vec3(-5, 0, -5), Vec3(5, 0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData& d = c.mesh->data();
        ASSERT_TRUE(d.IsConsistent());
        EXPECT_GT(d.triangles.size(), 0u);
        EXPECT_EQ(d.normals.size(), d.vertices.size());
        // No triangle is a line (the bands that close at a pole are fans); a capsule no longer than
        // it is wide keeps its middle band, of no height, as every capsule has one.
        for (size_t t = 0; t + 2 < d.triangles.size() && std::string(c.name) != "short capsule"; t += 3) {
            const Vec3 a = d.vertices[d.triangles[t]], b = d.vertices[d.triangles[t + 1]], c = d.vertices[d.triangles[t + 2]];
            EXPECT_GT(glm::length(glm::cross(b - a, c - a)), 1e-6f) << "triangle " << t / 3;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.mesh->boundsMin()[k], c.min[k], 1e-3f);
            EXPECT_NEAR(c.mesh->boundsMax()[k], c.max[k], 1e-3f);
        }
        // Normals point away from the centre (outward) on the closed shapes.
        if (std::string(c.name) == "plane") continue;
        for (size_t i = 0; i < d.vertices.size(); ++i) {
            const bool atCentre = glm::length(d.vertices[i]) <= 1e-3f;
            EXPECT_TRUE(atCentre || glm::dot(d.normals[i], d.vertices[i]) >= -1e-4f) << "vertex " << i;
        }
    }
}

// The same primitive asked for twice is one mesh while it is held; other sizes are other meshes.
TEST(Primitives, TheSameSizesShareOneMeshWhileItIsHeld) {
    MeshPtr a = Primitives::Capsule(0.05f, 0.3f);
    EXPECT_EQ(Primitives::Capsule(0.05f, 0.3f), a);
    EXPECT_NE(Primitives::Capsule(0.05f, 0.31f), a);
    // The optional third argument is part of what identifies a shared mesh, even with equal sizes.
    EXPECT_NE(Primitives::Capsule(0.05f, 0.3f, 12), a);
    // Both temporaries live until the whole expression ends, so the second mesh cannot reuse the
    // first one's address and compare equal by accident.
    EXPECT_NE(Primitives::Sphere(0.05f), Primitives::Sphere(0.06f));
    EXPECT_NE(Primitives::Cylinder(0.05f, 0.3f), Primitives::Cone(0.05f, 0.3f));
    // A weak pointer watches the mesh without keeping it alive.
    const std::weak_ptr<Mesh> held = a;
    a.reset();
    EXPECT_TRUE(held.expired()); // nobody holds it: the table keeps it no longer
    // Asking again after expiry has to build a new mesh, not hand out the dead entry.
    EXPECT_TRUE(Primitives::Capsule(0.05f, 0.3f)->data().IsConsistent());
}

// A primitive drawn as its base (the base's halves moved apart by the stretch, then scaled) is
// the primitive itself: every vertex lands where the primitive's own vertex is.
TEST(Primitives, DrawnAsTheirBaseTheyAreThemselves) {
    const MeshPtr cases[] = {Primitives::Box(Vec3(2, 0.5f, 3)),       Primitives::Sphere(0.17f),
                             Primitives::Capsule(0.045f, 0.4f),       Primitives::Capsule(0.5f, 0.2f),
                             Primitives::Capsule(0.5f, 2.0f, 12, 4), Primitives::Cylinder(0.3f, 0.6f),
                             Primitives::Cone(0.4f, 1.8f),           Primitives::Dome(0.8f)};
    for (const MeshPtr& m : cases) {
        const Mesh::Form& form = m->form();
        ASSERT_TRUE(form.base);
        const MeshData& own = m->data();
        const MeshData& base = form.base->data();
        ASSERT_EQ(base.vertices.size(), own.vertices.size());
        for (size_t i = 0; i < own.vertices.size(); ++i) {
            Vec3 p = base.vertices[i];
            p.y += (p.y > 0 ? 1.0f : p.y < 0 ? -1.0f : 0.0f) * form.stretch;
            p *= form.scale;
            ASSERT_NEAR(glm::length(p - own.vertices[i]), 0.0f, 1e-5f) << "vertex " << i;
        }
        // Sizes share the base, and the base has no base of its own.
        EXPECT_FALSE(form.base->form().base);
    }
    EXPECT_EQ(Primitives::Capsule(0.045f, 0.4f)->form().base, Primitives::Capsule(0.1f, 0.3f)->form().base);
    EXPECT_EQ(Primitives::Sphere(0.17f)->form().base, Primitives::UnitSphere());
    EXPECT_FALSE(Primitives::Sphere(0.0f)->form().base); // a degenerate size draws itself
}

// Round bases carry coarser levels, coarsest first, each a closed shape of its own sides.
TEST(Primitives, RoundBasesHaveCoarserLevelsOfDetail) {
    const MeshPtr sphere = Primitives::UnitSphere(), box = Primitives::UnitBox();
    EXPECT_EQ(sphere->segments(), 24);
    std::vector<int> sides;
    size_t previous = 0;
    for (const Mesh::Level& level : sphere->levels()) {
        sides.push_back(level.segments);
        EXPECT_TRUE(level.mesh->data().IsConsistent());
        EXPECT_GT(level.mesh->data().triangles.size(), previous);
        previous = level.mesh->data().triangles.size();
    }
    EXPECT_EQ(sides, (std::vector<int>{6, 8, 12, 16}));
    EXPECT_LT(previous, sphere->data().triangles.size());
    EXPECT_EQ(Primitives::Capsule(0.5f, 2.0f, 8, 2)->form().base->levels().size(), 1u); // only 6 is below 8
    EXPECT_TRUE(box->levels().empty());
}

TEST(Mesh, ComputesMissingNormalsAndCountsChanges) {
    MeshData d;
    d.vertices = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    // The winding decides the side: from vertex 0 the edges are (0,0,1) and (1,0,0), and their
    // cross product is (0,1,0). The order 0, 1, 2 would give a normal pointing down.
    d.triangles = {0, 2, 1};
    Mesh mesh(d);
    ASSERT_EQ(mesh.data().normals.size(), 3u);
    EXPECT_NEAR(mesh.data().normals[0].y, 1.0f, 1e-5f);
    const auto v = mesh.version();
    // The data is the same as before, yet the version must rise: it counts calls to SetData, not
    // differences.
    mesh.SetData(d);
    EXPECT_GT(mesh.version(), v);
}

TEST(MeshRenderer, RecolouringOneInstanceOfATemplateLeavesTheOtherAlone) {
    Scene scene;
    // The builder runs anew for each Instantiate, so every stick gets its own renderer, while
    // UnitCapsule hands both the same mesh.
    TemplateBuilder stick = [](Scene& s) {
        GameObject* go = s.CreateGameObject("Stick");
        go->AddComponent<MeshRenderer>(Primitives::UnitCapsule(), Color(0.5f, 0.5f, 0.5f));
        return go;
    };
    auto* a = scene.Instantiate(stick)->GetComponent<MeshRenderer>();
    auto* b = scene.Instantiate(stick)->GetComponent<MeshRenderer>();
    ASSERT_EQ(a->mesh(), b->mesh()); // the mesh is shared ...
    a->material().color = Color(1, 0, 0);
    EXPECT_EQ(a->color(), Color(1, 0, 0)); // ... the material is not
    EXPECT_EQ(b->color(), Color(0.5f, 0.5f, 0.5f));
}

namespace {
// Returns an effect on an inactive object, so playOnAwake and the bursts are in place before
// activation reads them. The caller has to activate it. With randomness at 0 each lifetime is
// exactly 0.5 s, which lets tests count particles by time.
ParticleSystem* MakeBurst(Scene& scene, int count, bool playOnAwake = true) {
    GameObject* go = scene.CreateGameObject("Burst");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->bursts = {{0.0f, count}};
    ps->startLifetime = 0.5f;
    ps->randomness = 0;
    return ps;
}
} // namespace

TEST(ParticleSystem, BurstPlaysOnActivationDiesOutAndRestartsOnReactivation) {
    Scene scene;
    ParticleSystem* ps = MakeBurst(scene, 25);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject().SetActive(true);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 25);
    for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60); // one second: past lifetime and duration
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isAlive());

    // A pooled effect taken again plays again.
    ps->gameObject().SetActive(false);
    ps->gameObject().SetActive(true);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 25);
}

TEST(ParticleSystem, RateLoopingStopClearAndLimits) {
    Scene scene;
    ParticleSystem* ps = MakeBurst(scene, 0);
    // With no bursts left, the rate is the only source of particles.
    ps->bursts.clear();
    ps->rateOverTime = 100;
    ps->looping = true;
    ps->startLifetime = 10;
    ps->maxParticles = 1000;
    ps->gameObject().SetActive(true);
    // 120 ticks of 1/60 s at 100 particles per second make 200. The lifetime of 10 s and the limit
    // of 1000 keep deaths and the cap out of the sum; the slack of 2 allows for fractions carried
    // between frames.
    for (int i = 0; i < 120; ++i) scene.Tick(1.0f / 60); // two seconds across two cycles
    EXPECT_NEAR(ps->particleCount(), 200, 2);
    EXPECT_TRUE(ps->isPlaying());

    ps->Stop();
    // A further tick at this rate would add one or two particles if Stop had not ended emission.
    scene.Tick(1.0f / 60);
    EXPECT_NEAR(ps->particleCount(), 200, 2); // live ones stay after Stop
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);

    ps->maxParticles = 10;
    // The limit applies to manual emission too: 50 are asked for and 10 fit.
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST(ParticleSystem, MovesUnderGravityAndChangesColourAndSizeOverLife) {
    Scene scene;
    // Automatic play is off, so the particle emitted by hand is the only one.
    ParticleSystem* ps = MakeBurst(scene, 1, false);
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->startSize = 1;
    ps->endSize = 0;
    ps->startColor = Color(1, 0, 0, 1);
    ps->endColor = Color(0, 0, 1, 0);
    ps->startLifetime = 1;
    ps->gameObject().SetActive(true);
    EXPECT_EQ(ps->particleCount(), 0); // not playOnAwake
    ps->Emit(1);
    // Steps the effect directly, without a scene tick, to the middle of its one-second life. Size,
    // red and alpha each run from 1 to 0 and so stand at 0.5.
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    // A fall from rest at 9.81 covers about 0.5 * 9.81 * 0.25 = 1.2 units in half a second. The
    // looser bound leaves room for the integration method.
    EXPECT_LT(p.position.y, -1.0f);
    EXPECT_NEAR(ps->SizeOf(p), 0.5f, 1e-4f);
    EXPECT_NEAR(ps->ColorOf(p).r, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 1e-4f);
}

TEST(ParticleSystem, SpreadKeepsDirectionsInsideTheCone) {
    Scene scene;
    ParticleSystem* ps = MakeBurst(scene, 200);
    ps->spreadAngle = 20;
    ps->gameObject().transform().SetRotation(Euler(90, 0, 0)); // up turns to +z
    ps->gameObject().SetActive(true);
    scene.Tick(1.0f / 60);
    ASSERT_EQ(ps->particleCount(), 200);
    // The cone's axis is the object's up direction, so it has turned with the object. The extra
    // 0.01 degrees absorbs rounding at the rim.
    for (const auto& p : ps->particles()) EXPECT_LE(Angle(p.velocity, Vec3(0, 0, 1)), 20.01f);
}

TEST(LineAndTrail, PositionsAndFadingPoints) {
    Scene scene;
    GameObject* go = scene.CreateGameObject("Line");
    go->transform().SetPosition(Vec3(10, 0, 0));
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(1, Vec3(1, 2, 3));
    line->SetPosition(7, Vec3(9)); // out of range: ignored
    EXPECT_EQ(line->GetPosition(1), Vec3(1, 2, 3));
    // Reading out of range gives the zero vector, which also shows that the write above was
    // dropped.
    EXPECT_EQ(line->GetPosition(7), Vec3(0));
    line->useWorldSpace = false;
    // Outside world space the points are relative to the object: (1, 2, 3) plus its position (10,
    // 0, 0).
    EXPECT_EQ(line->WorldPositions()[1], Vec3(11, 2, 3));

    auto* trail = scene.CreateGameObject("Trail")->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    for (int i = 0; i < 10; ++i) {
        // One unit per tick makes each point recognisable by its x, so the newest must be at 9.
        trail->transform().SetPosition(Vec3(static_cast<float>(i), 0, 0));
        scene.Tick(1.0f / 60);
    }
    // Only the points of the last 0.1 s remain, oldest first.
    ASSERT_GE(trail->points().size(), 5u);
    // 0.1 s spans 6 ticks; the range from 5 to 8 allows for points right at the age limit.
    EXPECT_LE(trail->points().size(), 8u);
    EXPECT_EQ(trail->points().back().position, Vec3(9, 0, 0));
    trail->emitting = false;
    // Existing points keep ageing with emission off, and 10 ticks are about 0.17 s, longer than
    // the trail's 0.1 s.
    for (int i = 0; i < 10; ++i) scene.Tick(1.0f / 60);
    EXPECT_TRUE(trail->points().empty());
}

TEST(Fallbacks, MissingFontAndImageLogOneErrorAndStillWork) {
    LogCapture log;
    FontPtr font = Font::Load("/nonexistent/font.ttf");
    // A failed load still returns a usable font, so callers get no null pointer to handle.
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->builtIn());
    EXPECT_GT(font->Measure("Hello", 10).x, 0);
    TexturePtr tex = Texture::Load("/nonexistent/picture.png");
    EXPECT_EQ(tex, Texture::White());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf"));
    EXPECT_TRUE(log.Contains("/nonexistent/picture.png"));
}

TEST(Font, LayoutAlignsLinesAndMeasuresBlocks) {
    FontPtr font = Font::Default();
    const Vec2 one = font->Measure("AB", 20);
    const Vec2 two = font->Measure("AB\nAB", 20);
    // Each line adds the same height, and the block is as wide as its widest line.
    EXPECT_NEAR(two.y, 2 * one.y, 1e-4f);
    EXPECT_NEAR(two.x, one.x, 1e-4f);
    std::vector<Font::Quad> quads;
    font->Layout("AB", 20, TextAlign::Center, quads);
    ASSERT_EQ(quads.size(), 2u);
    // Centred text straddles x = 0: the first glyph starts left of it and the last ends right of
    // it.
    EXPECT_LT(quads[0].p0.x, 0);
    EXPECT_GT(quads[1].p1.x, 0);
    quads.clear();
    font->Layout("a b\xC3\xA9\xFF", 20, TextAlign::Left, quads); // space draws nothing; bad UTF-8 shows '?'
    // The four are a, b, the two-byte character as one glyph, and the question mark for the stray
    // byte.
    EXPECT_EQ(quads.size(), 4u);
}

TEST(Screen, ReferenceCanvasFollowsTheScreen) {
    Screen::SetSize(1280, 720);
    // Width and height give the same ratio here, 1280/1920 = 720/1080 = 2/3, so the match setting
    // has no influence. The screen centre (640, 360) divided by 2/3 is (960, 540).
    EXPECT_NEAR(Screen::referenceScale(), 1280.0f / 1920.0f, 1e-5f);
    const Vec2 r = Screen::ScreenToReference(Vec2(640, 360));
    EXPECT_NEAR(r.x, 960, 1e-3f);
    EXPECT_NEAR(r.y, 540, 1e-3f);
    Screen::SetSize(1000, 1000);
    // On a square screen the setting matters: 1 fixes the reference height at 1080, 0 fixes the
    // width at 1920.
    Screen::SetMatchWidthOrHeight(1);
    EXPECT_NEAR(Screen::referenceSize().y, 1080, 1e-2f);
    Screen::SetMatchWidthOrHeight(0);
    EXPECT_NEAR(Screen::referenceSize().x, 1920, 1e-2f);
    // Screen is global, so a half-way match and a 1920 by 1080 size are left for the tests that
    // follow.
    Screen::SetMatchWidthOrHeight(0.5f);
    Screen::SetSize(1920, 1080);
}

TEST(Camera, ProjectsWithPlusXToTheRightAndTheEnabledOneRenders) {
    Scene scene;
    GameObject* a = scene.CreateGameObject("A");
    a->transform().SetPosition(Vec3(0, 0, -10));
    auto* camA = a->AddComponent<Camera>();
    auto* camB = scene.CreateGameObject("B")->AddComponent<Camera>();
    camB->SetEnabled(false);
    EXPECT_EQ(Camera::Active(scene), camA);
    camA->SetEnabled(false);
    camB->SetEnabled(true);
    EXPECT_EQ(Camera::Active(scene), camB);

    // This camera is disabled by now; projection works regardless, since being enabled only
    // matters for which camera is active. The z result is the distance in front of the camera, 10
    // from z = -10 to the origin.
    const Vec3 centre = camA->WorldToScreenPoint(Vec3(0, 0, 0), 800, 600);
    EXPECT_NEAR(centre.x, 400, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_GT(camA->WorldToScreenPoint(Vec3(1, 0, 0), 800, 600).x, 400);
    // Screen y grows downwards, so a higher point has a smaller y.
    EXPECT_LT(camA->WorldToScreenPoint(Vec3(0, 1, 0), 800, 600).y, 300); // up is up
    Vec3 origin, dir;
    camA->ScreenPointToRay(Vec2(400, 300), 800, 600, origin, dir);
    // The ray through the middle of the screen runs straight along the camera's view, which is +z
    // without rotation.
    EXPECT_NEAR(dir.z, 1, 1e-4f);
}

// The active camera follows every way a camera comes and goes: depth, its object's activation,
// destruction (at once, before the object is deleted) and a camera added later.
TEST(Camera, ActiveFollowsDepthActivationAndDestruction) {
    Scene scene;
    auto* low = scene.CreateGameObject("Low")->AddComponent<Camera>();
    GameObject* highObject = scene.CreateGameObject("High");
    auto* high = highObject->AddComponent<Camera>();
    // The greater depth wins; the other camera keeps its default.
    high->depth = 1;
    EXPECT_EQ(Camera::Active(scene), high);
    highObject->SetActive(false);
    EXPECT_EQ(Camera::Active(scene), low);
    highObject->SetActive(true);
    EXPECT_EQ(Camera::Active(scene), high);
    scene.Destroy(highObject);
    // Checked before the tick: Destroy takes the camera out of the choice at once, though the
    // object is deleted later.
    EXPECT_EQ(Camera::Active(scene), low);
    scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(Camera::Active(scene), low);
    auto* later = scene.CreateGameObject("Later")->AddComponent<Camera>();
    later->depth = 2;
    EXPECT_EQ(Camera::Active(scene), later);
    scene.Destroy(low);
    scene.Destroy(&later->gameObject());
    scene.Tick(1.0f / 60.0f);
    // With no camera left the answer is null, so callers have to expect it.
    EXPECT_EQ(Camera::Active(scene), nullptr);
}

TEST(RenderSettings, AmbientChangesOnlyWhenRefreshed) {
    RenderSettings::Reset();
    SkyMaterial sky;
    sky.top = Color(1, 0, 0);
    RenderSettings::SetSky(sky);
    // A new sky alone leaves the ambient colour as it was; UpdateEnvironment is the step that
    // derives it from the sky.
    EXPECT_NE(RenderSettings::ambientSky(), Color(1, 0, 0));
    RenderSettings::UpdateEnvironment();
    EXPECT_EQ(RenderSettings::ambientSky(), Color(1, 0, 0));
    RenderSettings::Reset();
}

namespace {
// Issues exactly two draw commands per call, the number the renderer's GUI counter is checked
// against.
struct GuiProbe : Component {
    int calls = 0;
    void OnGUI() override {
        ++calls;
        Draw2D::FillRect({10, 10, 100, 50}, Color::Red());
        Draw2D::Text("hi", Vec2(10, 10), 30, Color::White());
    }
};
} // namespace

TEST(NullRenderer, RunsTheRenderTestSceneAndDrawsNothing) {
    // Registration makes the name known, so it has to come before Instantiate looks it up.
    content::RegisterRenderTestScene();
    Scene scene;
    // As a system of the scene, the renderer runs once in each Tick; 30 ticks therefore give 30
    // frames.
    auto* renderer = scene.AddOwnedSystem<NullRenderer>();
    ASSERT_TRUE(scene.Instantiate("render-test"));
    auto* probe = scene.CreateGameObject("Gui")->AddComponent<GuiProbe>();
    for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 60);
    EXPECT_EQ(renderer->framesRendered(), 30u);
    EXPECT_EQ(probe->calls, 30);
    const RenderStats& s = renderer->lastFrame();
    // The null renderer still gathers and counts what a frame would show, though it issues no draw
    // calls.
    EXPECT_EQ(s.meshes, 6);
    EXPECT_GT(s.particles, 0);
    EXPECT_EQ(s.guiCommands, 2);
    EXPECT_EQ(s.drawCalls, 0);
    EXPECT_TRUE(Draw2D::commands().empty()); // forgotten after the frame

    // Disabled renderers and inactive objects are not gathered.
    scene.Find("RenderTest/RedSphere")->GetComponent<MeshRenderer>()->SetEnabled(false);
    scene.Find("RenderTest/BlueBox")->SetActive(false);
    scene.Tick(1.0f / 60);
    // One renderer disabled and one object inactive take the count from 6 to 4.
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
} // namespace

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
    scene.CreateGameObject("Empty")->AddComponent<MeshRenderer>(); // no mesh: nothing to draw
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
} // namespace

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
    scene.Tick(1.0f / 60); // both where they start: A at the origin, the camera at z = -10

    mover->to = Vec3(0.8f, 0, 0);
    mover->turn = true;
    camMover->to = Vec3(0.4f, 0, -10);
    renderer->KeepPoses(scene, 0.25f);
    scene.Tick(1.0f / 60);
    ASSERT_EQ(renderer->meshModels.size(), 1u);
    const Mat4& m = renderer->meshModels[0];
    EXPECT_NEAR(m[3].x, 0.2f, 1e-5f); // a quarter of the way from 0 to 0.8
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

namespace {
// Whether any texel of `glyph`'s place in the atlas is set.
bool Inked(const Font& font, const Font::Glyph& glyph) {
    // Texture coordinates are fractions of the atlas, so multiplying by its size gives texels. The
    // end is exclusive, and a glyph with an empty box reads as not inked.
    const int x0 = static_cast<int>(glyph.uv0.x * font.atlasWidth()), x1 = static_cast<int>(glyph.uv1.x * font.atlasWidth());
    const int y0 = static_cast<int>(glyph.uv0.y * font.atlasHeight()), y1 = static_cast<int>(glyph.uv1.y * font.atlasHeight());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (font.atlas()[static_cast<size_t>(y) * font.atlasWidth() + x]) return true;
    return false;
}
} // namespace

TEST(Font, GlyphFieldsAreMadeWhenFirstPreparedAndEndAsTheWholeAtlasWouldBe) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    FontPtr font = Font::Load(path);
    // Stops here if the font file did not load as a distance-field font, since the checks below
    // depend on one.
    ASSERT_TRUE(font->sdf());
    // Layout and measuring need no field.
    const Vec2 before = font->Measure("Brawl", 30);
    EXPECT_FALSE(Inked(*font, font->GlyphFor('B')));
    const std::uint64_t version = font->atlasVersion();

    EXPECT_TRUE(font->PrepareGlyphs("Bra"));
    // The version rises with the new glyphs, so a holder of an older copy of the atlas can tell
    // that it is out of date.
    EXPECT_GT(font->atlasVersion(), version);
    EXPECT_TRUE(Inked(*font, font->GlyphFor('B')));
    EXPECT_TRUE(Inked(*font, font->GlyphFor('a')));
    // Only the characters asked for are made; this one was measured but never prepared.
    EXPECT_FALSE(Inked(*font, font->GlyphFor('w')));
    EXPECT_EQ(font->Measure("Brawl", 30), before);

    // Nothing new: the atlas (and what the renderer uploaded) stays.
    const std::uint64_t prepared = font->atlasVersion();
    // The same three letters in another order, with a repeat and spaces, leave nothing to make.
    EXPECT_FALSE(font->PrepareGlyphs("aBr  a"));
    EXPECT_EQ(font->atlasVersion(), prepared);

    // Made in pieces, in any order, the atlas is the one made all at once.
    font->PrepareGlyphs("wl\xC3\xA9?");
    font->PrepareAllGlyphs();
    FontPtr whole = Font::Load(path);
    whole->PrepareAllGlyphs();
    // Compared inside EXPECT_TRUE so that a failure does not print both atlases.
    EXPECT_TRUE(font->atlas() == whole->atlas());
    // Once everything is made no text adds work, not even one with a control character.
    EXPECT_FALSE(font->PrepareGlyphs("\xC3\xBF\x01 any"));
}

TEST(Texture, ADeferredPictureIsDrawnOnceWhenFirstReadAndAWrongSizeReadsClear) {
    int draws = 0;
    // The drawing function must return width * height * 4 bytes, 2 * 1 * 4 = 8 here. It captures
    // the counter by reference, so the picture has to be read while the counter is alive.
    TexturePtr t = Texture::Deferred(2, 1, [&] {
        ++draws;
        return std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
    });
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 1);
    EXPECT_FALSE(t->made());
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(t->pixels()[5], 6);
    // The second read must use the kept pixels; drawing again would bring the counter to 2.
    EXPECT_EQ(t->pixels()[7], 8);
    EXPECT_TRUE(t->made());
    EXPECT_EQ(draws, 1);

    TexturePtr wrong = Texture::Deferred(2, 2, [] { return std::vector<std::uint8_t>(3, 255); });
    // 3 bytes came where 2 * 2 * 4 = 16 were needed, so the result is discarded and the picture is
    // fully transparent at its declared size.
    EXPECT_EQ(wrong->pixels(), std::vector<std::uint8_t>(16, 0));
    TexturePtr empty = Texture::Deferred(0, 5, [&] { return std::vector<std::uint8_t>(); });
    EXPECT_EQ(empty->width(), 1);
    EXPECT_EQ(empty->pixels(), std::vector<std::uint8_t>(4, 255)) << "an impossible size is the white picture";
}

namespace {
namespace fs = std::filesystem;

// A copy of the font in a folder of its own, and the cache file beside it.
class FontCache : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side apart, and the removal clears what
    // an aborted run with the same id left behind.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brawlora-font-cache-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fontPath = (folder / "Face.ttf").string();
        // The cache subfolder is not created here, so the first SaveCache has to make it.
        cachePath = (folder / "cache" / "Face-48.glyphs").string();
        // Copied because some tests rewrite the font file and change its time.
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontPath);
    }
    void TearDown() override { fs::remove_all(folder); }
    // A file that cannot be read comes back as an empty string, the same as an empty file.
    static std::string Read(const std::string& path) { return ReadFile(path).value_or(""); }
    static void Write(const std::string& path, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(path, bytes)); }
    fs::path folder;
    std::string fontPath, cachePath;
};
} // namespace

TEST_F(FontCache, AFirstLoadMakesTheGlyphsSavingKeepsThemAndTheNextLoadReadsTheSameAtlas) {
    FontPtr first = Font::Load(fontPath, 48, cachePath);
    EXPECT_FALSE(first->fromCache());
    EXPECT_FALSE(Inked(*first, first->GlyphFor('Q')));
    // SaveCache makes all glyphs still missing before it writes, so the stored atlas is complete
    // and a later load has nothing left to prepare.
    ASSERT_TRUE(first->SaveCache());
    EXPECT_TRUE(Inked(*first, first->GlyphFor('Q'))) << "saving makes every glyph";

    FontPtr second = Font::Load(fontPath, 48, cachePath);
    EXPECT_TRUE(second->fromCache());
    EXPECT_TRUE(second->atlas() == first->atlas());
    EXPECT_EQ(second->Measure("Quit", 20), first->Measure("Quit", 20));
    EXPECT_FALSE(second->PrepareGlyphs("Quit")) << "nothing left to make";
    // Without a cache path SaveCache returns false.
    EXPECT_TRUE(Font::Load(fontPath)->SaveCache() == false) << "no cache file named: nothing kept";
}

TEST_F(FontCache, AnyOtherOrDamagedCacheFileIsIgnoredWithOneLineAndMadeAgain) {
    ASSERT_TRUE(Font::Load(fontPath, 48, cachePath)->SaveCache());
    const std::string good = Read(cachePath);
    const std::string fontBytes = Read(fontPath);
    // Writing the font back gives it a new time, which by itself invalidates the cache, so the
    // original time is kept for restoring.
    const fs::file_time_type fontTime = fs::last_write_time(fontPath);
    // The spoil function damages the files on disk. The pixel height is used for the load that
    // follows and differs from the cached 48 in one case only.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        float pixelHeight = 48;
    };
    // Each entry breaks one thing. The flipped bits keep the file's length, so they get past a
    // size check and must be caught by content. The case with an empty function leaves the files
    // alone and asks for size 32 instead.
    const std::vector<Case> cases = {
        {"cut short", [&] { Write(cachePath, good.substr(0, good.size() / 2)); }},
        {"empty", [&] { Write(cachePath, ""); }},
        {"one atlas byte changed", [&] { std::string b = good; b[b.size() - 300] ^= 0x40; Write(cachePath, b); }},
        {"one byte longer", [&] { Write(cachePath, good + "x"); }},
        {"another format version", [&] { std::string b = good; b[8] ^= 1; Write(cachePath, b); }},
        {"made at another size", [] {}, 32},
        {"the font file changed (same size)", [&] { std::string f = fontBytes; f[f.size() - 1] ^= 1; Write(fontPath, f); }},
        {"the font file touched", [&] { fs::last_write_time(fontPath, fs::last_write_time(fontPath) + std::chrono::hours(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(fontPath, fontBytes);
        // Has to follow the write above, which would otherwise leave a fresh time on the font.
        fs::last_write_time(fontPath, fontTime);
        Write(cachePath, good);
        // Shows that the restored files are accepted, so the refusal below can only come from this
        // case's change.
        ASSERT_TRUE(Font::Load(fontPath, 48, cachePath)->fromCache());
        c.spoil();
        // Started after the good load, so the counts cover the load of the spoiled state alone.
        LogCapture log;
        FontPtr font = Font::Load(fontPath, c.pixelHeight, cachePath);
        EXPECT_FALSE(font->fromCache());
        EXPECT_TRUE(font->sdf()) << "the font itself still loads";
        // A useless cache is a normal event: one information line and no error.
        EXPECT_EQ(log.Count(LogLevel::Info, "glyph cache"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        ASSERT_TRUE(font->SaveCache()) << "written anew";
        // The rewritten file must match the size of this case, 32 in one of them, and be accepted
        // by the next load.
        EXPECT_TRUE(Font::Load(fontPath, c.pixelHeight, cachePath)->fromCache());
    }
}

TEST_F(FontCache, ACacheThatCannotBeWrittenLeavesTheFontWorking) {
    // A folder at that path blocks both reading and writing, even for a user whom file permissions
    // would not stop.
    fs::create_directories(cachePath); // a folder where the file should go
    LogCapture log;
    FontPtr font = Font::Load(fontPath, 48, cachePath);
    EXPECT_FALSE(font->fromCache());
    EXPECT_FALSE(font->SaveCache());
    EXPECT_EQ(log.Count(LogLevel::Warning, "cannot write the glyph cache"), 1);
    // No glyph was prepared by hand, so this ink comes from the failed SaveCache: the glyphs it
    // made stay in memory.
    EXPECT_TRUE(Inked(*font, font->GlyphFor('A')));
}

TEST(Texture, DeferredPicturesAreMadeOneAtATimeOldestFirstSkippingDroppedAndReadOnes) {
    // The queue is shared by the whole program, so pictures left waiting by earlier tests are made
    // first and cannot disturb the order below.
    while (Texture::MakeNextDeferred()) {
    }
    std::vector<char> order;
    auto picture = [&](char name) {
        // The name is captured by value because the function runs after this call has returned;
        // the list is captured by reference so that all pictures write to the same one.
        return Texture::Deferred(1, 1, [&order, name] {
            order.push_back(name);
            return std::vector<std::uint8_t>(4, 9);
        });
    };
    TexturePtr a = picture('a'), b = picture('b'), c = picture('c'), d = picture('d');
    b.reset();          // nobody holds it: never drawn
    // Reading draws it on the spot, ahead of the older a, which is why c comes first in the order.
    c->pixels();        // already shown
    EXPECT_TRUE(Texture::MakeNextDeferred());
    EXPECT_TRUE(a->made());
    EXPECT_FALSE(d->made()) << "one at a time";
    // This call passes over b, which is gone, and c, which is already made, and makes d. The next
    // call finds nothing and returns false.
    EXPECT_TRUE(Texture::MakeNextDeferred());
    EXPECT_FALSE(Texture::MakeNextDeferred());
    EXPECT_EQ(order, (std::vector<char>{'c', 'a', 'd'}));
    EXPECT_EQ(d->pixels()[0], 9);
}
