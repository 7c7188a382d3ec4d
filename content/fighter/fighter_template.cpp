// The fighter and zombie templates and the test arena.
//
// Pose space. The fight plane is world x–y. Every segment of the body hangs under one object,
// "Body", turned +90° about y, so that in the body's own axes +z is forward (world +x while the
// fighter faces right), +y is up and +x is the lateral axis (world −z, the fight plane's normal);
// the fighter's right side is −x (world +z, towards the camera). Why this space:
//  - A joint whose primary axis is the lateral axis turns its segment within the fight plane, so
//    the x component of a joint's target rotation (and with it every step nudge and ease of the
//    movement controller) swings thighs, shins, arms and the trunk forward and back in the plane,
//    and the X drives are exactly the in-plane drives (the hip's X drive is its pitch, which the
//    fall logic releases).
//  - hip_Motion is a child of the root (not of Body), so set-up may write its world rotation and
//    the run logic its local one: both mean the same thing. The hip follows it through its
//    MatchRotation, and because the hip rests at identity in Body, the hip's rotation in Body
//    equals hip_Motion's local rotation: Euler(20, 0, 0) tilts the trunk forward towards +x,
//    yaw 180 turns the fighter to face −x, and the pitch of a left-facing fighter leans it to −x.
//  - rightArm_Motion's local rotation is the weapon arm's rotation relative to the chest, which
//    rests with the arm hanging: Euler(aim + 180, 0, −10) points the arm straight up for aim 0 and
//    forward along +z (the facing) for aim 90, rolled 10° outwards.
//
// Joint frames: the joint drives pull the segment's rotation (in the joint frame, relative to
// its creation pose) to the inverse of the target, so with the primary axis +x a positive target
// x swings a segment forward (thighs, arms: stepping and the stand-up push) and a negative one
// bends it back (shins: the knee). The chest's primary axis is −x, so its negative targets (−0.03
// at rest, −0.1 while lying face down) lean the trunk slightly back and arch it up.
//
// Sizes and masses. The figure is 2.15 units tall, the hip 1.05 above the ground, feet side by
// side; total mass about 56. With those, the movement controller's fixed numbers work out: the
// jump impulse of 600 lifts the hip several units, the running force of 10 only helps the legs,
// a club push of 40–59 on the chest makes it stagger and step, and an impulse of 300 topples it.
//
// Running steps. Each running step adds LegsHeight_Control × 0.04 to the stepping thigh's target
// every physics step for a quarter of a second. At the controller's default of 2.5 that swings the
// thigh up past the horizontal, and the kick of a 6 kg thigh swinging up that hard slides the
// stance foot back: a fighter that has just turned round (so it starts with no speed of its own)
// marches on the spot or backwards instead of running off. A step of 1.25 with a damper of 25
// on the running thighs and knees keeps the swing foot low and the stance foot planted, so the
// fighter runs off either way, turning round or not.
#include "content/fighter/fighter_template.h"

#include "content/fighter/foot_grip.h"
#include "content/fighter/stick_figure_look.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "engine/ui/animator.h"
#include "game/ai/ai_controller.h"
#include "game/combat/health_bar_ui.h"
#include "game/combat/stats.h"
#include "game/combat/tag_controller.h"
#include "game/fighter/body_part.h"
#include "game/fighter/emotion_controller.h"
#include "game/fighter/fall_detector.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/match_rotation.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/fighter/skin_controller.h"

