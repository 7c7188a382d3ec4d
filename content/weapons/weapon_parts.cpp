/*
 * Builds the pieces that the weapon templates are assembled from and fills in the fields that
 * melee weapons share. Child creates and places an object, and Visual, MotionLead, HitBox and
 * Indicator add components on top of it. A template makes its root and weapon component first,
 * then the parts, and last passes their pointers to WireMelee.
 */
#include "content/weapons/weapon_parts.h"

#include "content/audio/audio_content.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/tag_controller.h"
#include "game/combat/weapons/melee_weapon.h"
#include "game/combat/weapons/physic_event.h"

namespace content::weapon_parts {

using engine::GameObject;
using engine::Vec3;

GameObject* Child(engine::Scene& scene, const std::string& name, GameObject* parent, const Vec3& position,
                  const engine::Quat& rotation) {
    // A null parent puts the object at the top level of the scene, where the local position is its
    // world position.
    GameObject* go = scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalRotation(rotation);
    return go;
}

GameObject* Visual(engine::Scene& scene, const std::string& name, GameObject* parent, engine::MeshPtr mesh,
                   const engine::Color& color, const Vec3& position, const engine::Quat& rotation) {
    GameObject* go = Child(scene, name, parent, position, rotation);
    go->AddComponent<engine::MeshRenderer>(std::move(mesh), color);
    return go;
}

GameObject* MotionLead(engine::Scene& scene, GameObject* root, float mass) {
    GameObject* lead = Child(scene, "MotionLead", root);
    auto* rb = lead->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    // Kinematic from the start, so the lead stays with its weapon instead of falling until
    // something releases it.
    rb->SetIsKinematic(true);
    rb->SetAngularDrag(0.05f);
    return lead;
}

GameObject* HitBox(engine::Scene& scene, GameObject* parent, const Vec3& size, const Vec3& position, bool metal) {
    GameObject* box = Child(scene, "HitBox", parent, position);
    auto* collider = box->AddComponent<engine::BoxCollider>();
    collider->SetSize(size);
    collider->SetIsTrigger(true);
    // On the same object as the collider, so a weapon with several boxes has separate events for
    // each.
    box->AddComponent<game::PhysicEvent>();
    if (metal) box->AddComponent<game::TagController>()->defaultTags = {"metal"};
    return box;
}

GameObject* Indicator(engine::Scene& scene, GameObject* parent, const Vec3& position) {
    GameObject* star = Child(scene, "SpecialAtkIndicator", parent, position);
    for (const engine::Quat& q : {engine::Euler(0, 0, 45), engine::Euler(45, 0, 0), engine::Euler(0, 45, 0)}) {
        GameObject* ray =
            Visual(scene, "Ray", star, engine::Primitives::Box(Vec3(0.16f, 0.035f, 0.035f)), kGold, Vec3(0), q);
        // Unlit, so the star stays bright in any light.
        ray->GetComponent<engine::MeshRenderer>()->material().lit = false;
    }
    GameObject* core =
        Visual(scene, "Core", star, engine::Primitives::Sphere(0.045f, 12, 8), engine::Color(1, 0.95f, 0.6f));
    core->GetComponent<engine::MeshRenderer>()->material().lit = false;
    return star;
}

game::SoundClipList WeaponSounds(std::initializer_list<const char*> names) {
    game::SoundClipList list;
    for (const char* name : names)
        for (const auto& clip : GameSoundClips())
            if (clip->name == name) list.push_back(std::make_shared<game::SoundClip>(*clip));
    return list;
}

GameObject* Preview(engine::Scene& scene, const char* name, GameObject* (*model)(engine::Scene&, GameObject*)) {
    GameObject* root = scene.CreateGameObject(name);
    model(scene, root);
    return root;
}

// Stores the pointers as they are. Weapons without a motion lead pass null for `lead`.
void WireMelee(game::MeleeWeapon& weapon, GameObject* lead, GameObject* model, GameObject* sensor,
               GameObject* indicator) {
    weapon.motionLead = lead;
    weapon.model = model;
    weapon.sensorPoint = sensor;
    weapon.specialAtkIndicator = indicator;
}

void TuneContactHit(game::MeleeWeapon& weapon, const ContactHit& hit) {
    // Overwrites the component's defaults with the template's table row.
    weapon.m_Damage = hit.damage;
    weapon.pushEnemyForce = hit.push;
    weapon._SpecialAttackPeriod = hit.chargeSeconds;
}

} // namespace content::weapon_parts
