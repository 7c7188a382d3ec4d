#pragma once
// The fighter's active-ragdoll brain. It has no walk or idle animation: every frame and every
// physics step it recomputes the angular drives and target rotations of the thirteen body-part
// joints so that the stick figure stands, keeps its balance by stepping, runs, jumps, falls, gets
// up, plays kung-fu moves and finally collapses at defeat.
//
// Two pipelines:
//  - every frame (Update): grounding, centre of mass, ground markers, balance decisions (lean,
//    fall, lying and the stand-up reflex), then the run logic (facing, hip tilt, aiming);
//  - every physics step (FixedUpdate): the balance stepping while standing, the running leg cycle
//    and running force while running.
// Requests (run, stand, jump) arrive from the fighter's input controller and AI controller.
//
// Balance decisions compare world x coordinates: the fight plane is x–y, facing RIGHT looks
// towards +x. Target-rotation eases use the physics step length as their time unit.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/configurable_joint.h"
#include "game/fighter/motion_types.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}

namespace game {

class FighterAI;
class BodyPart;
class InputController;
class Player;

class MovementController : public engine::Component {
public:
    using MotionType = game::MotionType;
    using KungFu = game::KungFu;
    using Facing = game::Facing;

    // Indices into bodyParts: the fixed layout of the fighter's skeleton.
    enum Segment : int {
        HIP = 0, CHEST = 1, RIGHT_ARM = 2, RIGHT_FOREARM = 3, LEFT_ARM = 4, LEFT_FOREARM = 5,
        RIGHT_THIGH = 6, RIGHT_SHIN = 7, RIGHT_FOOT = 8, LEFT_THIGH = 9, LEFT_SHIN = 10, LEFT_FOOT = 11,
        BELLY = 12, SEGMENT_COUNT = 13
    };

    MotionType motionType = MotionType::STANDING;
    KungFu kungFu = KungFu::NONE;  // authored; nothing reads it
    engine::Handle<engine::Animator> kungfuAnimator;
    // Bones of the kung-fu rig (scene objects); element 0 is the rig's hip.
    std::vector<engine::Handle<engine::GameObject>> kungfuParts;
    // Invisible pose targets (scene objects whose transforms are read).
    engine::Handle<engine::GameObject> hip_Motion;
    engine::Handle<engine::GameObject> rightArm_Motion;
    engine::Handle<engine::GameObject> rightForceArm_Motion;  // nothing uses it
    // The skeleton, in the order of Segment.
    std::array<engine::Handle<BodyPart>, SEGMENT_COUNT> bodyParts;
    engine::Handle<engine::GameObject> CenterOfMassIndicator;
    engine::Vec3 COM{0};

    // Balance stepping.
    float TimeStep_Balance = 0.25f;
    float LegsHeight_Balance = 1;
    float LegsHeight_Falling = 5;
    float _LegsHeight = 0;
    float BalanceFactor = 0.2f;
    float FallFactor = 0.4f;
    float StepRightTimer_Balance = 0, StepLeftTimer_Balance = 0;
    bool IsStepingRight_Balance = false, IsStepingLeft_Balance = false;
    bool WalkFoward_Balance = false, WalkBack_Balance = false;
    bool Falling = false;
    bool Fall = false;
    bool StandUp = false;  // nothing uses it
    bool ActivedRightLeg_Balance = false, ActivedLeftLeg_Balance = false;
    engine::Quat startRotation_RightThigh{1, 0, 0, 0}, startRotation_RightShin{1, 0, 0, 0};
    engine::Quat startRotation_LeftThigh{1, 0, 0, 0}, startRotation_LeftShin{1, 0, 0, 0};

    // Drive presets, built on creation.
    engine::JointDrive Spring0, Spring50, Spring150, Spring300, Spring320, Spring1000, Spring5000, Spring1200_Control;

    Facing facing = Facing::RIGHT;

    // Running.
    float TimeStep_Control = 0.25f;          // 0.1–2
    float LegsHeight_Control = 2.5f;         // 1–10
    float positionSpring_Control = 1200;     // 300–2000
    float positionDamper_Control = 10;       // 0–100
    float hipXAngle_Forward_Control = 20;    // degrees
    float hipYAngle = 0;                     // 0 facing right, 180 facing left
    float hipXAngle = 0;                     // pitch given at set-up; recorded only
    float moveForwardForce = 10;
    float jumpForce = 600;

    // Ground markers and the running foot test's reference point.
    engine::Handle<engine::GameObject> footShadowR, footShadowL, FootsReferPoint, HipFollow;

    bool ActivedRightLeg_Control = false, ActivedLeftLeg_Control = false;
    bool IsStepingRight_Control = false, IsStepingLeft_Control = false;
    float StepRightTimer_Control = 0, StepLeftTimer_Control = 0;