namespace content {

using engine::GameObject;
using engine::JointDrive;
using engine::JointMotion;
using engine::Quat;
using engine::Scene;
using engine::Vec3;
using game::MovementController;

namespace {

// Keeps the kung-fu rig's hip where the pose target is while no move plays, so a move (authored
// relative to the rig hip's pose) starts from the fighter's current facing.
class KungfuRigFollower : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    engine::Handle<GameObject> rigHip;
    engine::Handle<GameObject> poseTarget;
    void Update() override {
        if (!rigHip || !poseTarget || (animator && animator->isPlaying())) return;
        rigHip->transform().SetLocalRotation(poseTarget->transform().localRotation());
    }
};

constexpr int kWorld = -1;

// A segment's joint: the settings the joint is built from, and the segment it links to (an index
// in the skeleton, or the world), which becomes the settings' connected body once that exists.
struct JointSpec {
    int connected = kWorld;
    engine::ConfigurableJointSettings settings;
};

struct SegmentSpec {
    const char* name;
    Vec3 position;      // m, of the segment's centre, in Body space
    float mass;         // kg
    int capsuleAxis;    // 0 x, 1 y, 2 z
    float radius, height;  // m
    Vec3 colliderCenter{0};
    JointSpec joint;
};

JointDrive Drive(float spring, float damper) {
    return JointDrive{spring, damper, std::numeric_limits<float>::infinity()};
}

// Lateral offsets of the limbs in Body space (the fighter's right is −x), m.
constexpr float kLegX = 0.1f, kArmX = 0.22f;

// Segments other than the feet resist rolling over the ground and over each other: a limp limb
// would otherwise roll down the trunk, spin on about its own axis for seconds (nothing in a free
// shoulder damps that) and keep a defeated body from coming to rest. The soles keep none, so that
// a standing fighter turns round on them freely.
constexpr float kLimbRollingFriction = 0.1f;  // m

// A joint that only bends about its primary axis, within [low, high] degrees.
JointSpec Hinge(int connected, Vec3 anchor, float low, float high, JointDrive x) {
    return {connected,
            {.anchor = anchor,
             .angularXMotion = JointMotion::Limited,
             .angularYMotion = JointMotion::Locked,
             .angularZMotion = JointMotion::Locked,
             .lowAngularXLimit = low,
             .highAngularXLimit = high,
             .angularXDrive = x,
             .angularYZDrive = x}};
}

// A ball joint limited on every axis: twist within [low, high], swing within ±swing degrees.
JointSpec BallLimited(int connected, Vec3 anchor, float low, float high, float swing, JointDrive x, JointDrive yz) {
    return {connected,
            {.anchor = anchor,
             .angularXMotion = JointMotion::Limited,
             .angularYMotion = JointMotion::Limited,
             .angularZMotion = JointMotion::Limited,
             .lowAngularXLimit = low,
             .highAngularXLimit = high,
             .angularYLimit = swing,
             .angularZLimit = swing,
             .angularXDrive = x,
             .angularYZDrive = yz}};
}

std::vector<SegmentSpec> SkeletonSpecs() {
    using S = MovementController;
    std::vector<SegmentSpec> s(S::SEGMENT_COUNT);
    // The hip hangs from the world: free to move in the fight plane (x, the lateral axis, stays
    // locked), its rotation held by the balance drives (5000/10 while standing).
    const JointSpec hipJoint{kWorld,
                             {.yMotion = JointMotion::Free,
                              .zMotion = JointMotion::Free,
                              .angularXDrive = Drive(5000, 10),
                              .angularYZDrive = Drive(5000, 10)}};
    s[S::HIP] = {.name = "Hip",
                 .position = {0, 1.05f, 0},
                 .mass = 10.0f,
                 .capsuleAxis = 0,
                 .radius = 0.1f,
                 .height = 0.3f,
                 .joint = hipJoint};

    // The trunk bends at the belly and the chest. Soft enough (800/8) that a heavy blow folds it
    // and knocks the fighter down; the 5000/10 hip drive alone would hold a stiff trunk upright
    // through any hit.
    const float trunkSpring = 800, trunkLimitDegrees = 45;
    const JointDrive trunk = Drive(trunkSpring, trunkSpring / 100);
    s[S::BELLY] = {
        .name = "Belly",
        .position = {0, 1.27f, 0},
        .mass = 7.0f,
        .capsuleAxis = 1,
        .radius = 0.1f,
        .height = 0.3f,
        .joint = BallLimited(S::HIP, {0, -0.15f, 0}, -trunkLimitDegrees, trunkLimitDegrees, 20, trunk, trunk)};
    JointSpec chestJoint =
        BallLimited(S::BELLY, {0, -0.18f, 0}, -trunkLimitDegrees - 5, trunkLimitDegrees + 5, 20, trunk, trunk);
    chestJoint.settings.axis = {-1, 0, 0};
    s[S::CHEST] = {.name = "Chest",
                   .position = {0, 1.58f, 0},
                   .mass = 10.0f,
                   .capsuleAxis = 1,
                   .radius = 0.13f,
                   .height = 0.36f,
                   .joint = chestJoint};

    // The weapon arm turns all the way round when aiming; the movement controller owns its drives.
    const JointSpec rightArm{S::CHEST,
                             {.anchor = {0, 0.15f, 0}, .angularXDrive = Drive(0, 0), .angularYZDrive = Drive(150, 0)}};
    s[S::RIGHT_ARM] = {.name = "RightArm",
                       .position = {-kArmX, 1.55f, 0},
                       .mass = 2.5f,
                       .capsuleAxis = 1,
                       .radius = 0.055f,
                       .height = 0.34f,
                       .joint = rightArm};
    JointSpec leftArm = rightArm;
    leftArm.settings.angularXDrive = leftArm.settings.angularYZDrive = Drive(800, 10);
    s[S::LEFT_ARM] = {.name = "LeftArm",
                      .position = {kArmX, 1.55f, 0},
                      .mass = 2.5f,
                      .capsuleAxis = 1,
                      .radius = 0.055f,
                      .height = 0.34f,
                      .joint = leftArm};

    // Elbows bend forward only.
    s[S::RIGHT_FOREARM] = {.name = "RightForeArm",
                           .position = {-kArmX, 1.23f, 0},
                           .mass = 1.5f,
                           .capsuleAxis = 1,
                           .radius = 0.05f,
                           .height = 0.32f,
                           .joint = Hinge(S::RIGHT_ARM, {0, 0.155f, 0}, -140, 5, Drive(300, 5))};
    s[S::LEFT_FOREARM] = {.name = "LeftForeArm",
                          .position = {kArmX, 1.23f, 0},
                          .mass = 1.5f,
                          .capsuleAxis = 1,
                          .radius = 0.05f,
                          .height = 0.32f,
                          .joint = Hinge(S::LEFT_ARM, {0, 0.155f, 0}, -140, 5, Drive(300, 5))};

    // Thighs swing forward (negative twist) far and back a little; knees bend back only.
    s[S::RIGHT_THIGH] = {.name = "RightThigh",
                         .position = {-kLegX, 0.78f, 0},
                         .mass = 6.0f,
                         .capsuleAxis = 1,
                         .radius = 0.075f,
                         .height = 0.5f,
                         .joint = BallLimited(S::HIP, {0, 0.24f, 0}, -110, 60, 15, Drive(1500, 15), Drive(2000, 20))};
    s[S::LEFT_THIGH] = {.name = "LeftThigh",
                        .position = {kLegX, 0.78f, 0},
                        .mass = 6.0f,
                        .capsuleAxis = 1,
                        .radius = 0.075f,
                        .height = 0.5f,
                        .joint = BallLimited(S::HIP, {0, 0.24f, 0}, -110, 60, 15, Drive(1500, 15), Drive(2000, 20))};
    s[S::RIGHT_SHIN] = {.name = "RightShin",
                        .position = {-kLegX, 0.33f, 0},
                        .mass = 3.5f,
                        .capsuleAxis = 1,
                        .radius = 0.065f,
                        .height = 0.46f,
                        .joint = Hinge(S::RIGHT_THIGH, {0, 0.225f, 0}, -2, 140, Drive(1500, 15))};
    s[S::LEFT_SHIN] = {.name = "LeftShin",
                       .position = {kLegX, 0.33f, 0},
                       .mass = 3.5f,
                       .capsuleAxis = 1,
                       .radius = 0.065f,
                       .height = 0.46f,
                       .joint = Hinge(S::LEFT_THIGH, {0, 0.225f, 0}, -2, 140, Drive(1500, 15))};
    // Feet: the object sits at the ankle, the sole touches the ground.
    s[S::RIGHT_FOOT] = {.name = "RightFoot",
                        .position = {-kLegX, 0.1f, 0},
                        .mass = 1.2f,
                        .capsuleAxis = 2,
                        .radius = 0.055f,
                        .height = 0.3f,
                        .colliderCenter = {0, -0.045f, 0.06f},
                        .joint = Hinge(S::RIGHT_SHIN, {0, 0, 0}, -40, 40, Drive(600, 10))};
    s[S::LEFT_FOOT] = {.name = "LeftFoot",
                       .position = {kLegX, 0.1f, 0},
                       .mass = 1.2f,
                       .capsuleAxis = 2,
                       .radius = 0.055f,
                       .height = 0.3f,
                       .colliderCenter = {0, -0.045f, 0.06f},
                       .joint = Hinge(S::LEFT_SHIN, {0, 0, 0}, -40, 40, Drive(600, 10))};
    return s;
}

// Object creation order: the skeleton order, so hierarchy order (the fighter binds its body parts
// in it) follows the movement controller's layout.
const int kBuildOrder[] = {0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

GameObject* Child(Scene& scene, const std::string& name, GameObject* parent, Vec3 localPosition = Vec3(0),
                  Quat localRotation = Quat(1, 0, 0, 0)) {
    GameObject* go = scene.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    go->transform().SetLocalPosition(localPosition);
    go->transform().SetLocalRotation(localRotation);
    return go;
}

struct Look {
    engine::Color skin;
    std::int32_t health;
    bool zombie;
};

engine::AnimationClip KungfuClip() {
    // KF1, a flying kick: the rig's hip leans back into the kick and comes upright again (relative
    // to the pose the move starts from); the legs kick for the rig's own look.
    engine::AnimationClip clip;
    clip.name = "KF1";
    engine::AnimationTrack hip;
    hip.bone = "Hip";
    hip.additive = true;
    hip.keys = {{0.0f, engine::Identity()}, {0.25f, engine::Euler(-35, 0, 0)}, {0.9f, engine::Euler(-35, 0, 0)},
                {1.4f, engine::Identity()}};
    engine::AnimationTrack kick;
    kick.bone = "Hip/RightThigh";
    kick.keys = {{0.0f, engine::Identity()}, {0.2f, engine::Euler(-90, 0, 0)}, {0.9f, engine::Euler(-90, 0, 0)},
                 {1.4f, engine::Identity()}};
    engine::AnimationTrack tuck;
    tuck.bone = "Hip/LeftThigh";
    tuck.keys = {{0.0f, engine::Identity()}, {0.2f, engine::Euler(-40, 0, 0)}, {1.4f, engine::Identity()}};
    clip.tracks = {hip, kick, tuck};
    return clip;
}

// A visible part: a mesh on its own child object (so its shape may be turned and scaled apart
// from the segment), coloured with the fighter's look.
GameObject* Visual(Scene& scene, const std::string& name, GameObject* parent, engine::MeshPtr mesh,
                   const engine::Color& color, Vec3 localPosition = Vec3(0), Quat localRotation = Quat(1, 0, 0, 0)) {
    GameObject* go = Child(scene, name, parent, localPosition, localRotation);
    go->AddComponent<engine::MeshRenderer>(std::move(mesh), color);
    return go;
}

// ---- BuildFighter's steps, in the order they run: objects are created in this order, and the
// physics and the hierarchy order the fighter binds its parts in follow it.

// The thirteen segments under "Body" and the head on the chest.
struct Skeleton {
    GameObject* body = nullptr;
    std::vector<SegmentSpec> specs;
    std::vector<GameObject*> seg;  // in the movement controller's layout
    GameObject* head = nullptr;

    GameObject* operator[](int i) const { return seg[i]; }
};

// The segment objects at their rest pose (a zombie stoops and reaches forward with its free arm).
Skeleton AddSegments(Scene& scene, GameObject& root, const Look& look) {
    Skeleton sk;
    sk.body = Child(scene, "Body", &root, Vec3(0), engine::Euler(0, 90, 0));
    sk.specs = SkeletonSpecs();
    sk.seg.assign(sk.specs.size(), nullptr);
    for (int i : kBuildOrder) {
        const SegmentSpec& s = sk.specs[i];
        Quat rest = engine::Identity();
        if (look.zombie && i == MovementController::CHEST) rest = engine::Euler(15, 0, 0);
        if (look.zombie && i == MovementController::LEFT_ARM) rest = engine::Euler(-80, 0, 0);
        if (look.zombie && i == MovementController::LEFT_FOREARM) rest = engine::Euler(-80, 0, 0);
        Vec3 pos = s.position;
        if (look.zombie && i == MovementController::LEFT_FOREARM) pos = Vec3(kArmX, 1.55f + 0.15f, 0.17f + 0.16f);
        sk.seg[i] = Child(scene, s.name, sk.body, pos, rest);
    }
    return sk;
}

// Each segment's body, capsule and joint, its body part, and the feet's grip.
void AddSegmentPhysics(Skeleton& sk) {
    for (int i : kBuildOrder) {
        const SegmentSpec& s = sk.specs[i];
        GameObject* go = sk[i];
        auto* rb = go->AddComponent<engine::Rigidbody>();
        rb->SetMass(s.mass);
        rb->SetMaxAngularVelocity(20);
        auto* col = go->AddComponent<engine::CapsuleCollider>();
        col->SetDirection(s.capsuleAxis);
        col->SetRadius(s.radius);
        col->SetHeight(s.height);
        col->SetCenter(s.colliderCenter);
        engine::ConfigurableJointSettings joint = s.joint.settings;
        if (s.joint.connected != kWorld) joint.connectedBody = sk[s.joint.connected]->GetComponent<engine::Rigidbody>();
        joint.Create(*go);
        if (i == MovementController::HIP || i == MovementController::RIGHT_ARM) go->AddComponent<game::MatchRotation>();
        go->AddComponent<game::BodyPart>();
        if (i == MovementController::RIGHT_FOOT || i == MovementController::LEFT_FOOT)
            go->AddComponent<FootGrip>()->extraFriction = 1.1f;
        else col->SetRollingFriction(kLimbRollingFriction);
    }
}

void AddHead(Scene& scene, Skeleton& sk) {
    sk.head = Child(scene, "Head", sk[MovementController::CHEST], Vec3(0, 0.42f, 0));
    auto* headCollider = sk.head->AddComponent<engine::SphereCollider>();
    headCollider->SetRadius(0.16f);
    headCollider->SetRollingFriction(kLimbRollingFriction);
}

// The invisible pose targets the hip and the weapon arm follow, and the kung-fu rig.
struct PoseRig {
    GameObject* hipMotion;
    GameObject* rightArmMotion;
    GameObject* rightForceArmMotion;
    GameObject* rigHip;
    engine::Animator* animator;
};

PoseRig AddPoseTargets(Scene& scene, GameObject& root) {
    PoseRig p;
    p.hipMotion = Child(scene, "hip_Motion", &root);
    p.rightArmMotion = Child(scene, "rightArm_Motion", &root);
    p.rightForceArmMotion = Child(scene, "rightForceArm_Motion", &root);
    GameObject* rig = Child(scene, "KungfuRig", &root);
    p.rigHip = Child(scene, "Hip", rig);
    Child(scene, "RightThigh", p.rigHip);
    Child(scene, "LeftThigh", p.rigHip);
    Child(scene, "Chest", p.rigHip);
    p.animator = rig->AddComponent<engine::Animator>();
    p.animator->AddClip(KungfuClip());
    p.animator->AddTrigger("KF1", "KF1");
    auto* follower = rig->AddComponent<KungfuRigFollower>();
    follower->animator = p.animator;
    follower->rigHip = p.rigHip;
    follower->poseTarget = p.hipMotion;
    return p;
}

// Ground markers and the running foot test's reference point, which lies behind the feet.
struct GroundMarkers {
    GameObject* centerOfMass;
    GameObject* shadowR;
    GameObject* shadowL;
    GameObject* hipFollow;
    GameObject* footsReferPoint;
};

GroundMarkers AddGroundMarkers(Scene& scene, const Skeleton& sk) {
    GroundMarkers m;
    m.centerOfMass = Child(scene, "CenterOfMassIndicator", sk.body);
    m.shadowR = Child(scene, "footShadowR", sk.body);
    m.shadowL = Child(scene, "footShadowL", sk.body);
    m.hipFollow = Child(scene, "HipFollow", sk.body);
    m.footsReferPoint = Child(scene, "FootsReferPoint", m.hipFollow, Vec3(0, 0, -1.5f));
    return m;
}

void AddMovementController(GameObject& root, const Skeleton& sk, const PoseRig& pose, const GroundMarkers& m) {
    auto* mc = root.AddComponent<MovementController>();
    for (int i = 0; i < MovementController::SEGMENT_COUNT; ++i)
        mc->bodyParts[i] = sk[i]->GetComponent<game::BodyPart>();
    mc->hip_Motion = pose.hipMotion;
    mc->rightArm_Motion = pose.rightArmMotion;
    mc->rightForceArm_Motion = pose.rightForceArmMotion;
    mc->kungfuAnimator = pose.animator;
    mc->kungfuParts = {pose.rigHip};
    mc->CenterOfMassIndicator = m.centerOfMass;
    mc->footShadowR = m.shadowR;
    mc->footShadowL = m.shadowL;
    mc->HipFollow = m.hipFollow;
    mc->FootsReferPoint = m.footsReferPoint;
    mc->LegsHeight_Control = 1.25f;
    mc->positionDamper_Control = 25;
    sk[MovementController::HIP]->GetComponent<game::MatchRotation>()->SetTarget(&pose.hipMotion->transform());
    sk[MovementController::RIGHT_ARM]->GetComponent<game::MatchRotation>()->SetTarget(
        &pose.rightArmMotion->transform());
}

// The seventeen visible parts of the stick figure (thin limbs, a slim trunk, a round head), the
// hands, the weapon holder and the hair.
struct FigureMeshes {
    GameObject *hip, *belly, *chest, *neck, *head;
    GameObject *rightArm, *rightForeArm, *leftArm, *leftForeArm;
    GameObject *rightThigh, *rightShin, *leftThigh, *leftShin, *rightFoot, *leftFoot;
    GameObject *rightHand, *leftHand, *weaponHolder, *hair;
};

constexpr float kLimb = 0.045f;  // m, the radius of a drawn limb

FigureMeshes AddMeshes(Scene& scene, const Skeleton& sk, const Look& look) {
    using engine::Primitives::Capsule;
    using engine::Primitives::Sphere;
    using MC = MovementController;
    const engine::Color c = look.skin;
    FigureMeshes f;
    f.hip = Visual(scene, "HipMesh", sk[MC::HIP], Capsule(0.06f, 0.3f), c, Vec3(0), engine::Euler(0, 0, 90));
    f.belly = Visual(scene, "BellyMesh", sk[MC::BELLY], Capsule(0.055f, 0.34f), c);
    f.chest = Visual(scene, "ChestMesh", sk[MC::CHEST], Capsule(0.065f, 0.4f), c);
    f.neck = Visual(scene, "Neck", sk[MC::CHEST], Capsule(0.04f, 0.16f), c, Vec3(0, 0.24f, 0));
    f.head = Visual(scene, "HeadMesh", sk.head, Sphere(0.17f), c);
    auto limb = [&](const char* n, int i, float h) { return Visual(scene, n, sk[i], Capsule(kLimb, h), c); };
    f.rightArm = limb("RightArmMesh", MC::RIGHT_ARM, 0.36f);
    f.rightForeArm = limb("RightForeArmMesh", MC::RIGHT_FOREARM, 0.34f);
    f.leftArm = limb("LeftArmMesh", MC::LEFT_ARM, 0.36f);
    f.leftForeArm = limb("LeftForeArmMesh", MC::LEFT_FOREARM, 0.34f);
    f.rightThigh = limb("RightThighMesh", MC::RIGHT_THIGH, 0.52f);
    f.rightShin = limb("RightShinMesh", MC::RIGHT_SHIN, 0.5f);
    f.leftThigh = limb("LeftThighMesh", MC::LEFT_THIGH, 0.52f);
    f.leftShin = limb("LeftShinMesh", MC::LEFT_SHIN, 0.5f);
    f.rightFoot = Visual(scene, "RightFootMesh", sk[MC::RIGHT_FOOT], Capsule(0.05f, 0.26f), c, Vec3(0, -0.05f, 0.06f),
                         engine::Euler(90, 0, 0));
    f.leftFoot = Visual(scene, "LeftFootMesh", sk[MC::LEFT_FOOT], Capsule(0.05f, 0.26f), c, Vec3(0, -0.05f, 0.06f),
                        engine::Euler(90, 0, 0));
    f.rightHand = Visual(scene, "Hand.R", sk[MC::RIGHT_FOREARM], Sphere(0.065f), c, Vec3(0, -0.19f, 0));
    f.leftHand = Visual(scene, "Hand.L", sk[MC::LEFT_FOREARM], Sphere(0.065f), c, Vec3(0, -0.19f, 0));
    // The weapon hand catches a returning boomerang: a trigger, so it shoves nothing.
    auto* catcher = f.rightHand->AddComponent<engine::SphereCollider>();
    catcher->SetRadius(0.1f);
    catcher->SetIsTrigger(true);
    f.weaponHolder = Child(scene, "WeaponHolder", f.rightHand, Vec3(0), engine::Euler(90, 0, 0));
    f.hair = Child(scene, "HairContainer", sk.head, Vec3(0, 0.1f, -0.02f));
    if (!look.zombie)
        Visual(scene, "Hair", f.hair, Sphere(0.16f), engine::Color(0.12f, 0.1f, 0.08f), Vec3(0, 0.02f, -0.03f))
            ->transform()
            .SetLocalScale(Vec3(1.05f, 0.6f, 1.0f));
    return f;
}

// Eyes on the face (the head's forward side): open dots, closed slits, dead crosses.
struct Eyes {
    GameObject* opened;
    GameObject* closed;
    GameObject* died;
};

Eyes AddEyes(Scene& scene, const Skeleton& sk, const Look& look) {
    GameObject* eyes = Child(scene, "Eyes", sk.head, Vec3(0, 0.03f, 0.15f));
    const engine::Color eyeColor = look.zombie ? engine::Color(0.9f, 0.85f, 0.2f) : engine::Color(0.05f, 0.05f, 0.06f);
    Eyes e{Child(scene, "OpenedEye", eyes), Child(scene, "ClosedEye", eyes), Child(scene, "DiedEye", eyes)};
    for (float x : {-0.06f, 0.06f}) {
        Visual(scene, "Eye", e.opened, engine::Primitives::Sphere(0.03f), eyeColor, Vec3(x, 0, 0));
        Visual(scene, "Lid", e.closed, engine::Primitives::Box(Vec3(0.06f, 0.012f, 0.02f)), eyeColor, Vec3(x, 0, 0));
        for (float a : {45.0f, -45.0f})
            Visual(scene, "Cross", e.died, engine::Primitives::Box(Vec3(0.07f, 0.014f, 0.02f)), eyeColor, Vec3(x, 0, 0),
                   engine::Euler(0, 0, a));
    }
    e.closed->SetActive(false);
    e.died->SetActive(false);
    return e;
}

// Ground shadows under the feet and the hip.
void AddShadows(const GroundMarkers& m) {
    for (GameObject* marker : {m.shadowR, m.shadowL}) marker->AddComponent<engine::BlobShadow>()->radius = 0.18f;
    m.hipFollow->AddComponent<engine::BlobShadow>()->radius = 0.35f;
}

// Health (100 for a fighter; zombies are weaker) and the two request sources.
void AddStatsAndDrivers(GameObject& root, const Look& look) {
    auto db = std::make_shared<game::StatDatabase>();
    db->stats.push_back(std::make_shared<game::StatDefinition>("Health", look.health, -1));
    auto* stats = root.AddComponent<game::StatController>();
    stats->SetStatDatabase(db);
    root.AddComponent<game::InputController>();
    root.AddComponent<game::AIController>();
}

// Drawn joined whatever the joints do: the belly and each limb span the rest-pose joint positions
// of the segments on either side (the weapon hand and the feet stay on their own segments); the
// sides shade apart, and hits flash the segment that took them.
void AddStickFigureLook(GameObject& root, const Skeleton& sk, const FigureMeshes& f) {
    using MC = MovementController;
    const std::vector<SegmentSpec>& specs = sk.specs;
    auto* figure = root.AddComponent<StickFigureLook>();
    figure->hip = sk[MC::HIP];
    // The rest-pose point where `child`'s joint sits, fixed in `space`.
    auto jointIn = [&](int space, int child) {
        return StickFigureLook::PointIn(*sk[space], *sk[child], specs[child].joint.settings.anchor);
    };
    auto span = [&](GameObject* mesh, int from, Vec3 fromPoint, int to, Vec3 toPoint, float radius, float height,
                    float side) {
        figure->spans.push_back({mesh, sk[from], sk[to], fromPoint, toPoint, radius, height, side});
    };
    span(f.belly, MC::HIP, jointIn(MC::HIP, MC::BELLY), MC::CHEST, specs[MC::CHEST].joint.settings.anchor, 0.055f,
         0.34f, 0);
    // The body's +x is the fighter's left.
    for (auto [arm, fore, armMesh, foreMesh, side] :
         {std::tuple{MC::RIGHT_ARM, MC::RIGHT_FOREARM, f.rightArm, f.rightForeArm, -1.0f},
          std::tuple{MC::LEFT_ARM, MC::LEFT_FOREARM, f.leftArm, f.leftForeArm, 1.0f}}) {
        span(armMesh, MC::CHEST, jointIn(MC::CHEST, arm), arm, jointIn(arm, fore), kLimb, 0.36f, side);
        span(foreMesh, arm, jointIn(arm, fore), fore, Vec3(0, -0.19f, 0), kLimb, 0.34f, side);
    }
    for (auto [thigh, shin, foot, thighMesh, shinMesh, side] :
         {std::tuple{MC::RIGHT_THIGH, MC::RIGHT_SHIN, MC::RIGHT_FOOT, f.rightThigh, f.rightShin, -1.0f},
          std::tuple{MC::LEFT_THIGH, MC::LEFT_SHIN, MC::LEFT_FOOT, f.leftThigh, f.leftShin, 1.0f}}) {
        span(thighMesh, MC::HIP, jointIn(MC::HIP, thigh), thigh, jointIn(thigh, shin), kLimb, 0.52f, side);
        span(shinMesh, thigh, jointIn(thigh, shin), foot, specs[foot].joint.settings.anchor, kLimb, 0.5f, side);
    }
    for (auto [side, parts] : {std::pair{-1.0f, std::vector<GameObject*>{f.rightArm, f.rightForeArm, f.rightHand,
                                                                         f.rightThigh, f.rightShin, f.rightFoot}},
                               std::pair{1.0f, std::vector<GameObject*>{f.leftArm, f.leftForeArm, f.leftHand,
                                                                        f.leftThigh, f.leftShin, f.leftFoot}}})
        for (GameObject* p : parts) figure->sideParts.push_back({p->GetComponent<engine::MeshRenderer>(), side});
    auto renderersOf = [](std::initializer_list<GameObject*> objects) {
        std::vector<engine::Handle<engine::MeshRenderer>> out;
        for (GameObject* o : objects) out.push_back(o->GetComponent<engine::MeshRenderer>());
        return out;
    };
    const std::pair<int, std::vector<engine::Handle<engine::MeshRenderer>>> flashing[] = {
        {MC::HIP, renderersOf({f.hip})},
        {MC::BELLY, renderersOf({f.belly})},
        {MC::CHEST, renderersOf({f.chest, f.neck, f.head})},
        {MC::RIGHT_ARM, renderersOf({f.rightArm})},
        {MC::RIGHT_FOREARM, renderersOf({f.rightForeArm, f.rightHand})},
        {MC::LEFT_ARM, renderersOf({f.leftArm})},
        {MC::LEFT_FOREARM, renderersOf({f.leftForeArm, f.leftHand})},
        {MC::RIGHT_THIGH, renderersOf({f.rightThigh})},
        {MC::RIGHT_SHIN, renderersOf({f.rightShin})},
        {MC::RIGHT_FOOT, renderersOf({f.rightFoot})},
        {MC::LEFT_THIGH, renderersOf({f.leftThigh})},
        {MC::LEFT_SHIN, renderersOf({f.leftShin})},
        {MC::LEFT_FOOT, renderersOf({f.leftFoot})},
    };
    for (const auto& [i, renderers] : flashing)
        figure->flashParts.push_back({sk[i]->GetComponent<game::BodyPart>(), renderers});
}

// The skin controller recolours these parts and swaps the hair.
void AddSkin(GameObject& root, const FigureMeshes& f) {
    auto* skin = root.AddComponent<game::SkinController>();
    skin->hipGO = f.hip;
    skin->bellyGO = f.belly;
    skin->chestGO = f.chest;
    skin->neckGO = f.neck;
    skin->headGO = f.head;
    skin->rightArmGO = f.rightArm;
    skin->rightForceArmGO = f.rightForeArm;
    skin->rightHandGO = f.rightHand;
    skin->leftArmGO = f.leftArm;
    skin->leftForceArmGO = f.leftForeArm;
    skin->leftHandGO = f.leftHand;
    skin->rightThighGO = f.rightThigh;
    skin->rightShinGO = f.rightShin;
    skin->rightFootGO = f.rightFoot;
    skin->leftThighGO = f.leftThigh;
    skin->leftShinGO = f.leftShin;
    skin->leftFootGO = f.leftFoot;
    skin->hairContainerGO = f.hair;
}

// The Player comes last of the fighter's own components (it binds the others), then its face.
void AddPlayer(GameObject& root, const FigureMeshes& f, const Eyes& eyes) {
    auto* player = root.AddComponent<game::Player>();
    player->weaponHolder = f.weaponHolder;
    auto* emotion = root.AddComponent<game::EmotionController>();
    emotion->openedEye = eyes.opened;
    emotion->closedEye = eyes.closed;
    emotion->diedEye = eyes.died;
}

// The health bar floats above the head: a dark frame, the fill in front of it (scaled from its
// left end), and the "75/100" text above. The bar turns like the camera, whose forward is the
// bar's +z, so "in front" is −z.
void AddHealthBar(Scene& scene, GameObject& root, const Skeleton& sk, const Look& look) {
    GameObject* barRoot = Child(scene, "HealthBar", &root, Vec3(0, 2.5f, 0));
    GameObject* barContent = Child(scene, "Content", barRoot);
    constexpr float kBarWidth = 0.8f, kBarHeight = 0.09f;  // m
    auto unlit = [](GameObject* go) {
        go->GetComponent<engine::MeshRenderer>()->material().lit = false;
        return go;
    };
    unlit(Visual(scene, "Frame", barContent,
                 engine::Primitives::Box(Vec3(kBarWidth + 0.04f, kBarHeight + 0.04f, 0.01f)),
                 engine::Color(0.08f, 0.08f, 0.1f)));
    GameObject* fill = Child(scene, "Fill", barContent, Vec3(-kBarWidth / 2, 0, -0.01f));
    unlit(Visual(scene, "FillMesh", fill, engine::Primitives::Box(Vec3(kBarWidth, kBarHeight, 0.01f)),
                 look.zombie ? engine::Color(0.55f, 0.85f, 0.2f) : engine::Color(0.9f, 0.15f, 0.12f),
                 Vec3(kBarWidth / 2, 0, 0)));
    GameObject* label = Child(scene, "HealthText", barContent, Vec3(0, 0.17f, 0));
    auto* text = label->AddComponent<engine::TextLabel>();
    text->characterSize = 0.16f;
    text->color = engine::Color::White();
    auto* bar = barRoot->AddComponent<game::HealthBarUI>();
    bar->m_Owner = &root;
    bar->content = barContent;
    bar->bar = fill;
    bar->healthTextLabel = text;
    bar->followTarget = sk.head;
    bar->offset = Vec3(0, 0.45f, 0);
}

GameObject* BuildFighter(Scene& scene, const Look& look) {
    GameObject* root = scene.CreateGameObject(look.zombie ? "Zombie" : "Fighter");
    Skeleton skeleton = AddSegments(scene, *root, look);
    AddSegmentPhysics(skeleton);
    AddHead(scene, skeleton);
    const PoseRig pose = AddPoseTargets(scene, *root);
    const GroundMarkers markers = AddGroundMarkers(scene, skeleton);
    AddMovementController(*root, skeleton, pose, markers);
    const FigureMeshes meshes = AddMeshes(scene, skeleton, look);
    const Eyes eyes = AddEyes(scene, skeleton, look);
    AddShadows(markers);
    AddStatsAndDrivers(*root, look);
    AddStickFigureLook(*root, skeleton, meshes);
    AddSkin(*root, meshes);
    AddPlayer(*root, meshes, eyes);
    AddHealthBar(scene, *root, skeleton, look);
    return root;
}

GameObject* BuildArena(Scene& scene) {
    GameObject* root = scene.CreateGameObject("TestArena");
    GameObject* ground = Child(scene, "Ground", root, Vec3(0, -1, 0));
    ground->SetTag("Ground");
    ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(240, 2, 40));
    ground->AddComponent<game::TagController>()->defaultTags = {"ground"};  // arrows stick in it
    Visual(scene, "GroundMesh", ground, engine::Primitives::Box(Vec3(240, 2, 40)), engine::Color(0.42f, 0.62f, 0.3f));
    for (float x : {-110.0f, 110.0f}) {
        GameObject* wall = Child(scene, x < 0 ? "WallLeft" : "WallRight", root, Vec3(x, 20, 0));
        wall->AddComponent<engine::BoxCollider>()->SetSize(Vec3(2, 40, 40));
    }
    GameObject* fall = Child(scene, "FallVolume", root, Vec3(0, -30, 0));
    auto* box = fall->AddComponent<engine::BoxCollider>();
    box->SetSize(Vec3(2000, 10, 2000));
    box->SetIsTrigger(true);
    fall->AddComponent<game::FallDetector>();
    return root;
}

} // namespace

