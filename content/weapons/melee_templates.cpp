// Clubs and blades: the bat, the hammer, the sword, the axe and the dagger.
#include "content/weapons/weapon_templates.h"

#include "content/weapons/weapon_parts.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/combat/weapons/axe.h"
#include "game/combat/weapons/baseball_bat.h"
#include "game/combat/weapons/hammer.h"
#include "game/combat/weapons/sword.h"

namespace content {

using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using namespace weapon_parts;
namespace P = engine::Primitives;

namespace {

// Tuning of the contact hits (damage, knock-back, special-attack charge in seconds). A knock-back
// of 50 only sways a 56 kg fighter on its planted feet and it springs back to where it stood;
// from about 150 the struck fighter staggers back a step or two, and at 300 it goes down.
const ContactHit kBat{10, 230, 10};
// The knock-backs in this table run from 190 to 230, so by the scale above these blows stagger a
// fighter without flooring it.
const ContactHit kHammer{10, 200, 10};
// The sword trades force for damage: the highest damage of the five and the lowest knock-back. It
// shares the short 6 second charge with the dagger.
const ContactHit kSword{12, 190, 6};
const ContactHit kAxe{10, 210, 10};
const ContactHit kDagger{10, 200, 6};


// Like the other models in this group, it is built along −y from the fist near the origin, with a
// little of the handle above it. Hit boxes and sensor points are placed in numbers that assume
// this layout.
GameObject* BatModel(Scene& scene, GameObject* parent) {
    GameObject* model = Child(scene, "Model", parent);
    Visual(scene, "Knob", model, P::Cylinder(0.04f, 0.03f), kDarkWood, Vec3(0, 0.1f, 0));
    Visual(scene, "Grip", model, P::Cylinder(0.027f, 0.3f), kGrip, Vec3(0, -0.03f, 0));
    Visual(scene, "Taper", model, P::Cone(0.052f, 0.3f), kWood, Vec3(0, -0.32f, 0), kPointDown);
    Visual(scene, "Barrel", model, P::Capsule(0.055f, 0.5f), kWood, Vec3(0, -0.6f, 0));
    return model;
}

// The handle runs from y 0.11 to −0.67 and ends inside the head, which begins at −0.615, so no gap
// shows.
GameObject* HammerModel(Scene& scene, GameObject* parent) {
    GameObject* model = Child(scene, "Model", parent);
    Visual(scene, "Handle", model, P::Cylinder(0.026f, 0.78f), kWood, Vec3(0, -0.28f, 0));
    Visual(scene, "Grip", model, P::Cylinder(0.031f, 0.2f), kGrip, Vec3(0, 0.02f, 0));
    Visual(scene, "Head", model, P::Box(Vec3(0.17f, 0.17f, 0.36f)), kDarkSteel, Vec3(0, -0.7f, 0));
    // Turned 90 degrees about x so that the disc faces along z. It spans z 0.17 to 0.21 and stands
    // 3 cm proud of the head, which ends at 0.18.
    Visual(scene, "Face", model, P::Cylinder(0.07f, 0.04f), kSteel, Vec3(0, -0.7f, 0.19f), engine::Euler(90, 0, 0));
    return model;
}

GameObject* SwordModel(Scene& scene, GameObject* parent) {
    GameObject* model = Child(scene, "Model", parent);
    Visual(scene, "Pommel", model, P::Sphere(0.035f, 12, 8), kGold, Vec3(0, 0.12f, 0));
    Visual(scene, "Grip", model, P::Cylinder(0.024f, 0.2f), kGrip, Vec3(0, 0.01f, 0));
    Visual(scene, "Guard", model, P::Box(Vec3(0.05f, 0.04f, 0.28f)), kGold, Vec3(0, -0.1f, 0));
    // Runs from y −0.12 to −0.92, where the tip takes over and carries the point to −1.06.
    // Changing the blade's length means moving the tip and resizing the hit box as well.
    Visual(scene, "Blade", model, P::Box(Vec3(0.02f, 0.8f, 0.085f)), kSteel, Vec3(0, -0.52f, 0));
    // The product applies from the right: the cone first turns 45 degrees about its own axis, then
    // kPointDown flips it.
    Visual(scene, "Tip", model, P::Cone(0.043f, 0.14f, 4), kSteel, Vec3(0, -0.99f, 0),
           kPointDown * engine::Euler(0, 45, 0));
    return model;
}

// The axe's hit box is given in plain numbers at registration and doesn't follow `size`, so a
// different size needs a new box too.
GameObject* AxeModel(Scene& scene, GameObject* parent, float size) {
    GameObject* model = Child(scene, "Model", parent);
    Visual(scene, "Handle", model, P::Cylinder(0.026f * size, 0.75f * size), kWood, Vec3(0, -0.27f * size, 0));
    Visual(scene, "Grip", model, P::Cylinder(0.03f * size, 0.18f * size), kGrip, Vec3(0, 0.02f, 0));
    Visual(scene, "Cheek", model, P::Box(Vec3(0.05f, 0.14f, 0.16f) * size), kDarkSteel, Vec3(0, -0.58f, 0.06f) * size);
    // A thin disc laid on its side, so its flat faces look along x and its rim is the cutting
    // edge. The back of the disc is buried in the cheek.
    Visual(scene, "Blade", model, P::Cylinder(0.16f * size, 0.025f * size), kSteel, Vec3(0, -0.58f, 0.18f) * size,
           engine::Euler(0, 0, 90));
    // Turning by −90 degrees about x aims the cone along −z, away from the blade.
    Visual(scene, "Spike", model, P::Cone(0.05f * size, 0.12f * size, 4), kDarkSteel, Vec3(0, -0.58f, -0.07f) * size,
           engine::Euler(-90, 0, 0));
    return model;
}

GameObject* DaggerModel(Scene& scene, GameObject* parent) {
    GameObject* model = Child(scene, "Model", parent);
    Visual(scene, "Pommel", model, P::Sphere(0.03f, 12, 8), kDarkSteel, Vec3(0, 0.09f, 0));
    Visual(scene, "Grip", model, P::Cylinder(0.022f, 0.15f), kDarkWood, Vec3(0, 0.01f, 0));
    Visual(scene, "Guard", model, P::Box(Vec3(0.04f, 0.03f, 0.16f)), kDarkSteel, Vec3(0, -0.08f, 0));
    Visual(scene, "Blade", model, P::Box(Vec3(0.015f, 0.3f, 0.06f)), kSteel, Vec3(0, -0.24f, 0));
    Visual(scene, "Tip", model, P::Cone(0.031f, 0.1f, 4), kSteel, Vec3(0, -0.44f, 0),
           kPointDown * engine::Euler(0, 45, 0));
    return model;
}

// The parts every contact weapon shares: the sensor point towards the tip and the indicator above
// the fist.
void AddSensorAndIndicator(Scene& scene, GameObject* root, game::MeleeWeapon& weapon, GameObject* lead,
                           GameObject* model) {
    // The same spot serves every weapon: for the dagger it is at the point, which ends at −0.49,
    // but for the sword only about halfway down the blade.
    GameObject* sensor = Child(scene, "SensorPoint", root, Vec3(0, -0.5f, 0));
    // Sensor and indicator hang from the root, not the model, so moving or enlarging the model
    // leaves them in place. A null lead is passed for the bat and the hammer.
    WireMelee(weapon, lead, model, sensor, Indicator(scene, root, Vec3(0, 0.24f, 0)));
}

// A thrown weapon: the lead carries the blade's hit box, the model rides beside it, and a small
// trigger on the root catches the lead on its way back.
template <class W>
GameObject* BuildThrown(Scene& scene, const char* name, GameObject* (*model)(Scene&, GameObject*), const Vec3& boxSize,
                        float boxCentre, const ContactHit& hit) {
    GameObject* root = scene.CreateGameObject(name);
    // W has to derive from MeleeWeapon, since the tuning and wiring helpers take it by that base.
    auto* weapon = root->AddComponent<W>();
    TuneContactHit(*weapon, hit);
    weapon->soundClips = WeaponSounds({"Hit", "MetalClashing", "SwooshSlash"});
    GameObject* lead = MotionLead(scene, root, 1.0f);
    // Under the lead and not the model, so what strikes is wherever the lead has gone. The model
    // hangs from the root and doesn't follow the lead through the hierarchy.
    HitBox(scene, lead, boxSize, Vec3(0, boxCentre, 0), true);
    AddSensorAndIndicator(scene, root, *weapon, lead, model(scene, root));
    // At rest the hit box already reaches into this sphere: the sword's begins at y −0.075, within
    // the radius of 0.12. An overlap alone therefore doesn't tell a returning weapon from a held
    // one.
    auto* catcher = root->AddComponent<engine::SphereCollider>();
    catcher->SetRadius(0.12f);
    catcher->SetIsTrigger(true);
    return root;
}

// Fixes the size, so the axe fits the two-parameter function pointer that BuildThrown and Preview
// take.
GameObject* BigAxeModel(Scene& scene, GameObject* parent) { return AxeModel(scene, parent, 1.0f); }

} // namespace

// Two kinds of weapon are set up: the bat and the hammer keep their hit boxes on the model and
// have no lead, while the sword, the axe and the dagger go through BuildThrown.
void RegisterMeleeWeaponTemplates() {
    engine::Templates::Register("Weapon.BaseballBat", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.BaseballBat");
        auto* bat = root->AddComponent<game::BaseballBat>();
        bat->soundClips = WeaponSounds({"Hit", "MetalClashing"});
        TuneContactHit(*bat, kBat);
        GameObject* model = BatModel(scene, root);
        // Spans y −0.21 to −0.83, leaving the grip out. The bat is wood, so the box gets no metal
        // tag.
        HitBox(scene, model, Vec3(0.12f, 0.62f, 0.12f), Vec3(0, -0.52f, 0), false);
        AddSensorAndIndicator(scene, root, *bat, nullptr, model);
        return root;
    });
    engine::Templates::Register("Weapon.Hammer", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.Hammer");
        auto* hammer = root->AddComponent<game::Hammer>();
        hammer->soundClips = WeaponSounds({"Hit", "MetalClashing", "HugeHammer"});
        TuneContactHit(*hammer, kHammer);
        // The hit box sits under the model, so the enlarged model enlarges it too.
        GameObject* model = HammerModel(scene, root);
        // The head's box is a little larger than the visible head and is tagged as metal.
        HitBox(scene, model, Vec3(0.2f, 0.2f, 0.4f), Vec3(0, -0.7f, 0), true);
        // The wooden handle gets its own untagged box, so a blow with the shaft can be told from
        // one with the head. It spans y −0.1 to −0.6 and meets the head's box exactly.
        HitBox(scene, model, Vec3(0.07f, 0.5f, 0.07f), Vec3(0, -0.35f, 0), false);
        AddSensorAndIndicator(scene, root, *hammer, nullptr, model);
        return root;
    });
    engine::Templates::Register("Weapon.Sword", [](Scene& scene) {
        // The box spans y −0.075 to −1.025, stopping just short of the point.
        return BuildThrown<game::Sword>(scene, "Weapon.Sword", SwordModel, Vec3(0.05f, 0.95f, 0.1f), -0.55f, kSword);
    });
    engine::Templates::Register("Weapon.Axe", [](Scene& scene) {
        return BuildThrown<game::Axe>(scene, "Weapon.Axe", BigAxeModel, Vec3(0.06f, 0.75f, 0.36f), -0.4f, kAxe);
    });
    engine::Templates::Register("Weapon.Dagger", [](Scene& scene) {
        // The box spans y −0.04 to −0.46, much shorter than the sword's, so the dagger has to get
        // closer.
        return BuildThrown<game::Dagger>(scene, "Weapon.Dagger", DaggerModel, Vec3(0.04f, 0.42f, 0.08f), -0.25f,
                                         kDagger);
    });

    // The previews call the same model functions as the weapons, so a change of shape shows in
    // both, but they carry no weapon component or hit box.
    engine::Templates::Register("WeaponPreview.BaseballBat",
                                [](Scene& s) { return Preview(s, "WeaponPreview.BaseballBat", BatModel); });
    engine::Templates::Register("WeaponPreview.Hammer",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Hammer", HammerModel); });
    engine::Templates::Register("WeaponPreview.Sword",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Sword", SwordModel); });
    engine::Templates::Register("WeaponPreview.Axe",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Axe", BigAxeModel); });
    engine::Templates::Register("WeaponPreview.Dagger",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Dagger", DaggerModel); });
}

} // namespace content
