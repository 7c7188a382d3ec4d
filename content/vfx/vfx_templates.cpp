/*
 * Registers two short particle effects and the manager object that refers to them, each under a
 * template name. The manager holds the effects by those names, not by pointer, so a renamed effect
 * must change in its registration and in the manager's field alike. Both effects are built by
 * filling in one particle system on a fresh object.
 */
#include "content/vfx/vfx_content.h"

#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "game/presentation/vfx_manager.h"

namespace content {

namespace {

// Drops of blood thrown out in a wide cone, falling under gravity and darkening as they dry.
engine::GameObject* BuildBlood(engine::Scene& scene) {
    engine::GameObject* go = scene.CreateGameObject("VfxBlood");
    auto* p = go->AddComponent<engine::ParticleSystem>();
    p->duration = 0.2f;
    p->startLifetime = 0.7f;
    p->startSpeed = 3.5f;
    p->startSize = 0.09f;
    p->randomness = 0.6f;
    p->spreadAngle = 70;
    p->gravityModifier = 1.0f;
    p->drag = 0.5f;
    // 18 drops at once and 8 more after 0.05 s, inside the 0.2 s duration; the total of 26 stays
    // under maxParticles.
    p->bursts = {{0.0f, 18}, {0.05f, 8}};
    p->startColor = {0.75f, 0.02f, 0.02f, 1};
    p->endColor = {0.35f, 0.0f, 0.0f, 0};
    p->endSize = 0.6f;
    p->maxParticles = 40;
    return go;
}

// Hot sparks flying every way, quick and bright, cooling from white-yellow to orange.
engine::GameObject* BuildWeaponHit(engine::Scene& scene) {
    engine::GameObject* go = scene.CreateGameObject("VfxWeaponHit");
    auto* p = go->AddComponent<engine::ParticleSystem>();
    p->duration = 0.1f;
    p->startLifetime = 0.35f;
    p->startSpeed = 7.0f;
    p->startSize = 0.05f;
    p->randomness = 0.7f;
    p->spreadAngle = 180;
    p->gravityModifier = 0.4f;
    p->drag = 2.0f;
    // One burst of 24, which the cap of 30 leaves room for.
    p->bursts = {{0.0f, 24}};
    p->startColor = {1.0f, 0.95f, 0.6f, 1};
    p->endColor = {1.0f, 0.45f, 0.05f, 0};
    p->endSize = 0.3f;
    p->maxParticles = 30;
    return go;
}

} // namespace

void RegisterVfxContent() {
    engine::Templates::Register("VfxBlood", BuildBlood);
    engine::Templates::Register("VfxWeaponHit", BuildWeaponHit);
    engine::Templates::Register("VfxManager", [](engine::Scene& scene) {
        engine::GameObject* go = scene.CreateGameObject("VfxManager");
        auto* m = go->AddComponent<game::VfxManager>();
        m->vfxBloodPrefab = "VfxBlood";
        m->vfxWeaponHitPrefab = "VfxWeaponHit";
        return go;
    });
}

} // namespace content
