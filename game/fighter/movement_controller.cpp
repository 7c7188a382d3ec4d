#include "game/fighter/movement_controller.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/ui/animator.h"
#include "game/base/utils.h"
#include "game/fighter/body_part.h"
#include "game/fighter/fighter_ai.h"
#include "game/fighter/fighter_sounds.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/match_rotation.h"
#include "game/fighter/player.h"

namespace game {

using engine::JointDrive;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kDegreesPerRadian = 57.29578f;

// Turning round. The hip's drives split what is left of a turn into a twist about the lateral
// (pitch) axis and a swing, and that split has no answer for a turn of 180°: there the twist comes
// out anywhere between -180° and 180° from the last bits of the hip's pose. Asked for the whole
// turn round at once, the 5000/10 hip drive would pitch the hip forward or back as those bits say,
// while the legs step on in the hip's frame, and the trunk tumbles: the fighter then walks
// backwards, or runs off, as solver noise decides. So the pose target leads the hip round by at
// most kHipTurnLeadDegrees, where the split is well defined, and the hip follows it within a few
// frames as before.
constexpr float kHipTurnLeadDegrees = 90;
// A turn this wide is a turn round: either way is as short, so it always goes the same way,
// through facing the player (world -z, where the front camera looks from). Measured against the
// other way (through +z) over many moments of a fighter's sway: it runs off a little less far
// after turning from standing, but after a short press the other way the hip stayed above 0.9,
// where through +z it sometimes sank to 0.7.
constexpr float kTurnRoundDegrees = 150;

// Turning round at a run. The running legs step in the hip's frame: while the hip still points
// away from the new facing they would run on the old way, and while the body still moves the old
// way a step forward lands the foot on the wrong side to stop it, so the stance leg is left ahead
// of a body sliding back and the fighter is carried backwards or falls. Until the hip is within
// kRunTurnedDegrees of the facing and the body moves backwards no faster than kRunBrakeSpeed, the
// running cycle waits (its timers hold) with both legs easing to their rest pose: the feet plant
// and brake while the running force pushes the new way.
constexpr float kRunTurnedDegrees = 60;
constexpr float kRunBrakeSpeed = 1; // m/s

JointDrive MakeDrive(float spring, float damper) { return JointDrive{spring, damper, kInfinity}; }

Vec3 PositionOf(const engine::Handle<engine::GameObject>& go) { return go ? go->transform().position() : Vec3(0); }
Vec3 PositionOf(BodyPart* part) { return part ? part->transform().position() : Vec3(0); }

// Normalised linear interpolation along the shorter arc, from a possibly unnormalised start.
Quat NLerp(const Quat& a, const Quat& b, float t) {
    t = engine::Clamp01(t);
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const Quat end = d < 0 ? -b : b;
    const Quat r(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t);
    return engine::Normalized(r);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

void MovementController::Awake() {
    player_ = GetComponent<Player>();
    if (!player_) engine::Log::Error(name() + " No Player Module.....");

    Spring0 = MakeDrive(0, 0);
    Spring50 = MakeDrive(50, 1);
    Spring150 = MakeDrive(150, 0);
    Spring300 = MakeDrive(300, 10);
    Spring320 = MakeDrive(320, 10);
    Spring1000 = MakeDrive(1000, 10);
    Spring5000 = MakeDrive(5000, 10);
    Spring1200_Control = MakeDrive(positionSpring_Control, positionDamper_Control);
}

void MovementController::Start() {
    if (!HasSkeleton()) return;
    IgnoreCollisions();
    startRotation_RightThigh = rightThigh()->joint()->targetRotation();
    startRotation_RightShin = rightShin()->joint()->targetRotation();
    startRotation_LeftThigh = leftThigh()->joint()->targetRotation();
    startRotation_LeftShin = leftShin()->joint()->targetRotation();
}

void MovementController::OnDisable() {
    if (auto* input = inputController_.get()) UnsubscribeFrom(this, input);
    if (auto* ai = aiController_.get()) {
        ai->requestStand.Remove(this, &MovementController::HandleStandRequest);
        ai->requestRun.Remove(this, &MovementController::HandleRunRequest);
        ai->requestJump.Remove(this, &MovementController::HandleJumpRequest);
    }
}

bool MovementController::HasSkeleton() const {
    for (const auto& part : bodyParts)
        if (!part || !part->joint() || !part->rb()) return false;
    return true;
}

bool MovementController::FighterDefeated() const { return player_ && player_->isDefeated(); }

// Both pipelines need the skeleton and an input controller; a fighter without them reports it
// once and stays still instead of failing.
bool MovementController::CanRunPipelines() {
    // Parts are deleted only at the end of a frame, so one look a frame holds for all its steps.
    const unsigned long long frame = scene().time().frameCount;
    if (skeletonCheckedFrame_ != frame) {
        skeletonCheckedFrame_ = frame;
        skeletonWhole_ = HasSkeleton();
    }
    if (!skeletonWhole_) {
        if (!reportedMissingSkeleton_)
            engine::Log::Error(name() + ": the skeleton needs all thirteen body parts with a rigid body and a joint");
        reportedMissingSkeleton_ = true;
        return false;
    }
    if (!inputController_) {
        if (!reportedMissingInput_) engine::Log::Error(name() + ": no input controller; the fighter does not move");
        reportedMissingInput_ = true;
        return false;
    }
    return true;
}

void MovementController::Update() {
    if (!player_ || player_->isDefeated()) return;
    if (!CanRunPipelines()) return;
    CheckGrounded();
    Calculate_CenterOfMass();
    CalculateIndicatorsPosition();
    ProcessBalanceLogics();
    if (enableExternalControl) ProcessRunLogics();
    ApplyHipPose(); // a turn round goes on whatever the requests
}

void MovementController::FixedUpdate() {
    if (FighterDefeated()) return;
    if (!CanRunPipelines()) return;
    if (motionType == MotionType::STANDING) ProcessLegsMotion_AutoBalance();
    if (motionType == MotionType::RUNNING) ProcessLegMotion_Control();
    else SetRunningPush(0); // the running force pushes only while the fighter runs
}

void MovementController::SetRunningPush(float force) {
    if (BodyPart* h = hip(); h && h->rb()) h->rb()->SetConstantForce(Vec3(force, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Drive and target-rotation operations

void MovementController::SetDrive(BodyPart* part, const JointDrive& drive) {
    SetXDrive(part, drive);
    SetYZDrive(part, drive);
}
void MovementController::SetXDrive(BodyPart* part, const JointDrive& drive) {
    if (part && part->joint()) part->joint()->SetAngularXDrive(drive);
}
void MovementController::SetYZDrive(BodyPart* part, const JointDrive& drive) {
    if (part && part->joint()) part->joint()->SetAngularYZDrive(drive);
}
float MovementController::TargetX(BodyPart* part) { return part->joint()->targetRotation().x; }

void MovementController::EaseTargetX(BodyPart* part, float v, float rate) const {
    const Quat q = part->joint()->targetRotation();
    const Quat end = engine::MakeQuat(v, q.y, q.z, q.w);
    part->joint()->SetTargetRotation(NLerp(q, end, rate * scene().time().fixedDeltaTime));
}

void MovementController::NudgeTargetX(BodyPart* part, float d) {
    Quat q = part->joint()->targetRotation();
    q.x += d;
    part->joint()->SetTargetRotation(q);
}

void MovementController::EaseTargetTowards(BodyPart* part, const Quat& q, float rate) const {
    part->joint()->SetTargetRotation(NLerp(part->joint()->targetRotation(), q, rate * scene().time().fixedDeltaTime));
}

// ---------------------------------------------------------------------------------------------
// Balance (frame pipeline)

void MovementController::Calculate_CenterOfMass() {
    const int counted[] = {CHEST,      HIP,        RIGHT_ARM,  LEFT_ARM,  RIGHT_THIGH,
                           RIGHT_SHIN, RIGHT_FOOT, LEFT_THIGH, LEFT_SHIN, LEFT_FOOT};
    Vec3 weighted(0);
    float mass = 0;
    for (int i : counted) {
        BodyPart* part = bodyParts[i].get();
        const float m = part->rb()->mass();
        weighted += m * part->transform().position();
        mass += m;
    }
    COM = mass > 0 ? weighted / mass : Vec3(0);
    if (CenterOfMassIndicator) CenterOfMassIndicator->transform().SetPosition(COM);
}

void MovementController::CalculateIndicatorsPosition() {
    const Vec3 r = PositionOf(rightFoot()), l = PositionOf(leftFoot()), h = PositionOf(hip());
    if (footShadowR) footShadowR->transform().SetPosition(Vec3(r.x, 0, r.z));
    if (footShadowL) footShadowL->transform().SetPosition(Vec3(l.x, 0, l.z));
    if (HipFollow) {
        HipFollow->transform().SetPosition(Vec3(h.x, 0, h.z));
        HipFollow->transform().SetLocalRotation(engine::Euler(0, facing == Facing::RIGHT ? 0.0f : 180.0f, 0));
    }
}

bool MovementController::Ahead(float m) const {
    const float c = CenterOfMassIndicator ? CenterOfMassIndicator->transform().position().x : COM.x;
    const float r = PositionOf(rightFoot()).x, l = PositionOf(leftFoot()).x;
    return (c > r + m && c > l + m && facing == Facing::RIGHT) || (c < r - m && c < l - m && facing == Facing::LEFT);
}

bool MovementController::Behind(float m) const {
    const float c = CenterOfMassIndicator ? CenterOfMassIndicator->transform().position().x : COM.x;
    const float r = PositionOf(rightFoot()).x, l = PositionOf(leftFoot()).x;
    return (c < r - m && c < l - m && facing == Facing::RIGHT) || (c > r + m && c > l + m && facing == Facing::LEFT);
}

bool MovementController::IsFallingForward() const { return Ahead(FallFactor); }
bool MovementController::IsFallingBack() const { return Behind(FallFactor + 0.2f); }

void MovementController::ProcessBalanceLogics() {
    if (motionType != MotionType::STANDING) return;

    WalkFoward_Balance = Ahead(BalanceFactor);
    if (WalkFoward_Balance) EaseTargetX(chest(), 0.0f, 6);
    WalkBack_Balance = Behind(BalanceFactor);
    if (WalkBack_Balance) EaseTargetX(chest(), -0.1f, 6);

    Falling = IsFallingForward() || IsFallingBack();
    if (!Falling) {
        SetDrive(hip(), Spring5000);
        _LegsHeight = LegsHeight_Balance;
        EaseTargetX(leftArm(), 0.0f, 6);
        SetXDrive(rightArm(), Spring0);
        SetYZDrive(rightArm(), Spring150);
    } else {
        SetXDrive(hip(), Spring0);
        _LegsHeight = LegsHeight_Falling;
    }

    Fall = PositionOf(hip()).y >= PositionOf(chest()).y - 0.1f;
    if (Fall) {
        SetXDrive(hip(), Spring300);
        SetYZDrive(hip(), Spring1000);
        StandUping();
    }

    if (!WalkFoward_Balance && !WalkBack_Balance) {
        ActivedRightLeg_Balance = ActivedLeftLeg_Balance = false;
        IsStepingRight_Balance = IsStepingLeft_Balance = false;
        StepRightTimer_Balance = StepLeftTimer_Balance = 0;
        EaseTargetX(chest(), -0.03f, 6);
    }
}

void MovementController::StandUping() {
    if (WalkFoward_Balance) {
        EaseTargetX(chest(), -0.1f, 6);
        if (TargetX(rightArm()) < 1.7f) NudgeTargetX(rightArm(), 0.07f);
        if (TargetX(leftArm()) < 1.7f) NudgeTargetX(leftArm(), 0.07f);
    }
    if (WalkBack_Balance) {
        SetDrive(hip(), Spring320);
        if (TargetX(rightArm()) > -1.7f) NudgeTargetX(rightArm(), -0.09f);
        if (TargetX(leftArm()) > -1.7f) NudgeTargetX(leftArm(), -0.09f);
    }
}

// ---------------------------------------------------------------------------------------------
// Stepping (physics-step pipeline)

void MovementController::ProcessLegsMotion_AutoBalance() {
    const float r = PositionOf(rightFoot()).x, l = PositionOf(leftFoot()).x;
    const float lh = _LegsHeight;
    const float dt = scene().time().fixedDeltaTime;
    auto startRight = [this] { IsStepingRight_Balance = ActivedRightLeg_Balance = ActivedLeftLeg_Balance = true; };
    auto startLeft = [this] { IsStepingLeft_Balance = ActivedRightLeg_Balance = ActivedLeftLeg_Balance = true; };

    if (WalkFoward_Balance) {
        if (r < l && !IsStepingLeft_Balance && !ActivedRightLeg_Balance) startRight();
        if (r > l && !IsStepingRight_Balance && !ActivedLeftLeg_Balance) startLeft();
    }
    if (WalkBack_Balance) {
        if (r > l && !IsStepingLeft_Balance && !ActivedRightLeg_Balance) startRight();
        if (r < l && !IsStepingRight_Balance && !ActivedLeftLeg_Balance) startLeft();
    }

    if (IsStepingRight_Balance) {
        StepRightTimer_Balance += dt;
        if (WalkFoward_Balance) {
            NudgeTargetX(rightThigh(), lh * 0.07f);
            NudgeTargetX(rightShin(), lh * -0.04f * 2);
            NudgeTargetX(leftThigh(), lh * -0.02f * 0.5f);
        }
        if (WalkBack_Balance) {
            NudgeTargetX(rightThigh(), lh * -0.0f);
            NudgeTargetX(rightShin(), lh * -0.06f * 2);
            NudgeTargetX(leftThigh(), lh * 0.02f * 0.5f);
        }
        if (StepRightTimer_Balance > TimeStep_Balance) {
            StepRightTimer_Balance = 0;
            IsStepingRight_Balance = false;
            if (WalkFoward_Balance || WalkBack_Balance) IsStepingLeft_Balance = true;
        }
    } else {
        EaseTargetTowards(rightThigh(), startRotation_RightThigh, 10);
        EaseTargetTowards(rightShin(), startRotation_RightShin, 20);
    }

    if (!IsStepingLeft_Balance) {
        EaseTargetTowards(leftThigh(), startRotation_LeftThigh, 8);
        EaseTargetTowards(leftShin(), startRotation_LeftShin, 17);
        return;
    }
    StepLeftTimer_Balance += dt;
    if (WalkFoward_Balance) {
        NudgeTargetX(leftThigh(), lh * 0.07f);
        NudgeTargetX(leftShin(), lh * -0.04f * 2);
        NudgeTargetX(rightThigh(), lh * -0.02f * 0.5f);
    }
    if (WalkBack_Balance) {
        NudgeTargetX(leftThigh(), lh * -0.0f);
        NudgeTargetX(leftShin(), lh * -0.06f * 2);
        NudgeTargetX(rightThigh(), lh * 0.02f * 0.5f);
    }
    if (StepLeftTimer_Balance > TimeStep_Balance) {
        StepLeftTimer_Balance = 0;
        IsStepingLeft_Balance = false;
        if (WalkFoward_Balance || WalkBack_Balance) IsStepingRight_Balance = true;
    }
}

bool MovementController::IsRightFootBehindLeftFoot() const {
    const Vec3 ref = PositionOf(FootsReferPoint);
    return glm::distance(PositionOf(footShadowR), ref) < glm::distance(PositionOf(footShadowL), ref);
}

bool MovementController::IsLeftFootBehindRightFoot() const {
    const Vec3 ref = PositionOf(FootsReferPoint);
    return glm::distance(PositionOf(footShadowL), ref) < glm::distance(PositionOf(footShadowR), ref);
}

void MovementController::ProcessLegMotion_Control() {
    const float lhc = LegsHeight_Control;
    const float dt = scene().time().fixedDeltaTime;
    SetXDrive(rightThigh(), Spring1200_Control);
    SetXDrive(rightShin(), Spring1200_Control);
    SetXDrive(leftThigh(), Spring1200_Control);
    SetXDrive(leftShin(), Spring1200_Control);

    if (IsRightFootBehindLeftFoot() && !IsStepingLeft_Control && !ActivedRightLeg_Control)
        IsStepingRight_Control = ActivedRightLeg_Control = ActivedLeftLeg_Control = true;
    if (IsLeftFootBehindRightFoot() && !IsStepingRight_Control && !ActivedLeftLeg_Control)
        IsStepingLeft_Control = ActivedRightLeg_Control = ActivedLeftLeg_Control = true;
    SetRunningPush(movementDirection_.x > 0 ? moveForwardForce : -moveForwardForce);

    const float forward = facing == Facing::RIGHT ? 1.0f : -1.0f;
    if (std::abs(engine::DeltaAngle(HipYaw(), hipYAngle)) > kRunTurnedDegrees ||
        hip()->rb()->velocity().x * forward < -kRunBrakeSpeed) {
        EaseRunningLegToRest(true);
        EaseRunningLegToRest(false);
        return;
    }

    if (IsStepingRight_Control) {
        StepRightTimer_Control += dt;
        NudgeTargetX(rightThigh(), lhc * 0.04f);
        NudgeTargetX(rightShin(), lhc * -0.04f * 2);
        NudgeTargetX(leftThigh(), lhc * -0.02f * 0.5f);
        if (StepRightTimer_Control > TimeStep_Control) {
            StepRightTimer_Control = 0;
            IsStepingRight_Control = false;
            IsStepingLeft_Control = true;
        }
    } else {
        EaseRunningLegToRest(true);
    }

    if (!IsStepingLeft_Control) {
        EaseRunningLegToRest(false);
        return;
    }
    StepLeftTimer_Control += dt;
    NudgeTargetX(leftThigh(), lhc * 0.04f);
    NudgeTargetX(leftShin(), lhc * -0.04f * 2);
    NudgeTargetX(rightThigh(), lhc * -0.02f * 0.5f);
    if (StepLeftTimer_Control > TimeStep_Control) {
        StepLeftTimer_Control = 0;
        IsStepingLeft_Control = false;
        IsStepingRight_Control = true;
    }
}

void MovementController::EaseRunningLegToRest(bool right) {
    if (right) {
        EaseTargetTowards(rightThigh(), startRotation_RightThigh, 8);
        EaseTargetTowards(rightShin(), startRotation_RightShin, 17);
    } else {
        EaseTargetTowards(leftThigh(), startRotation_LeftThigh, 8);
        EaseTargetTowards(leftShin(), startRotation_LeftShin, 17);
    }
}

void MovementController::RestAllBodyParts() {
    motionType = MotionType::RAGDOLL;
    SetRunningPush(0); // a limp body is pushed by nothing of its own
    for (const auto& part : bodyParts) SetDrive(part.get(), Spring0);
}

// ---------------------------------------------------------------------------------------------
// Requests and moves

void MovementController::SubscribeTo(MovementController* self, InputController* source) {
    source->requestStand.Add(self, &MovementController::HandleStandRequest);
    source->requestRun.Add(self, &MovementController::HandleRunRequest);
    source->requestJump.Add(self, &MovementController::HandleJumpRequest);
}

void MovementController::UnsubscribeFrom(MovementController* self, InputController* source) {
    source->requestStand.Remove(self, &MovementController::HandleStandRequest);
    source->requestRun.Remove(self, &MovementController::HandleRunRequest);
    source->requestJump.Remove(self, &MovementController::HandleJumpRequest);
}

void MovementController::SetUp(const Vec3& hipDirection) {
    if (initialized) return;
    hipXAngle = hipDirection.x;
    hipYAngle = hipDirection.y;
    initialized = true;
    // hip_Motion hangs from the unturned root: its local rotation is its world rotation.
    PoseHip(hipDirection.x, hipDirection.y);

    inputController_ = GetComponent<InputController>();
    if (!inputController_) {
        engine::Log::Error(name() + ": no input controller to take requests from");
        return;
    }
    SubscribeTo(this, inputController_.get());

    aiController_ = GetComponent<FighterAI>();
    if (auto* ai = aiController_.get()) {
        ai->requestStand.Add(this, &MovementController::HandleStandRequest);
        ai->requestRun.Add(this, &MovementController::HandleRunRequest);
        ai->requestJump.Add(this, &MovementController::HandleJumpRequest);
    } else {
        engine::Log::Error(name() + ": no AI controller to take requests from");
        return;
    }
    enableExternalControl = true;
}

void MovementController::HandleRunRequest(Vec2 direction) {
    if (!enableExternalControl) return;
    movementDirection_ = direction;
    motionType = MotionType::RUNNING;
}

void MovementController::HandleStandRequest() {
    motionType = MotionType::STANDING;
    hipXAngle = 0;
    PoseHip(0, hipYAngle);
    if (rightArm_Motion) {
        rightArm_Motion->transform().SetLocalRotation(engine::Identity());
        if (BodyPart* arm = rightArm(); arm && arm->matchRotation())
            arm->matchRotation()->SetTarget(&rightArm_Motion->transform());
    }
    SetDrive(rightArm(), Spring0);
}

void MovementController::ProcessRunLogics() {
    if (motionType != MotionType::RUNNING) return;
    const float dx = movementDirection_.x;
    float yaw;
    if (dx > 0.1f) {
        hipYAngle = 0;
        facing = Facing::RIGHT;
        yaw = 0;
    } else if (dx < -0.1f) {
        hipYAngle = 180;
        facing = Facing::LEFT;
        yaw = 180;
    } else {
        yaw = hipYAngle;
    }
    PoseHip(hipXAngle_Forward_Control, yaw);
    ProcessAimTarget();
}

void MovementController::PoseHip(float pitch, float yaw) {
    hipPosePitch_ = pitch;
    hipPoseYaw_ = yaw;
    ApplyHipPose();
}

void MovementController::ApplyHipPose() {
    if (hip_Motion) hip_Motion->transform().SetLocalRotation(engine::Euler(hipPosePitch_, TurningYaw(hipPoseYaw_), 0));
}

float MovementController::HipYaw() const {
    // In the pose space, read off the hip's lateral axis, which its pitch leaves alone.
    const Vec3 lateral = hip()->transform().localRotation() * Vec3(1, 0, 0);
    return std::atan2(-lateral.z, lateral.x) * kDegreesPerRadian;
}

float MovementController::TurningYaw(float yaw) const {
    if (!hip()) return yaw;
    const float current = HipYaw();
    float turn = engine::DeltaAngle(current, yaw);
    if (std::abs(turn) > kTurnRoundDegrees) {
        // Through yaw +90, facing -z: the way whose half-way yaw is nearer to it.
        const float half = std::abs(turn) / 2;
        const bool leftAbout =
            std::sin((current + half) / kDegreesPerRadian) >= std::sin((current - half) / kDegreesPerRadian);
        turn = leftAbout ? std::abs(turn) : -std::abs(turn);
    }
    if (std::abs(turn) <= kHipTurnLeadDegrees) return yaw;
    return current + (turn > 0 ? kHipTurnLeadDegrees : -kHipTurnLeadDegrees);
}

void MovementController::ProcessAimTarget() {
    const Vec2 d = movementDirection_;
    const Vec2 up(0, 1);
    const float denom = glm::length(d) * glm::length(up);
    float a = 0;
    if (denom >= 1e-15f) a = std::acos(engine::Clamp(glm::dot(d, up) / denom, -1.0f, 1.0f)) * kDegreesPerRadian;
    float signedAngle;
    if (facing == Facing::RIGHT) signedAngle = d.x >= 0 ? a : -a;
    else signedAngle = d.x <= 0 ? a : -a;

    if (rightArm_Motion) {
        rightArm_Motion->transform().SetLocalRotation(engine::Euler(signedAngle + 180, 0, -10));
        if (BodyPart* arm = rightArm(); arm && arm->matchRotation())
            arm->matchRotation()->SetTarget(&rightArm_Motion->transform());
    }
    SetXDrive(rightArm(), Spring1000);
    SetYZDrive(rightArm(), Spring5000);
}

void MovementController::CheckGrounded() {
    // Only a jump clears the flag: once set, asking the world again changes nothing.
    if (!canJump || justOnGround) return;
    auto& world = engine::PhysicsWorld::Of(scene());
    for (BodyPart* foot : {leftFoot(), rightFoot()}) {
        for (engine::Collider* c : world.OverlapSphere(foot->transform().position(), 0.5f)) {
            if (c && c->gameObject().CompareTag("Ground")) {
                justOnGround = true;
                return;
            }
        }
    }
}

void MovementController::HandleJumpRequest() {
    if (motionType == MotionType::RAGDOLL || FighterDefeated() || !enableExternalControl || !canJump || !justOnGround)
        return;
    canJump = false;
    justOnGround = false;
    if (hip() && hip()->rb()) hip()->rb()->AddForce(Vec3(0, jumpForce, 0), engine::ForceMode::Impulse);
    FighterSounds::Play("KungfuJump", engine::Random::Range(0.8f, 1.2f), 1.5f);
    Utils::DelayedCall(this, 1.0f, [this] { canJump = true; });
}

engine::Transform* MovementController::hipTransKungfu() const {
    return !kungfuParts.empty() && kungfuParts[0] ? &kungfuParts[0]->transform() : nullptr;
}

void MovementController::PerformKungfu(KungFu move) {
    motionType = MotionType::KUNGFU;
    float delay = 0;
    if (move == KungFu::KF1) {
        if (kungfuAnimator) kungfuAnimator->SetTrigger("KF1");
        if (hip() && hip()->matchRotation()) hip()->matchRotation()->SetTarget(hipTransKungfu());
        SetDrive(rightArm(), Spring0);
        SetDrive(hip(), Spring5000);
        if (hip() && hip()->rb())
            hip()->rb()->AddForce(Vec3(facing == Facing::RIGHT ? 300.0f : -300.0f, 100, 0), engine::ForceMode::Impulse);
        delay = 1.5f;
    }
    Utils::DelayedCall(this, delay, [this] {
        if (hip() && hip()->matchRotation() && hip_Motion) hip()->matchRotation()->SetTarget(&hip_Motion->transform());
        if (motionType == MotionType::KUNGFU) motionType = MotionType::STANDING;
    });
}

void MovementController::DisableMovementControl() {
    motionType = MotionType::STANDING;
    enableExternalControl = false;
    SetRunningPush(0);
}

void MovementController::IgnoreCollisions() {
    auto* armCollider = rightArm()->GetComponent<engine::Collider>();
    auto* chestCollider = chest()->GetComponent<engine::Collider>();
    auto* hipCollider = hip()->GetComponent<engine::Collider>();
    if (!armCollider) return;
    auto& world = engine::PhysicsWorld::Of(scene());
    if (chestCollider) world.IgnoreCollision(*armCollider, *chestCollider);
    if (hipCollider) world.IgnoreCollision(*armCollider, *hipCollider);
}

} // namespace game
