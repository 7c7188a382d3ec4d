// Weapons that let something fly: the boomerang, the arbalest with its arrows, the shotgun with
// its pellets, and the pistol.
#include "content/weapons/weapon_templates.h"

#include "content/weapons/weapon_parts.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/weapons/arbalest.h"
#include "game/combat/weapons/arrow.h"
#include "game/combat/weapons/boomerang.h"
#include "game/combat/weapons/physic_event.h"
#include "game/combat/weapons/pistol.h"
#include "game/combat/weapons/shotgun.h"
#include "game/combat/weapons/shotgun_bullet.h"

namespace content {

using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using namespace weapon_parts;
namespace P = engine::Primitives;

// Tuning.
const ContactHit kArbalest{10, 170, 10};
// Damage of the flying arrow, set on the arrow itself in BuildArrow. The 10 in kArbalest is for a
// blow with the crossbow.
constexpr int kArrowDamage = 9;
const ContactHit kShotGun{10, 170, 10};

namespace {

// An arrow's own frame: it flies along +z.
const engine::Quat kAlongZ = engine::Euler(90, 0, 0);
// Guns point along the forearm (the weapon's +z), where the stick aims the arm: their models are
// built along −y like the blades and turned by this.
const engine::Quat kAlongForearm = engine::Euler(-90, 0, 0);

// Keys for the two projectiles. The weapons store these names, so they must match what is
// registered.
constexpr const char* kArrowTemplate = "Arrow";
constexpr const char* kPelletTemplate = "ShotGunBullet";

// A flat boomerang: two broad arms meeting at an elbow, lying in the fight plane.
GameObject* BoomerangModel(Scene& scene, GameObject* parent) {
    // The offset equals that of the "Anchor" object in the boomerang's template, which keeps the
    // visible shape on its collider.
    GameObject* model = Child(scene, "Physical", parent, Vec3(0, -0.12f, 0));
    const engine::Color wood(0.78f, 0.5f, 0.25f), stripe(0.85f, 0.2f, 0.15f);
    // The arms mirror each other at plus and minus 50 degrees. Multiplying the offset by `turn`
    // swings each arm about the elbow instead of its own centre. An arm 0.32 long, centred 0.14
    // out, starts 0.02 behind the elbow, so the two overlap there without a gap.
    for (float side : {-1.0f, 1.0f}) {
        const engine::Quat turn = engine::Euler(side * 50, 0, 0);
        Visual(scene, "Arm", model, P::Box(Vec3(0.03f, 0.32f, 0.075f)), wood, turn * Vec3(0, -0.14f, 0), turn);
        // The disc is first laid flat along the arm's thin side and then turned with the arm. Its
        // radius is half the arm's width of 0.075, so it rounds off the end.
        Visual(scene, "Tip", model, P::Cylinder(0.0375f, 0.03f), stripe, turn * Vec3(0, -0.3f, 0),
               turn * engine::Euler(0, 0, 90));
    }
    return model;
}

// A crossbow: stock along −y, the bow across at the front, the string through three points.
struct ArbalestParts {
    GameObject* model;
    // The first two are the ends of the string, the third its drawn middle. Callers copy them out
    // by index, so the order matters.
    GameObject* string[3];
    GameObject* staticArrow;
};

// The arrow is built along +z whatever its parent. BuildArrow uses it unturned, while the crossbow
// passes a rotation that lays it along the stock.
GameObject* ArrowVisual(Scene& scene, GameObject* parent, const Vec3& position, const engine::Quat& rotation) {
    GameObject* arrow = Child(scene, "ArrowModel", parent, position, rotation);
    Visual(scene, "Shaft", arrow, P::Cylinder(0.012f, 0.55f), kWood, Vec3(0), kAlongZ);
    Visual(scene, "Head", arrow, P::Cone(0.03f, 0.09f, 6), kDarkSteel, Vec3(0, 0, 0.31f), kAlongZ);
    // Two copies of one flat vane, the second turned 90 degrees about the shaft, form a cross.
    for (const engine::Quat& q : {engine::Identity(), engine::Euler(0, 0, 90)})
        Visual(scene, "Fletching", arrow, P::Box(Vec3(0.08f, 0.005f, 0.1f)), engine::Color(0.9f, 0.9f, 0.85f),
               Vec3(0, 0, -0.24f), q);
    return arrow;
}

ArbalestParts ArbalestModel(Scene& scene, GameObject* parent) {
    // The braces set the pointers to null until they are filled in below.
    ArbalestParts parts{};
    // The turn takes the model's −y to the weapon's +z and its z to the weapon's +y, so the bow,
    // which spans z in the model, stands upright in the weapon.
    parts.model = Child(scene, "Model", parent, Vec3(0), kAlongForearm);
    GameObject* m = parts.model;
    Visual(scene, "Stock", m, P::Box(Vec3(0.06f, 0.62f, 0.08f)), kDarkWood, Vec3(0, -0.2f, 0));
    Visual(scene, "Butt", m, P::Box(Vec3(0.07f, 0.16f, 0.14f)), kDarkWood, Vec3(0, 0.1f, -0.03f));
    Visual(scene, "Rail", m, P::Box(Vec3(0.03f, 0.5f, 0.02f)), kDarkSteel, Vec3(0, -0.25f, 0.05f));
    for (float side : {-1.0f, 1.0f}) {
        const engine::Quat bend = engine::Euler(side * 20, 0, 0);
        Visual(scene, "Limb", m, P::Box(Vec3(0.04f, 0.035f, 0.34f)), kDarkSteel, Vec3(0, -0.44f, side * 0.16f), bend);
    }
    parts.string[0] = Child(scene, "StringPoint1", m, Vec3(0, -0.39f, 0.32f));
    parts.string[1] = Child(scene, "StringPoint2", m, Vec3(0, -0.39f, -0.32f));
    // Lies 0.25 behind the two ends, so a line through the points forms the V of a drawn string.
    parts.string[2] = Child(scene, "StringPoint3", m, Vec3(0, -0.14f, 0.05f));
    // LookRotation takes the arrow's +z onto the model's −y, so it points the way the crossbow
    // shoots. At z 0.07 it rests just above the rail.
    parts.staticArrow =
        ArrowVisual(scene, m, Vec3(0, -0.35f, 0.07f), engine::LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1)));
    return parts;
}

