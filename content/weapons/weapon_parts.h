#pragma once
// Building blocks of the weapon templates: named children, primitive meshes, the kinematic lead,
// trigger hit boxes with their contact relay, the charge indicator and the weapons' sound lists.
//
// Weapon frame: a weapon's root sits in the fighter's weapon holder. Its −y axis points out of the
// fist (blades, barrels and the throw direction), +z along the forearm, x across.
#include <initializer_list>
#include <string>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "game/presentation/audio_manager.h"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace game {
class MeleeWeapon;
}

namespace content::weapon_parts {

engine::GameObject* Child(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                          const engine::Vec3& position = engine::Vec3(0),
                          const engine::Quat& rotation = engine::Identity());
// A child drawing `mesh` in `color`.
engine::GameObject* Visual(engine::Scene& scene, const std::string& name, engine::GameObject* parent,
                           engine::MeshPtr mesh, const engine::Color& color,
                           const engine::Vec3& position = engine::Vec3(0),
                           const engine::Quat& rotation = engine::Identity());
// The physical part: a kinematic rigid body of `mass` riding in the hand until thrown.
engine::GameObject* MotionLead(engine::Scene& scene, engine::GameObject* root, float mass);
// A trigger box under `parent` with a contact relay; tagged "metal" when `metal`.
engine::GameObject* HitBox(engine::Scene& scene, engine::GameObject* parent, const engine::Vec3& size,
                           const engine::Vec3& position, bool metal);
// A small glowing star shown while the special attack is ready.
engine::GameObject* Indicator(engine::Scene& scene, engine::GameObject* parent, const engine::Vec3& position);
// Fresh registry entries for the named game sounds (the weapon registers and removes its own).
game::SoundClipList WeaponSounds(std::initializer_list<const char*> names);
// The fields every melee weapon template sets: lead, model, sensor point and indicator.
void WireMelee(game::MeleeWeapon& weapon, engine::GameObject* lead, engine::GameObject* model,
               engine::GameObject* sensor, engine::GameObject* indicator);

// How hard a contact weapon hits: damage, knock-back impulse and special-attack charge time.
struct ContactHit {
    int damage;
    float push;          // N·s, before the random part of the knock-back
    float chargeSeconds;
};
void TuneContactHit(game::MeleeWeapon& weapon, const ContactHit& hit);

// A preview template's root: the weapon's model alone, as the customization screen shows it.
engine::GameObject* Preview(engine::Scene& scene, const char* name,
                            engine::GameObject* (*model)(engine::Scene&, engine::GameObject*));

// Turns a part built along +y (cones, tips) to point out of the fist, along −y.
inline const engine::Quat kPointDown = engine::Euler(0, 0, 180);

// Palette.
inline const engine::Color kWood{0.62f, 0.42f, 0.22f}, kDarkWood{0.36f, 0.22f, 0.12f}, kSteel{0.78f, 0.8f, 0.84f},
    kDarkSteel{0.35f, 0.37f, 0.4f}, kGrip{0.15f, 0.12f, 0.1f}, kGold{0.95f, 0.75f, 0.2f};

} // namespace content::weapon_parts
