#include "content/ui/preview_mannequin.h"

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/icon_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "game/ui/preview_player.h"

namespace content {

using namespace engine;

namespace {

constexpr float kStageDistance = 5.2f; // metres in front of the camera
constexpr float kStageDrop = 1.25f;    // how far below the view's centre the feet stand
constexpr float kStageSide = 2.0f;     // sideways offset of each mannequin from the view's centre

const Color kDefaultSkin(0.96f, 0.96f, 0.98f);
const Color kZombieSkin(0.45f, 0.62f, 0.35f);

GameObject* Part(Scene& scene, Transform& parent, const char* name, const Vec3& at, const Vec3& euler = Vec3(0)) {
    GameObject* go = scene.CreateGameObject(name, &parent);
    go->transform().SetLocalPosition(at);
    go->transform().SetLocalRotation(Euler(euler));
    return go;
}

Handle<MeshRenderer> Mesh(Scene& scene, Transform& parent, const char* name, MeshPtr mesh, const Color& c,
                          const Vec3& at, const Vec3& euler = Vec3(0)) {
    return Part(scene, parent, name, at, euler)->AddComponent<MeshRenderer>(std::move(mesh), c);
}

// A stick figure standing at ease, 2.15 units tall, facing -z (towards the camera) and turned by
// `yaw` degrees. Built in the fighter's proportions; the weapon hangs in the right hand.
game::PreviewPlayer* Mannequin(Scene& scene, Transform& parent, const char* name, const Vec3& at, float yaw,
                               const Color& skin) {
    using Primitives::Capsule;
    using Primitives::Sphere;
    GameObject* root = Part(scene, parent, name, at, Vec3(0, 180 + yaw, 0));
    auto* preview = root->AddComponent<game::PreviewPlayer>();
    Transform& r = root->transform();
    constexpr float kLimb = 0.045f;
    // Segment centres in the figure's own axes: +y up, +z forward, the right side at -x.
    auto& s = preview->segments;
    s[0] = Mesh(scene, r, "Hip", Capsule(0.06f, 0.3f), skin, Vec3(0, 1.05f, 0), Vec3(0, 0, 90));
    s[1] = Mesh(scene, r, "Belly", Capsule(0.055f, 0.34f), skin, Vec3(0, 1.25f, 0));
    s[2] = Mesh(scene, r, "Chest", Capsule(0.065f, 0.4f), skin, Vec3(0, 1.5f, 0));
    s[3] = Mesh(scene, r, "Neck", Capsule(0.04f, 0.16f), skin, Vec3(0, 1.74f, 0));
    GameObject* head = Part(scene, r, "Head", Vec3(0, 1.92f, 0));
    s[4] = Mesh(scene, head->transform(), "HeadMesh", Sphere(0.17f), skin, Vec3(0));
    // Arms hang a little away from the body, the weapon arm bent forward.
    s[5] = Mesh(scene, r, "RightArm", Capsule(kLimb, 0.36f), skin, Vec3(-0.2f, 1.52f, 0.02f), Vec3(-10, 0, -12));
    s[6] = Mesh(scene, r, "RightForeArm", Capsule(kLimb, 0.34f), skin, Vec3(-0.25f, 1.24f, 0.12f), Vec3(-45, 0, -6));
    GameObject* rightHand = Part(scene, r, "Hand.R", Vec3(-0.27f, 1.1f, 0.25f));
    s[7] = rightHand->AddComponent<MeshRenderer>(Sphere(0.065f), skin);
    s[8] = Mesh(scene, r, "LeftArm", Capsule(kLimb, 0.36f), skin, Vec3(0.2f, 1.52f, 0), Vec3(0, 0, 14));
    s[9] = Mesh(scene, r, "LeftForeArm", Capsule(kLimb, 0.34f), skin, Vec3(0.27f, 1.22f, 0.03f), Vec3(-8, 0, 8));
    s[10] = Mesh(scene, r, "Hand.L", Sphere(0.065f), skin, Vec3(0.29f, 1.04f, 0.05f));
    s[11] = Mesh(scene, r, "RightThigh", Capsule(kLimb, 0.52f), skin, Vec3(-0.1f, 0.78f, 0), Vec3(0, 0, -4));
    s[12] = Mesh(scene, r, "RightShin", Capsule(kLimb, 0.5f), skin, Vec3(-0.12f, 0.32f, 0));
    s[13] = Mesh(scene, r, "RightFoot", Capsule(0.05f, 0.26f), skin, Vec3(-0.12f, 0.05f, 0.06f), Vec3(90, 0, 0));
    s[14] = Mesh(scene, r, "LeftThigh", Capsule(kLimb, 0.52f), skin, Vec3(0.1f, 0.78f, 0), Vec3(0, 0, 4));
    s[15] = Mesh(scene, r, "LeftShin", Capsule(kLimb, 0.5f), skin, Vec3(0.12f, 0.32f, 0));
    s[16] = Mesh(scene, r, "LeftFoot", Capsule(0.05f, 0.26f), skin, Vec3(0.12f, 0.05f, 0.06f), Vec3(90, 0, 0));
    // Eyes on the face.
    for (float x : {-0.06f, 0.06f})
        Mesh(scene, head->transform(), "Eye", Sphere(0.025f), Color(0.05f, 0.05f, 0.08f), Vec3(x, 0.03f, 0.155f));
    preview->weaponHolder = Part(scene, rightHand->transform(), "WeaponHolder", Vec3(0), Vec3(90, 0, 0));
    preview->hairHolder = Part(scene, head->transform(), "HairContainer", Vec3(0, 0.1f, -0.02f));

    // The name floats above the head, turned to the camera whatever way the figure faces.
    // Just over the hair: higher, on the narrowest phones, it would meet the HOME button.
    GameObject* label = Part(scene, parent, "Name", at + Vec3(0, 2.22f, 0));
    auto* text = label->AddComponent<TextLabel>();
    text->characterSize = 0.28f;
    text->color = Color::White();
    preview->nameLabel = text;
    // The label follows the mannequin's visibility.
    label->transform().SetParent(&r, true);
    return preview;
}

} // namespace

PreviewStage AddPreviewStage(Scene& scene, Transform& camera) {
    PreviewStage stage;
    stage.container = scene.CreateGameObject("PreviewPlayers", &camera);
    stage.container->transform().SetLocalPosition(Vec3(0, -kStageDrop, kStageDistance));
    Transform& c = stage.container->transform();
    stage.player1 = Mannequin(scene, c, "PreviewPlayer1", Vec3(-kStageSide, 0, 0), -25, kDefaultSkin);
    stage.player2 = Mannequin(scene, c, "PreviewPlayer2", Vec3(kStageSide, 0, 0), 25, kDefaultSkin);
    stage.zombie = Mannequin(scene, c, "PreviewZombie", Vec3(kStageSide, 0, 0), 25, kZombieSkin);
    stage.zombie->ChangeName("Cute Zombie");
    stage.container->SetActive(false);
    return stage;
}

void RegisterPreviewTemplates() {}

const TexturePtr& BareHeadIcon() {
    // Drawn when the hair list first shows it, not while the screens are set up.
    static const TexturePtr icon = [] {
        IconOptions o;
        o.margin = 0.18f;
        return Texture::Deferred(o.width, o.height, [o] {
            Scene scratch;
            GameObject* head = scratch.CreateGameObject("Head");
            head->AddComponent<MeshRenderer>(Primitives::Sphere(0.17f), kDefaultSkin);
            for (float x : {-0.06f, 0.06f}) {
                GameObject* eye = scratch.CreateGameObject("Eye", &head->transform());
                eye->transform().SetLocalPosition(Vec3(x, 0.03f, -0.155f));
                eye->AddComponent<MeshRenderer>(Primitives::Sphere(0.025f), Color(0.05f, 0.05f, 0.08f));
            }
            return RenderIcon(*head, o)->pixels();
        });
    }();
    return icon;
}

} // namespace content
