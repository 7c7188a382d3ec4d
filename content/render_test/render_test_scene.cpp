/*
 * Builds a small fixed scene that puts several kinds of drawing in front of one camera: sky, lit
 * meshes, blob shadows, particles, a line and a label. Build sets the sky in the shared render
 * settings and then hangs the objects under one root, which it returns. Registration stores Build
 * under a template name, so nothing is created until that template is instantiated.
 */
#include "content/render_test/render_test_scene.h"

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"

namespace content {

using namespace engine;

namespace {

// The position is local to the parent, and the shadow radius is given apart from the mesh, so a
// caller that scales the returned object picks a radius to suit the scaled size.
GameObject* AddPrimitive(Scene& scene, Transform* parent, const char* name, MeshPtr mesh, const Vec3& position,
                         const Color& color, float shadowRadius) {
    GameObject* go = scene.CreateGameObject(name, parent);
    go->transform().SetLocalPosition(position);
    go->AddComponent<MeshRenderer>(std::move(mesh), color);
    auto* shadow = go->AddComponent<BlobShadow>();
    shadow->radius = shadowRadius;
    return go;
}

GameObject* Build(Scene& scene) {
    SkyMaterial sky;
    sky.top = Color(0.20f, 0.45f, 0.90f);
    sky.horizon = Color(0.80f, 0.88f, 0.95f);
    sky.bottom = Color(0.45f, 0.42f, 0.40f);
    RenderSettings::SetSky(sky);
    // Comes after SetSky so that the update works from the new sky.
    RenderSettings::UpdateEnvironment();

    GameObject* root = scene.CreateGameObject("RenderTest");
    Transform* r = &root->transform();

    GameObject* camera = scene.CreateGameObject("Main Camera", r);
    camera->transform().SetLocalPosition(Vec3(0, 2, -10));
    // Tipped 10 degrees down from height 2, the view's centre line drops about 1.76 over the 10
    // units to z = 0 and passes there at about 0.24, just above the ground.
    camera->transform().SetLocalRotation(Euler(10, 0, 0));
    camera->AddComponent<Camera>()->fieldOfView = 60;

    GameObject* light = scene.CreateGameObject("Directional Light", r);
    light->transform().SetLocalRotation(Euler(50, -30, 0)); // from behind the camera, down and across
    light->AddComponent<DirectionalLight>()->intensity = 0.9f;

    GameObject* ground = scene.CreateGameObject("Ground", r);
    ground->SetTag("Ground");
    ground->AddComponent<MeshRenderer>(Primitives::Plane(200), Color(0.30f, 0.62f, 0.25f));

    AddPrimitive(scene, r, "RedSphere", Primitives::UnitSphere(), Vec3(-3.2f, 1.0f, 0), Color(0.90f, 0.12f, 0.10f),
                 0.6f)
        ->transform()
        .SetLocalScale(Vec3(1.6f));
    // Turned and tipped towards the camera, so that three of its faces show (and read apart).
    GameObject* box =
        AddPrimitive(scene, r, "BlueBox", Primitives::UnitBox(), Vec3(0, 0.8f, 0), Color(0.15f, 0.25f, 0.90f), 0.8f);
    box->transform().SetLocalScale(Vec3(1.6f));
    box->transform().SetLocalRotation(Euler(-25, -35, 0));
    AddPrimitive(scene, r, "YellowCapsule", Primitives::UnitCapsule(), Vec3(3.2f, 1.0f, 0), Color(0.95f, 0.85f, 0.10f),
                 0.5f);
    AddPrimitive(scene, r, "PurpleCylinder", Primitives::Cylinder(0.4f, 1.2f), Vec3(-1.6f, 0.6f, 3.0f),
                 Color(0.60f, 0.20f, 0.75f), 0.5f);
    AddPrimitive(scene, r, "OrangeCone", Primitives::Cone(0.5f, 1.2f), Vec3(1.6f, 0.6f, 3.0f),
                 Color(0.95f, 0.50f, 0.10f), 0.5f);

    GameObject* sparks = scene.CreateGameObject("Sparks", r);
    sparks->transform().SetLocalPosition(Vec3(-5.0f, 2.5f, 1.0f));
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->duration = 1.0f;
    // Forty sparks at the start of a loop, with the steady rate below on top. They live 0.9 s in a
    // loop of 1 s, so one burst has faded before the next begins.
    ps->bursts = {{0.0f, 40}};
    ps->rateOverTime = 20;
    ps->startSpeed = 3;
    ps->startLifetime = 0.9f;
    ps->spreadAngle = 60;
    ps->gravityModifier = 0.5f;
    ps->startColor = Color(1.0f, 0.85f, 0.3f, 1);
    // Alpha runs from 1 to 0 over a spark's life, so sparks fade out instead of vanishing at full
    // strength.
    ps->endColor = Color(1.0f, 0.3f, 0.1f, 0);
    ps->startSize = 0.25f;
    ps->endSize = 0.3f;

    GameObject* line = scene.CreateGameObject("Line", r);
    auto* lr = line->AddComponent<LineRenderer>();
    // Three points, the middle one 0.4 higher, so the line has a bend to draw as well as straight
    // parts.
    lr->SetPositions({Vec3(-4.5f, 3.2f, 0), Vec3(0, 3.6f, 0), Vec3(4.5f, 3.2f, 0)});
    lr->startWidth = lr->endWidth = 0.08f;
    lr->startColor = Color(0.1f, 0.9f, 0.9f);
    lr->endColor = Color(0.9f, 0.1f, 0.9f);

    GameObject* label = scene.CreateGameObject("Label", r);
    label->transform().SetLocalPosition(Vec3(0, 4.4f, 0));
    auto* text = label->AddComponent<TextLabel>();
    text->text = "Brawlora";
    text->characterSize = 0.8f;
    text->color = Color::White();
    return root;
}

} // namespace

void RegisterRenderTestScene() {
    // The lookup makes a second call do nothing, so callers need not know whether another one has
    // registered the scene.
    if (!Templates::Has("render-test")) Templates::Register("render-test", Build);
}

} // namespace content