// Sets only the look of the line. Its points are not set at this stage: both callers pass the
// three string objects to their own component instead.
engine::LineRenderer* AddString(GameObject* root) {
    auto* line = root->AddComponent<engine::LineRenderer>();
    line->startWidth = line->endWidth = 0.012f;
    line->startColor = line->endColor = engine::Color(0.92f, 0.9f, 0.8f);
    return line;
}

GameObject* ShotGunModel(Scene& scene, GameObject* parent) {
    GameObject* m = Child(scene, "Model", parent, Vec3(0), kAlongForearm);
    Visual(scene, "Stock", m, P::Box(Vec3(0.06f, 0.3f, 0.11f)), kWood, Vec3(0, 0.12f, -0.03f));
    Visual(scene, "Body", m, P::Box(Vec3(0.065f, 0.2f, 0.08f)), kDarkSteel, Vec3(0, -0.12f, 0));
    Visual(scene, "Pump", m, P::Box(Vec3(0.07f, 0.16f, 0.05f)), kWood, Vec3(0, -0.42f, -0.04f));
    // The barrels are offset by their own radius of 0.022, so they lie side by side and touch in
    // the middle.
    for (float side : {-1.0f, 1.0f})
        Visual(scene, "Barrel", m, P::Cylinder(0.022f, 0.62f), kDarkSteel, Vec3(side * 0.022f, -0.52f, 0.02f));
    return m;
}

GameObject* PistolModel(Scene& scene, GameObject* parent) {
    GameObject* m = Child(scene, "Model", parent, Vec3(0), kAlongForearm);
    Visual(scene, "Grip", m, P::Box(Vec3(0.05f, 0.08f, 0.14f)), kGrip, Vec3(0, 0, 0.02f));
    // The model's z becomes up after the turn, so an offset of 0.09 puts the slide above the fist.
    Visual(scene, "Slide", m, P::Box(Vec3(0.05f, 0.24f, 0.06f)), kDarkSteel, Vec3(0, -0.1f, 0.09f));
    return m;
}