void RegisterFighterTemplates() {
    engine::Templates::Register(kFighterTemplate, [](Scene& scene) {
        return BuildFighter(scene, Look{engine::Color(0.08f, 0.08f, 0.1f), 100, false});
    });
    engine::Templates::Register(kZombieTemplate, [](Scene& scene) {
        // Two blows of a bat fell a zombie: waves of up to three come every 10 s, and a survivor
        // who fights must be able to clear the first ones. A dark rotten green: well below the
        // brightness of grass, sand, snow and sky alike, so a zombie stands out on every map (a
        // mid-tone olive vanished into the desert's sand).
        return BuildFighter(scene, Look{engine::Color(0.09f, 0.24f, 0.11f), 20, true});
    });
    engine::Templates::Register(kTestArenaTemplate, [](Scene& scene) { return BuildArena(scene); });
}

std::vector<game::InputController*> SpawnFighterRow(Scene& scene, int count) {
    constexpr float kFirstX = -100, kSpacing = 4; // m
    RegisterFighterTemplates();
    scene.Instantiate(kTestArenaTemplate);
    std::vector<game::InputController*> inputs;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* f = scene.Instantiate(kFighterTemplate, Vec3(kFirstX + i * kSpacing, 0, 0));
        f->GetComponent<game::Player>()->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr, Vec3(0), false);
        inputs.push_back(f->GetComponent<game::InputController>());
    }
    return inputs;
}

} // namespace content
