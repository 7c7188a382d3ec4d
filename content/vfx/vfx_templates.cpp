#include "content/vfx/vfx_content.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "game/gameflow/hit_feedback.h"
#include "game/presentation/damage_number.h"
#include "game/presentation/face_camera.h"
#include "game/presentation/vfx_manager.h"

namespace content {

namespace {

// Sizes are for a phone held sideways (360 CSS pixels tall), where a world unit of a close fight
// covers about 60 pixels: a drop of 0.16 is some 10 pixels across.

// An object named `name` (under `parent`, when given) playing `settings`.
engine::GameObject* Effect(engine::Scene& scene, const char* name, const engine::ParticleSettings& settings,
                           engine::GameObject* parent = nullptr) {
    engine::GameObject* go = scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    go->AddComponent<engine::ParticleSystem>()->Configure(settings);
    return go;
}

// Drops of blood thrown out in a wide cone, falling under gravity and darkening as they dry, with
// a thick spray at the wound itself.
engine::GameObject* BuildBlood(engine::Scene& scene) {
    engine::GameObject* go = Effect(scene, "VfxBlood",
                                    {.duration = 0.2f, .startLifetime = 0.8f, .startSpeed = 4.5f, .startSize = 0.16f,
                                     .randomness = 0.6f, .spreadAngle = 75, .gravityModifier = 1.0f, .drag = 0.6f,
                                     .bursts = {{0.0f, 28}, {0.05f, 12}}, .startColor = {0.82f, 0.03f, 0.03f, 1},
                                     .endColor = {0.4f, 0.0f, 0.0f, 0}, .endSize = 0.7f, .maxParticles = 60});
    Effect(scene, "Spray",
           {.duration = 0.1f,
            .startLifetime = 0.35f,
            .startSpeed = 1.2f,
            .startSize = 0.3f,
            .randomness = 0.5f,
            .spreadAngle = 180,
            .drag = 3.0f,
            .bursts = {{0.0f, 8}},
            .startColor = {0.72f, 0.0f, 0.02f, 1},
            .endColor = {0.5f, 0.0f, 0.0f, 0},
            .endSize = 1.1f,
            .maxParticles = 8},
           go);
    return go;
}

// The flash over a struck part: a white burst that swells and fades within a few frames, ringed
// by a few quick sparks.
engine::GameObject* BuildHitFlash(engine::Scene& scene) {
    engine::GameObject* go = Effect(scene, "VfxHitFlash",
                                    {.duration = 0.05f,
                                     .startLifetime = 0.16f,
                                     .startSpeed = 0,
                                     .startSize = 0.75f,
                                     .randomness = 0.2f,
                                     .spreadAngle = 180,
                                     .bursts = {{0.0f, 2}},
                                     .startColor = {1.0f, 1.0f, 0.95f, 0.95f},
                                     .endColor = {1.0f, 0.85f, 0.5f, 0},
                                     .endSize = 1.6f,
                                     .maxParticles = 2});
    Effect(scene, "Sparks",
           {.duration = 0.05f,
            .startLifetime = 0.22f,
            .startSpeed = 9.0f,
            .startSize = 0.11f,
            .randomness = 0.6f,
            .spreadAngle = 180,
            .drag = 4.0f,
            .bursts = {{0.0f, 14}},
            .startColor = {1.0f, 0.97f, 0.7f, 1},
            .endColor = {1.0f, 0.5f, 0.1f, 0},
            .endSize = 0.4f,
            .maxParticles = 14},
           go);
    return go;
}

// Hot sparks flying every way, quick and bright, cooling from white-yellow to orange.
engine::GameObject* BuildWeaponHit(engine::Scene& scene) {
    return Effect(scene, "VfxWeaponHit",
                  {.duration = 0.1f,
                   .startLifetime = 0.45f,
                   .startSpeed = 8.0f,
                   .startSize = 0.12f,
                   .randomness = 0.7f,
                   .spreadAngle = 180,
                   .gravityModifier = 0.4f,
                   .drag = 2.0f,
                   .bursts = {{0.0f, 32}},
                   .startColor = {1.0f, 0.97f, 0.65f, 1},
                   .endColor = {1.0f, 0.45f, 0.05f, 0},
                   .endSize = 0.35f,
                   .maxParticles = 40});
}

// The damage number: a bold label with a dark copy just behind it, so it reads on sky and sand
// alike, turned to the camera in use.
engine::GameObject* BuildDamageNumber(engine::Scene& scene) {
    constexpr float kCharacterSize = 0.42f;       // world units: about 25 CSS pixels on a phone
    constexpr float kMinPixelHeight = 22.0f;
    engine::GameObject* go = scene.CreateGameObject("DamageNumber");
    go->AddComponent<game::FaceCamera>();
    engine::GameObject* shadowGo = scene.CreateGameObject("Shadow", &go->transform());
    shadowGo->transform().SetLocalPosition(engine::Vec3(0.03f, -0.03f, 0.02f));
    auto* shadow = shadowGo->AddComponent<engine::TextLabel>();
    shadow->characterSize = kCharacterSize;
    shadow->minPixelHeight = kMinPixelHeight;
    shadow->color = engine::Color(0.05f, 0.02f, 0.02f, 0.75f);
    engine::GameObject* labelGo = scene.CreateGameObject("Label", &go->transform());
    auto* label = labelGo->AddComponent<engine::TextLabel>();
    label->characterSize = kCharacterSize;
    label->minPixelHeight = kMinPixelHeight;
    auto* number = go->AddComponent<game::DamageNumber>();
    number->label = label;
    number->shadow = shadow;
    return go;
}

} // namespace

void RegisterVfxContent() {
    engine::Templates::Register("VfxBlood", BuildBlood);
    engine::Templates::Register("VfxWeaponHit", BuildWeaponHit);
    engine::Templates::Register("VfxHitFlash", BuildHitFlash);
    engine::Templates::Register("DamageNumber", BuildDamageNumber);
    engine::Templates::Register("VfxManager", [](engine::Scene& scene) {
        engine::GameObject* go = scene.CreateGameObject("VfxManager");
        auto* m = go->AddComponent<game::VfxManager>();
        m->vfxBloodPrefab = "VfxBlood";
        m->vfxWeaponHitPrefab = "VfxWeaponHit";
        auto* hits = go->AddComponent<game::HitFeedback>();
        hits->damageNumberPrefab = "DamageNumber";
        hits->hitFlashPrefab = "VfxHitFlash";
        return go;
    });
}

} // namespace content