GameObject* BuildArrow(Scene& scene) {
    GameObject* root = scene.CreateGameObject("Arrow");
    auto* rb = root->AddComponent<engine::Rigidbody>();
    // Heavy enough that the launch impulse of 100 sends it at 25 units per second.
    rb->SetMass(4);
    // Held still until launched: while the body is kinematic, gravity and impulses don't move it,
    // so it must be released before the impulse is applied.
    rb->SetIsKinematic(true);
    auto* col = root->AddComponent<engine::CapsuleCollider>();
    // Axis 2 is z, the direction of flight. With a height of 0.65 the capsule reaches 0.325 each
    // way, covering the shaft and most of the head.
    col->SetDirection(2);
    col->SetRadius(0.04f);
    col->SetHeight(0.65f);
    col->SetIsTrigger(true);
    auto* arrow = root->AddComponent<game::Arrow>();
    arrow->damage = kArrowDamage;
    arrow->soundClips = WeaponSounds({"ArrowHitted"});
    ArrowVisual(scene, root, Vec3(0), engine::Identity());
    auto* trail = root->AddComponent<engine::TrailRenderer>();
    trail->startWidth = 0.03f;
    // At 25 units per second the trail is about 3.75 units long.
    trail->time = 0.15f;
    return root;
}

GameObject* BuildPellet(Scene& scene) {
    GameObject* root = scene.CreateGameObject("ShotGunBullet");
    auto* rb = root->AddComponent<engine::Rigidbody>();
    // Light enough that the shot impulse of 1.5 sends it at 20 units per second.
    rb->SetMass(0.075f);
    // Kinematic for the same reason as the arrow.
    rb->SetIsKinematic(true);
    auto* col = root->AddComponent<engine::SphereCollider>();
    // Wider than the visible ball of 0.045, so a near miss still counts as a touch.
    col->SetRadius(0.07f);
    col->SetIsTrigger(true);
    // No damage is set on the pellet, unlike the arrow, so the component's own value stands.
    root->AddComponent<game::ButlletShotGun>();
    Visual(scene, "Lead", root, P::Sphere(0.045f, 10, 6), engine::Color(0.2f, 0.2f, 0.22f));
    auto* trail = root->AddComponent<engine::TrailRenderer>();
    trail->startWidth = 0.05f;
    // At 20 units per second this leaves a streak of about 2.4 units, which fades out as its end
    // colour is fully transparent.
    trail->time = 0.12f;
    trail->startColor = engine::Color(1, 0.85f, 0.4f, 0.9f);
    trail->endColor = engine::Color(1, 0.6f, 0.2f, 0);
    return root;
}

} // namespace