    bool canJump = true;
    bool enableExternalControl = true;
    bool initialized = false;
    engine::Vec2 movementDirection_{0, 0};
    bool justOnGround = false;

    // Skeleton accessors.
    BodyPart* hip() const { return bodyParts[HIP].get(); }
    BodyPart* chest() const { return bodyParts[CHEST].get(); }
    BodyPart* belly() const { return bodyParts[BELLY].get(); }

    // Called once by the fighter's set-up: `hipDirection` holds Euler angles in degrees (x, y).
    void SetUp(const engine::Vec3& hipDirection);
    void PerformKungfu(KungFu kungFu);
    // Freezes locomotion at the end of a match; the fighter keeps balancing in place.
    void DisableMovementControl();
    // Defeat: every joint goes limp.
    void RestAllBodyParts();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    friend class MovementControllerProbe;  // the balance tests run the private steps one by one

    // Skeleton accessors private to this controller.
    BodyPart* rightArm() const { return bodyParts[RIGHT_ARM].get(); }
    BodyPart* forceRightArm() const { return bodyParts[RIGHT_FOREARM].get(); }
    BodyPart* leftArm() const { return bodyParts[LEFT_ARM].get(); }
    BodyPart* forceLeftArm() const { return bodyParts[LEFT_FOREARM].get(); }
    BodyPart* rightThigh() const { return bodyParts[RIGHT_THIGH].get(); }
    BodyPart* rightShin() const { return bodyParts[RIGHT_SHIN].get(); }
    BodyPart* rightFoot() const { return bodyParts[RIGHT_FOOT].get(); }
    BodyPart* leftThigh() const { return bodyParts[LEFT_THIGH].get(); }
    BodyPart* leftShin() const { return bodyParts[LEFT_SHIN].get(); }
    BodyPart* leftFoot() const { return bodyParts[LEFT_FOOT].get(); }
    engine::Transform* hipTransKungfu() const;

    // Frame pipeline.
    void CheckGrounded();
    void Calculate_CenterOfMass();
    void CalculateIndicatorsPosition();
    void ProcessBalanceLogics();
    bool IsFallingForward() const;
    bool IsFallingBack() const;
    void StandUping();
    void ProcessRunLogics();
    void ProcessAimTarget();
    // Physics-step pipeline.
    void ProcessLegsMotion_AutoBalance();
    void ProcessLegMotion_Control();
    bool IsRightFootBehindLeftFoot() const;
    bool IsLeftFootBehindRightFoot() const;

    // Requests.
    void HandleRunRequest(engine::Vec2 direction);
    void HandleStandRequest();
    void HandleJumpRequest();
    void IgnoreCollisions();

    // Lean tests on the centre-of-mass indicator against both feet, with margin m.
    bool Ahead(float m) const;
    bool Behind(float m) const;
    bool HasSkeleton() const;
    bool CanRunPipelines();
    bool FighterDefeated() const;

    // The hip's pose target: the pitch and yaw asked for, written by PoseHip and again every frame
    // while the hip turns round towards that yaw (TurningYaw).
    void PoseHip(float pitch, float yaw);
    void ApplyHipPose();
    float TurningYaw(float yaw) const;
    // Degrees, 0 facing right, 180 (or -180) facing left.
    float HipYaw() const;
    // The running force on the hip along x (0: none); held by the physics until set again.
    void SetRunningPush(float force);
    // The return of a leg that is not in a running step.
    void EaseRunningLegToRest(bool right);

    // Target-rotation operations on a segment's joint.
    static void SetDrive(BodyPart* part, const engine::JointDrive& drive);
    static void SetXDrive(BodyPart* part, const engine::JointDrive& drive);
    static void SetYZDrive(BodyPart* part, const engine::JointDrive& drive);
    static float TargetX(BodyPart* part);
    void EaseTargetX(BodyPart* part, float v, float rate) const;
    static void NudgeTargetX(BodyPart* part, float d);
    void EaseTargetTowards(BodyPart* part, const engine::Quat& q, float rate) const;
    static void SubscribeTo(MovementController* self, InputController* source);
    static void UnsubscribeFrom(MovementController* self, InputController* source);

    engine::Handle<Player> player_;
    engine::Handle<InputController> inputController_;
    engine::Handle<FighterAI> aiController_;
    bool reportedMissingInput_ = false;
    bool reportedMissingSkeleton_ = false;
    unsigned long long skeletonCheckedFrame_ = ~0ull; // the frame HasSkeleton last answered for
    bool skeletonWhole_ = false;
    float hipPosePitch_ = 0, hipPoseYaw_ = 0; // degrees: the hip pose last asked for
};

} // namespace game
