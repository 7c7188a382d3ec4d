#include "content/vfx/vfx_content.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"
#include "game/presentation/damage_number.h"
#include "game/presentation/face_camera.h"
#include "game/presentation/hit_feedback.h"
#include "game/presentation/vfx_manager.h"

namespace content {

namespace {

// Sizes are for a phone held sideways (360 CSS pixels tall), where a world unit of a close fight
// covers about 60 pixels: a drop of 0.16 is some 10 pixels across.

// Drops of blood thrown out in a wide cone, falling under gravity and darkening as they dry, with
// a thick spray at the wound itself.
engine::GameObject* BuildBlood(engine::Scene& scene) {
    engine::GameObject* go = scene.CreateGameObject("VfxBlood");
    auto* p = go->AddComponent<engine::ParticleSystem>();
    p->duration = 0.2f;
    p->startLifetime = 0.8f;
    p->startSpeed = 4.5f;
    p->startSize = 0.16f;
    p->randomness = 0.6f;
    p->spreadAngle = 75;
    p->gravityModifier = 1.0f;
    p->drag = 0.6f;
    p->bursts = {{0.0f, 28}, {0.05f, 12}};
    p->startColor = {0.82f, 0.03f, 0.03f, 1};
    p->endColor = {0.4f, 0.0f, 0.0f, 0};
    p->endSize = 0.7f;
    p->maxParticles = 60;
    engine::GameObject* spray = scene.CreateGameObject("Spray", &go->transform());
    auto* s = spray->AddComponent<engine::ParticleSystem>();
    s->duration = 0.1f;
    s->startLifetime = 0.35f;
    s->startSpeed = 1.2f;
    s->startSize = 0.38f;
    s->randomness = 0.5f;
    s->spreadAngle = 180;
    s->drag = 3.0f;
    s->bursts = {{0.0f, 8}};
    s->startColor = {0.7f, 0.0f, 0.02f, 0.9f};
    s->endColor = {0.45f, 0.0f, 0.0f, 0};
    s->endSize = 1.4f;
    s->maxParticles = 8;
    return go;
}

// The flash over a struck part: a white burst that swells and fades within a few frames, ringed
// by a few quick sparks.
engine::GameObject* BuildHitFlash(engine::Scene& scene) {
    engine::GameObject* go = scene.CreateGameObject("VfxHitFlash");
    auto* p = go->AddComponent<engine::ParticleSystem>();
    p->duration = 0.05f;
    p->startLifetime = 0.16f;
    p->startSpeed = 0;
    p->startSize = 0.75f;
    p->randomness = 0.2f;
    p->spreadAngle = 180;
    p->bursts = {{0.0f, 2}};
    p->startColor = {1.0f, 1.0f, 0.95f, 0.95f};
    p->endColor = {1.0f, 0.85f, 0.5f, 0};
    p->endSize = 1.6f;
    p->maxParticles = 2;
    engine::GameObject* sparks = scene.CreateGameObject("Sparks", &go->transform());
    auto* s = sparks->AddComponent<engine::ParticleSystem>();
    s->duration = 0.05f;
    s->startLifetime = 0.22f;
    s->startSpeed = 9.0f;
    s->startSize = 0.11f;
    s->randomness = 0.6f;
    s->spreadAngle = 180;
    s->drag = 4.0f;
    s->bursts = {{0.0f, 14}};
    s->startColor = {1.0f, 0.97f, 0.7f, 1};
    s->endColor = {1.0f, 0.5f, 0.1f, 0};
    s->endSize = 0.4f;
    s->maxParticles = 14;
    return go;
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

// Hot sparks flying every way, quick and bright, cooling from white-yellow to orange.
engine::GameObject* BuildWeaponHit(engine::Scene& scene) {
    engine::GameObject* go = scene.CreateGameObject("VfxWeaponHit");
    auto* p = go->AddComponent<engine::ParticleSystem>();
    p->duration = 0.1f;
    p->startLifetime = 0.45f;
    p->startSpeed = 8.0f;
    p->startSize = 0.12f;
    p->randomness = 0.7f;
    p->spreadAngle = 180;
    p->gravityModifier = 0.4f;
    p->drag = 2.0f;
    p->bursts = {{0.0f, 32}};
    p->startColor = {1.0f, 0.97f, 0.65f, 1};
    p->endColor = {1.0f, 0.45f, 0.05f, 0};
    p->endSize = 0.35f;
    p->maxParticles = 40;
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