void RegisterProjectileWeaponTemplates() {
    engine::Templates::Register(kArrowTemplate, BuildArrow);
    engine::Templates::Register(kPelletTemplate, BuildPellet);

    engine::Templates::Register("Weapon.Boomerang", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.Boomerang");
        auto* boomerang = root->AddComponent<game::Boomerang>();
        // The body, the collider and the contact events sit on the anchor, apart from the visible
        // model. The boomerang receives both pointers and has none of the melee tuning or wiring.
        GameObject* anchor = Child(scene, "Anchor", root, Vec3(0, -0.12f, 0));
        auto* rb = anchor->AddComponent<engine::Rigidbody>();
        rb->SetMass(1);
        rb->SetIsKinematic(true);
        auto* box = anchor->AddComponent<engine::BoxCollider>();
        // The arms reach about 0.23 to either side in z, which the depth of 0.45 roughly matches.
        box->SetSize(Vec3(0.06f, 0.3f, 0.45f));
        anchor->AddComponent<game::PhysicEvent>();
        boomerang->anchor = anchor;
        boomerang->physical = BoomerangModel(scene, root);
        return root;
    });

    engine::Templates::Register("Weapon.Arbalest", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.Arbalest");
        auto* arbalest = root->AddComponent<game::Arbalest>();
        TuneContactHit(*arbalest, kArbalest);
        arbalest->soundClips = WeaponSounds({"Hit", "MetalClashing", "ArrowShooted", "ArrowHitted"});
        arbalest->arrowPrefab = kArrowTemplate;
        AddString(root);
        const ArbalestParts parts = ArbalestModel(scene, root);
        // Given in the model's own frame, so it turns with the model. It has the length and centre
        // of the stock, from y 0.11 to −0.51, and carries no metal tag.
        HitBox(scene, parts.model, Vec3(0.08f, 0.62f, 0.12f), Vec3(0, -0.2f, 0), false);
        arbalest->stringPoint1 = parts.string[0];
        arbalest->stringPoint2 = parts.string[1];
        arbalest->stringPoint3 = parts.string[2];
        arbalest->staticArrow = parts.staticArrow;
        // At the same z of 0.07 as the resting arrow, so the shot leaves on its line, and 0.16 in
        // front of the bow.
        arbalest->arrowSpawnPoint = Child(scene, "ArrowSpawnPoint", parts.model, Vec3(0, -0.6f, 0.07f), kPointDown);
        GameObject* sensor = Child(scene, "SensorPoint", root, Vec3(0, -0.5f, 0));
        WireMelee(*arbalest, nullptr, parts.model, sensor, Indicator(scene, root, Vec3(0, 0.24f, 0)));
        return root;
    });

    engine::Templates::Register("Weapon.ShotGun", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.ShotGun");
        auto* shotgun = root->AddComponent<game::ShotGun>();
        TuneContactHit(*shotgun, kShotGun);
        shotgun->soundClips = WeaponSounds({"Hit", "MetalClashing", "ShotGun"});
        shotgun->bulletPrefab = kPelletTemplate;
        GameObject* model = ShotGunModel(scene, root);
        // Covers y 0.1 to −0.8, from the stock to near the muzzles, and is tagged as metal.
        HitBox(scene, model, Vec3(0.09f, 0.9f, 0.12f), Vec3(0, -0.35f, 0), true);
        // Lies 0.07 beyond the muzzles, which end at y −0.83, so pellets start clear of the
        // barrels.
        shotgun->bulletPoint = Child(scene, "BulletPoint", model, Vec3(0, -0.9f, 0.02f), kPointDown);
        GameObject* sensor = Child(scene, "SensorPoint", root, Vec3(0, -0.5f, 0));
        WireMelee(*shotgun, nullptr, model, sensor, Indicator(scene, root, Vec3(0, 0.3f, 0)));
        return root;
    });

    engine::Templates::Register("Weapon.Pistol", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("Weapon.Pistol");
        // The pistol fires the shotgun's pellets. It gets no hit box, sensor or melee values, as
        // it isn't set up for striking.
        root->AddComponent<game::Pistol>()->bulletPrefab = kPelletTemplate;
        PistolModel(scene, root);
        return root;
    });

    engine::Templates::Register("WeaponPreview.Boomerang",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Boomerang", BoomerangModel); });
    // ArbalestModel returns a struct, so it doesn't fit Preview. The preview also needs its own
    // component to receive the string points, which a bare model would lack.
    engine::Templates::Register("WeaponPreview.Arbalest", [](Scene& scene) {
        GameObject* root = scene.CreateGameObject("WeaponPreview.Arbalest");
        auto* preview = root->AddComponent<game::ArbalestPreview>();
        AddString(root);
        const ArbalestParts parts = ArbalestModel(scene, root);
        preview->stringPoint1 = parts.string[0];
        preview->stringPoint2 = parts.string[1];
        preview->stringPoint3 = parts.string[2];
        return root;
    });
    engine::Templates::Register("WeaponPreview.ShotGun",
                                [](Scene& s) { return Preview(s, "WeaponPreview.ShotGun", ShotGunModel); });
    engine::Templates::Register("WeaponPreview.Pistol",
                                [](Scene& s) { return Preview(s, "WeaponPreview.Pistol", PistolModel); });
}

} // namespace content
