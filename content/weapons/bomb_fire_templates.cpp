// The bomb with its fuse and blast, and the torch with the flame it lights on enemies.
#include "content/weapons/weapon_templates.h"

#include "content/weapons/weapon_parts.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/combat/weapons/bomb.h"
#include "game/combat/weapons/flame.h"
#include "game/combat/weapons/physic_event.h"
#include "game/combat/weapons/torch.h"

namespace content {

using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using namespace weapon_parts;
namespace P = engine::Primitives;

// Tuning. A blast hurts every body part it catches, so its damage per part is small.
const ContactHit kBomb{10, 170, 10};
// Goes to the bomb's explodeDamage, apart from the 10 in kBomb that TuneContactHit sets for a blow
// with the bomb in hand.
constexpr int kBombDamagePerPart = 3;
const ContactHit kTorch{8, 170, 10};
// Belongs to the Flame component that BuildFlame adds, so it comes on top of the 8 a torch blow
// takes through kTorch.
constexpr int kFlameDamagePerSecond = 2;


namespace {

// These two strings are the keys under which the effects are registered and also what the bomb and
// the torch store. Using one constant for both ends keeps the lookup from missing.
constexpr const char* kExplosionTemplate = "VfxExplosion";
constexpr const char* kFlameTemplate = "Flame";
// Shared by the model, the motion lead and the sensor point. Moving one without the others would
// pull the touch ball off the visible shell.
const Vec3 kBombCentre(0, -0.22f, 0);

// Flickering fire rising from its object: `size` scales the flames.
engine::ParticleSystem* AddFire(GameObject* go, float size, int rate) {
    auto* p = go->AddComponent<engine::ParticleSystem>();
    // Speed and particle size grow with `size`, while lifetime and spread stay fixed: the burning
    // enemy's 2.6 gives a speed of 1.56 and a size of 0.416. The cap equals the rate, which leaves
    // room, since 60 particles a second living 0.45 s means about 27 alive at once.
    p->Configure({.duration = 1,
                  .looping = true,
                  .startLifetime = 0.45f,
                  .startSpeed = 0.6f * size,
                  .startSize = 0.16f * size,
                  .randomness = 0.6f,
                  .spreadAngle = 35,
                  .gravityModifier = -0.25f,  // flames rise whichever way the holder turns
                  .rateOverTime = static_cast<float>(rate),
                  .startColor = {1.0f, 0.85f, 0.25f, 1},
                  .endColor = {0.9f, 0.15f, 0.02f, 0},
                  .endSize = 0.3f,
                  .maxParticles = rate});
    return p;
}

// Hands back the model and, through `fuseFlame`, the flame object. The flame is left active, so a
// caller that wants an unlit fuse must switch it off itself.
GameObject* BombModel(Scene& scene, GameObject* parent, GameObject** fuseFlame) {
    GameObject* model = Child(scene, "Model", parent, kBombCentre);
    Visual(scene, "Shell", model, P::Sphere(0.17f, 20, 14), engine::Color(0.1f, 0.1f, 0.12f));
    // Sits about 0.132 from the shell's centre, so with its radius of 0.04 it reaches 0.172 and
    // just breaks the 0.17 surface as a highlight.
    Visual(scene, "Shine", model, P::Sphere(0.04f, 10, 6), engine::Color(0.5f, 0.5f, 0.55f), Vec3(0.05f, -0.07f, 0.1f));
    Visual(scene, "Cap", model, P::Cylinder(0.06f, 0.07f), kDarkSteel, Vec3(0, -0.18f, 0));
    Visual(scene, "Fuse", model, P::Cylinder(0.012f, 0.12f), engine::Color(0.85f, 0.8f, 0.6f), Vec3(0, -0.26f, 0.02f),
           engine::Euler(20, 0, 0));
    GameObject* flame = Child(scene, "FuseFlame", model, Vec3(0, -0.32f, 0.04f));
    AddFire(flame, 0.6f, 60);
    // The preview passes null because it has no use for the flame object.
    if (fuseFlame) *fuseFlame = flame;
    return model;
}

// The signature matches what Preview expects, so the weapon and its preview share this builder and
// both carry the fire.
GameObject* TorchModel(Scene& scene, GameObject* parent) {
    GameObject* model = Child(scene, "Model", parent);
    Visual(scene, "Handle", model, P::Cylinder(0.028f, 0.62f), kDarkWood, Vec3(0, -0.22f, 0));
    Visual(scene, "Binding", model, P::Cylinder(0.04f, 0.05f), kDarkSteel, Vec3(0, -0.5f, 0));
    Visual(scene, "Head", model, P::Cylinder(0.055f, 0.16f), engine::Color(0.45f, 0.3f, 0.18f), Vec3(0, -0.6f, 0));
    // Unlit, so the embers keep their full colour in a dark scene instead of being shaded like the
    // wood.
    Visual(scene, "Embers", model, P::Sphere(0.05f, 10, 6), engine::Color(1, 0.45f, 0.1f), Vec3(0, -0.68f, 0))
        ->GetComponent<engine::MeshRenderer>()->material().lit = false;
    AddFire(Child(scene, "Fire", model, Vec3(0, -0.7f, 0)), 1.0f, 90);
    return model;
}

// A fireball that swells and rises, then the smoke it leaves.
const engine::ParticleSettings kExplosionFire{.duration = 0.4f,
                                              .startLifetime = 0.9f,
                                              .startSpeed = 6,
                                              .startSize = 0.9f,
                                              .randomness = 0.5f,
                                              .spreadAngle = 180,
                                              .gravityModifier = -0.15f,
                                              .drag = 2.5f,
                                              .bursts = {{0, 90}, {0.08f, 40}},
                                              .startColor = {1, 0.9f, 0.45f, 1},
                                              .endColor = {0.85f, 0.2f, 0.02f, 0},
                                              .endSize = 2.0f,
                                              .maxParticles = 140};
const engine::ParticleSettings kExplosionSmoke{.duration = 0.5f,
                                               .startLifetime = 1.6f,
                                               .startSpeed = 2.5f,
                                               .startSize = 0.7f,
                                               .randomness = 0.5f,
                                               .spreadAngle = 180,
                                               .gravityModifier = -0.1f,
                                               .drag = 1.5f,
                                               .bursts = {{0.1f, 30}},
                                               .startColor = {0.3f, 0.28f, 0.26f, 0.8f},
                                               .endColor = {0.5f, 0.5f, 0.5f, 0},
                                               .endSize = 2.2f,
                                               .maxParticles = 40};

// Fire and smoke need different settings, so each gets its own particle system, the smoke's on a
// child object.
GameObject* BuildExplosion(Scene& scene) {
    GameObject* root = scene.CreateGameObject("VfxExplosion");
    root->AddComponent<engine::ParticleSystem>()->Configure(kExplosionFire);
    Child(scene, "Smoke", root)->AddComponent<engine::ParticleSystem>()->Configure(kExplosionSmoke);
    return root;
}

GameObject* BuildFlame(Scene& scene) {
    GameObject* root = scene.CreateGameObject("Flame");
    root->AddComponent<game::Flame>()->damagePerSecond = kFlameDamagePerSecond;
    AddFire(Child(scene, "Fire", root), 2.6f, 160);
    return root;
}

// Preview takes a model function with two parameters, so this adapter fills in the third. Nobody
// switches the flame off on this path, and the previewed fuse is shown burning.
GameObject* BombPreviewModel(Scene& scene, GameObject* parent) { return BombModel(scene, parent, nullptr); }

} // namespace

void RegisterBombAndFireTemplates() {
    engine::Templates::Register(kExplosionTemplate, BuildExplosion);
    engine::Templates::Register(kFlameTemplate, BuildFlame);

    engine::Templates::Register("Weapon.Bomb", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.Bomb");
        auto* bomb = root->AddComponent<game::Bomb>();
        TuneContactHit(*bomb, kBomb);
        bomb->explodeDamage = kBombDamagePerPart;
        bomb->soundClips = WeaponSounds({"Hit", "MetalClashing", "BombComing", "explosion"});
        bomb->explodeVFX = kExplosionTemplate;
        // The lead carries the body and the collider, while the model hangs beside it under the
        // root.
        GameObject* lead = MotionLead(scene, root, 1.0f);
        // MotionLead places its object at the root's origin, so it has to be moved for the ball to
        // surround the shell.
        lead->transform().SetLocalPosition(kBombCentre);
        auto* ball = lead->AddComponent<engine::SphereCollider>();
        // One centimetre more than the shell's 0.17, so contact comes just before the surfaces
        // meet.
        ball->SetRadius(0.18f);
        ball->SetIsTrigger(true); // held, it touches like a club; only a throw makes it solid
        lead->AddComponent<game::PhysicEvent>();
        GameObject* fuse = nullptr;
        GameObject* model = BombModel(scene, root, &fuse);
        // BombModel always fills `fuse` when given an address, so no null check is needed. A new
        // bomb starts with its fuse unlit.
        fuse->SetActive(false);
        bomb->flameVFX = fuse;
        GameObject* sensor = Child(scene, "SensorPoint", root, kBombCentre);
        WireMelee(*bomb, lead, model, sensor, Indicator(scene, root, Vec3(0, 0.2f, 0)));
        return root;
    });

    engine::Templates::Register("Weapon.Torch", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.Torch");
        auto* torch = root->AddComponent<game::Torch>();
        TuneContactHit(*torch, kTorch);
        torch->soundClips = WeaponSounds({"Hit", "MetalClashing"});
        // The torch keeps the template's name, not an object, so flames can be created from it as
        // needed.
        torch->flamePrefab = kFlameTemplate;
        GameObject* model = TorchModel(scene, root);
        // Spans y −0.11 to −0.73, from below the fist to the fire, so the held end doesn't count
        // as a hit. Being a child of the model, it follows the model's movement.
        HitBox(scene, model, Vec3(0.1f, 0.62f, 0.1f), Vec3(0, -0.42f, 0), false);
        GameObject* sensor = Child(scene, "SensorPoint", root, Vec3(0, -0.5f, 0));
        // The torch has no motion lead, hence the null.
        WireMelee(*torch, nullptr, model, sensor, Indicator(scene, root, Vec3(0, 0.24f, 0)));
        return root;
    });

    engine::Templates::Register("WeaponPreview.Bomb",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Bomb", BombPreviewModel); });
    engine::Templates::Register("WeaponPreview.Torch",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Torch", TorchModel); });
}

} // namespace content
