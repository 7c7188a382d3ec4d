/*
 * Turns a held bomb into a timed throw. A charged special attack launches the motion lead and
 * makes the colliders solid; Update then counts down to the explosion and afterwards to the
 * reload, which puts the bomb back in hand. The flags isThrown and isExploded mark the phase: both
 * false while held, only the first while the fuse burns, both true until ReLoad clears them. Start
 * gathers the renderers and colliders these phases switch.
 */
#include "game/combat/weapons/bomb.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/mesh_renderer.h"
#include "game/base/utils.h"
#include "game/combat/stats.h"
#include "game/combat/weapons/weapon_feedback.h"
#include "game/fighter/body_part.h"
#include "game/fighter/player.h"

namespace game {

void Bomb::Start() {
    MeleeWeapon::Start();
    // Everything the bomb draws and every collider it has, wherever a throw takes them.
    meshRenderers.clear();
    childColliders.clear();
    std::vector<engine::GameObject*> roots{&gameObject()};
    // The lead and the model may sit outside the bomb's own hierarchy; only then do they become
    // extra roots, since otherwise the bomb's own search finds their parts.
    for (engine::GameObject* part : {motionLead.get(), model.get()})
        if (part && !part->transform().IsChildOf(transform())) roots.push_back(part);
    for (engine::GameObject* root : roots) {
        for (engine::MeshRenderer* r : root->GetComponentsInChildren<engine::MeshRenderer>(true))
            meshRenderers.emplace_back(r);
        for (engine::Collider* c : root->GetComponentsInChildren<engine::Collider>(true))
            childColliders.emplace_back(c);
    }
    SetCollidersTrigger(true);
}

void Bomb::SetUp(int id, Player* player) {
    // The base set-up runs first. The owner's fighter is excluded from collisions here, before a
    // throw can make the colliders solid.
    MeleeWeapon::SetUp(id, player);
    if (player) IgnoreCollisionsWithFighter(*player);
}

void Bomb::SpecialAttack() {
    if (!isActived()) return;
    if (!canUseSpecialAttack()) {
        engine::Log::Info("Bomb => Special Attack NOT LOADED YET..");
        return;
    }
    // The throw goes against the bomb's own up axis.
    Throw(-transform().up());
    SetCanUseSpecialAttack(false);
    ShowIndicator(false);
    weapon_feedback::PlaySound("BombComing", 1, 1);
}

// Once thrown, further calls do nothing until ReLoad clears isThrown. The colliders, triggers
// while held, become solid for the flight.
void Bomb::Throw(const engine::Vec3& direction) {
    if (isThrown) return;
    ShowFuse(true);
    LaunchMotionLead(direction, throwForce);
    if (engine::Rigidbody* rb = motionLeadRigidbody.get())
        rb->AddTorque(engine::Vec3(0, 0, kThrowSpin), engine::ForceMode::Force);
    SetCollidersTrigger(false);
    isThrown = true;
}

void Bomb::Update() {
    MeleeWeapon::Update();
    if (engine::Input::GetKeyDown(engine::Key::T)) SpecialAttack();
    const float dt = engine::Time::deltaTime();
    // isThrown stays set after the blast, so this timer runs on and calls Explode every frame
    // until the reload; the check at the top of Explode lets only the first call through.
    if (isThrown) {
        explosionTimer += dt;
        if (explosionTimer > delayExplode) Explode();
    }
    // Counting starts in the frame of the explosion itself. With frames of 0.5 s, a delay of 3 s
    // and a reload of 2 s, the bomb explodes on the seventh frame and reloads four frames later.
    if (isExploded && isThrown) {
        reloadTimer += dt;
        if (reloadTimer > reloadTime) {
            reloadTimer = 0;
            ReLoad();
        }
    }
}

void Bomb::Explode() {
    if (isExploded) return;
    ShowFuse(false);
    engine::GameObject* m = model.get();
    // The blast is centred on the model, which may have travelled away from this object; without a
    // model the bomb's own position serves.
    const engine::Vec3 centre = m ? m->transform().position() : transform().position();
    // The query yields colliders, not fighters: a fighter caught with three parts of one collider
    // each gets three pushes and three TakeDamage calls.
    for (engine::Collider* c : engine::PhysicsWorld::Of(scene()).OverlapSphere(centre, explosionRadius)) {
        BodyPart* part = nullptr;
        if (IsEnermyBodyPart(&c->gameObject(), part)) OnExplodeToEnemyBodyPart(part);
    }
    // Only the drawing is switched off; the object stays active so that Update can count toward
    // the reload.
    SetRenderersEnabled(false);
    weapon_feedback::PlaySound("explosion", 0.8f, 1.2f);
    if (!explodeVFX.empty()) SpawnExplosionEffect(centre);
    weapon_feedback::ShakeFrontCamera(scene());
    isExploded = true;
}

void Bomb::SpawnExplosionEffect(const engine::Vec3& position) {
    engine::GameObject* effect = scene().Instantiate(explodeVFX, position, engine::Identity());
    if (!effect) return;
    // A destruction requested with a delay stops the object's updates at once, which would
    // freeze the effect: its own timed sequence removes it instead, 3 s later.
    engine::Component* owner = effect->components().empty() ? nullptr : effect->components().front().get();
    // With no component to run the timed call on, the scene's delayed destruction is the fallback.
    if (!owner) return scene().Destroy(effect, kExplosionEffectSeconds);
    // The callback holds a handle rather than a pointer, so an effect that is already gone by then
    // is simply skipped.
    engine::Handle<engine::GameObject> handle(effect);
    Utils::DelayedCall(owner, kExplosionEffectSeconds, [handle] {
        if (engine::GameObject* go = handle.get()) go->scene().Destroy(go);
    });
}

// Expects a body part, which Explode passes only after the enemy test succeeded. The impulse has
// the same strength anywhere within the radius; only its direction depends on the position.
void Bomb::OnExplodeToEnemyBodyPart(BodyPart* bodyPart) {
    engine::GameObject* m = model.get();
    const engine::Vec3 centre = m ? m->transform().position() : transform().position();
    // The push first: the part then refuses further impacts of this blast.
    bodyPart->Push(SafeNormalized(bodyPart->transform().position() - centre) * explosionForce,
                   engine::ForceMode::Impulse);
    Player* self = owner();
    if (Player* enemy = bodyPart->player()) {
        const HealthModifier modifier(-explodeDamage, ModifierOperationType::Additive,
                                      engine::Handle<engine::Object>(this), false,
                                      self ? engine::Handle<engine::GameObject>(&self->gameObject()) : nullptr);
        enemy->TakeDamage(modifier);
    }
}

// The explosion timer ran on during the reload, so without its reset the next throw would explode
// at once. The renderers come back last, when the lead is attached again.
void Bomb::ReLoad() {
    ShowFuse(false);
    isThrown = false;
    isExploded = false;
    explosionTimer = 0;
    SetCollidersTrigger(true);
    ReattachMotionLead();
    SetRenderersEnabled(true);
}

void Bomb::SetCollidersTrigger(bool trigger) {
    for (const auto& handle : childColliders)
        if (engine::Collider* c = handle.get()) c->SetIsTrigger(trigger);
}

void Bomb::SetRenderersEnabled(bool enabled) {
    for (const auto& handle : meshRenderers)
        if (engine::MeshRenderer* r = handle.get()) r->SetEnabled(enabled);
}

void Bomb::ShowFuse(bool shown) {
    if (engine::GameObject* fuse = flameVFX.get()) fuse->SetActive(shown);
}

} // namespace game
