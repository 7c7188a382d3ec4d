// The movement controller's balance side, one step at a time on the real fighter: the lean and
// fall tests against the feet, the lying test, the hip drives each regime sets, the alternation of
// balance steps, and the running leg cycle that resumes where it stopped.
#include <gtest/gtest.h>

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

namespace game {

// Runs the controller's private steps directly, so each case sets up exactly the positions it
// tests and nothing else moves in between.
class MovementControllerProbe {
public:
    explicit MovementControllerProbe(MovementController& mc) : mc_(mc) {}
    void BalanceFrame() { mc_.ProcessBalanceLogics(); }
    void BalancePhysicsStep() { mc_.ProcessLegsMotion_AutoBalance(); }
    void RunningPhysicsStep() { mc_.ProcessLegMotion_Control(); }
    bool FallingForward() const { return mc_.IsFallingForward(); }
    bool FallingBack() const { return mc_.IsFallingBack(); }

private:
    MovementController& mc_;
};

namespace {

using engine::Vec3;
using MC = MovementController;

class BalanceTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Scene> scene;
    MovementController* mc = nullptr;

    void SetUp() override {
        engine::Random::InitState(3);
        content::RegisterFighterTemplates();
        scene = std::make_unique<engine::Scene>();
        scene->MakeCurrent();
        engine::PhysicsWorld::Of(*scene);
        scene->Instantiate(content::kTestArenaTemplate);
        engine::GameObject* root = scene->Instantiate(content::kFighterTemplate);
        root->GetComponent<Player>()->SetUp(PlayerId::PLAYER_1, TeamId::TEAM_1, nullptr, Vec3(0), false);
        mc = root->GetComponent<MovementController>();
        scene->Tick(1.0f / 60);  // start steps: the legs' rest targets are taken
    }

    engine::Transform& T(int segment) const { return mc->bodyParts[segment]->transform(); }
    // Puts the feet at world x `right` and `left` and the centre of mass at `com` (x only).
    void Place(float right, float left, float com) {
        for (auto [segment, x] : {std::pair{int(MC::RIGHT_FOOT), right}, std::pair{int(MC::LEFT_FOOT), left}}) {
            Vec3 p = T(segment).position();
            T(segment).SetPosition(Vec3(x, p.y, p.z));
        }
        Vec3 c = mc->CenterOfMassIndicator->transform().position();
        mc->CenterOfMassIndicator->transform().SetPosition(Vec3(com, c.y, c.z));
    }
    const engine::JointDrive& HipX() const { return mc->hip()->joint()->angularXDrive(); }
    const engine::JointDrive& HipYZ() const { return mc->hip()->joint()->angularYZDrive(); }
};

// Feet at x −0.05 and 0.05; the centre of mass `beyond` past the foot furthest in the facing
// direction (negative: behind the rear one).
TEST_F(BalanceTest, LeanAndFallTestsCompareTheCentreOfMassWithBothFeetInTheFacingDirection) {
    struct Case {
        const char* name;
        Facing facing;
        float beyond;  // m past both feet along the facing
        bool forward, back, falling;
    };
    const Case cases[] = {
        {"between the feet", Facing::RIGHT, -0.05f, false, false, false},
        {"0.15 ahead: inside the margin", Facing::RIGHT, 0.15f, false, false, false},
        {"0.25 ahead: leans forward", Facing::RIGHT, 0.25f, true, false, false},
        {"0.45 ahead: falls forward", Facing::RIGHT, 0.45f, true, false, true},
        {"0.3 behind: leans back, no fall", Facing::RIGHT, -0.3f, false, true, false},
        {"0.55 behind: the back fall needs 0.6", Facing::RIGHT, -0.55f, false, true, false},
        {"0.65 behind: falls back", Facing::RIGHT, -0.65f, false, true, true},
        {"facing left, 0.25 towards −x", Facing::LEFT, 0.25f, true, false, false},
        {"facing left, 0.45 towards −x", Facing::LEFT, 0.45f, true, false, true},
        {"facing left, 0.65 towards +x", Facing::LEFT, -0.65f, false, true, true},
    };
    MovementControllerProbe probe(*mc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mc->facing = c.facing;
        const float sign = c.facing == Facing::RIGHT ? 1.0f : -1.0f;
        // The foot furthest along the facing sits at 0.05 along it, the other at −0.05.
        const float com = sign * (c.beyond >= 0 ? 0.05f + c.beyond : -0.05f + c.beyond);
        Place(-0.05f, 0.05f, com);
        probe.BalanceFrame();
        EXPECT_EQ(mc->WalkFoward_Balance, c.forward);
        EXPECT_EQ(mc->WalkBack_Balance, c.back);
        EXPECT_EQ(mc->Falling, c.falling);
        EXPECT_EQ(probe.FallingForward(), c.falling && c.forward);
        EXPECT_EQ(probe.FallingBack(), c.falling && c.back);
        // Falling frees the hip's pitch and makes the catching steps five times larger; otherwise
        // the hip stands stiff on both drives.
        EXPECT_EQ(HipX().positionSpring, c.falling ? 0.0f : 5000.0f);
        EXPECT_EQ(HipYZ().positionSpring, 5000.0f);
        EXPECT_EQ(mc->_LegsHeight, c.falling ? 5.0f : 1.0f);
        if (!c.forward && !c.back) {
            EXPECT_FALSE(mc->IsStepingRight_Balance || mc->IsStepingLeft_Balance || mc->ActivedRightLeg_Balance ||
                         mc->ActivedLeftLeg_Balance);
            EXPECT_EQ(mc->StepRightTimer_Balance + mc->StepLeftTimer_Balance, 0.0f);
        }
    }
}

TEST_F(BalanceTest, AHipNotClearlyBelowTheChestLiesAndSetsTheGettingUpDrives) {
    struct Case {
        const char* name;
        float hipBelowChest;  // m
        float com;            // centre of mass x, feet at ±0.05
        bool lying;
        float hipX, hipYZ;  // springs after the frame
    };
    const Case cases[] = {
        {"0.2 below: stands", 0.2f, 0, false, 5000, 5000},
        {"0.05 below: lies", 0.05f, 0, true, 300, 1000},
        {"level: lies", 0, 0, true, 300, 1000},
        {"lying, leaning back: gets up backwards", 0.05f, -0.35f, true, 320, 320},
    };
    MovementControllerProbe probe(*mc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(-0.05f, 0.05f, c.com);
        const Vec3 chest = T(MC::CHEST).position();
        T(MC::HIP).SetPosition(Vec3(T(MC::HIP).position().x, chest.y - c.hipBelowChest, T(MC::HIP).position().z));
        probe.BalanceFrame();
        EXPECT_EQ(mc->Fall, c.lying);
        EXPECT_EQ(HipX().positionSpring, c.hipX);
        EXPECT_EQ(HipYZ().positionSpring, c.hipYZ);
        EXPECT_EQ(HipX().positionDamper, 10.0f);
    }
}

// Which leg a lean starts with, and that the other follows once TimeStep_Balance has passed.
TEST_F(BalanceTest, ALeanStepsTheFootWithTheSmallerXFirstThenTheLegsAlternate) {
    struct Case {
        const char* name;
        float right, left, com;
        bool rightFirst;
    };
    const Case cases[] = {
        {"forward, right foot rear", -0.05f, 0.05f, 0.35f, true},
        {"forward, left foot rear", 0.05f, -0.05f, 0.35f, false},
        {"back, right foot at larger x", 0.05f, -0.05f, -0.35f, true},
        {"back, left foot at larger x", -0.05f, 0.05f, -0.35f, false},
    };
    const float dt = scene->time().fixedDeltaTime;
    const int stepLength = static_cast<int>(mc->TimeStep_Balance / dt);  // whole physics steps in one balance step
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh fighter: no step running, no sequence started
        MovementControllerProbe probe(*mc);
        Place(c.right, c.left, c.com);
        probe.BalanceFrame();
        ASSERT_TRUE(mc->WalkFoward_Balance || mc->WalkBack_Balance);
        auto stepping = [&] { return std::pair{mc->IsStepingRight_Balance, mc->IsStepingLeft_Balance}; };
        const std::pair first{c.rightFirst, !c.rightFirst}, second{!c.rightFirst, c.rightFirst};
        probe.BalancePhysicsStep();
        EXPECT_EQ(stepping(), first);
        EXPECT_TRUE(mc->ActivedRightLeg_Balance && mc->ActivedLeftLeg_Balance);
        // The step timer counts physics steps of dt and ends a step once it passes TimeStep_Balance:
        // at the 25th or 26th of 0.01 s, as the sum of the floats falls.
        for (int i = 1; i < stepLength - 1; ++i) probe.BalancePhysicsStep();
        EXPECT_EQ(stepping(), first) << "still the first step after " << stepLength - 1 << " physics steps";
        for (int i = 0; i < 2; ++i) probe.BalancePhysicsStep();
        EXPECT_EQ(stepping(), second) << "the other leg once the step timer passed " << mc->TimeStep_Balance;
        for (int i = 0; i < stepLength + 1; ++i) probe.BalancePhysicsStep();
        EXPECT_EQ(stepping(), first) << "and back again";
    }
}

TEST_F(BalanceTest, TheRunningLegCycleSetsTheRunningDrivesAndResumesWithTheLegThatWasStepping) {
    MovementControllerProbe probe(*mc);
    const float dt = scene->time().fixedDeltaTime;
    // The right foot's shadow nearer the reference point behind the feet: the right foot is the rear one.
    const Vec3 refer = mc->FootsReferPoint->transform().position();
    const Vec3 behind = mc->HipFollow->transform().position() - refer;
    mc->footShadowR->transform().SetPosition(refer + behind * 0.9f);
    mc->footShadowL->transform().SetPosition(refer + behind * 1.1f);
    mc->motionType = MotionType::RUNNING;
    probe.RunningPhysicsStep();
    EXPECT_TRUE(mc->IsStepingRight_Control) << "the rear foot steps first";
    for (int segment : {MC::RIGHT_THIGH, MC::RIGHT_SHIN, MC::LEFT_THIGH, MC::LEFT_SHIN}) {
        const engine::JointDrive& x = mc->bodyParts[segment]->joint()->angularXDrive();
        EXPECT_EQ(x.positionSpring, mc->positionSpring_Control);
        EXPECT_EQ(x.positionDamper, mc->positionDamper_Control);
    }
    ASSERT_TRUE(mc->ActivedRightLeg_Control && mc->ActivedLeftLeg_Control) << "the first foot test starts the cycle";
    // Run until the second leg of the cycle is stepping, then stop running half-way through it.
    const bool firstRight = mc->IsStepingRight_Control;
    const int stepLength = static_cast<int>(mc->TimeStep_Control / dt);
    for (int i = 0; i < stepLength + stepLength / 2; ++i) probe.RunningPhysicsStep();
    ASSERT_EQ(mc->IsStepingRight_Control, !firstRight);
    ASSERT_EQ(mc->IsStepingLeft_Control, firstRight);
    const float timerLeft = mc->StepLeftTimer_Control, timerRight = mc->StepRightTimer_Control;
    // Standing: the cycle is frozen where it stopped.
    mc->motionType = MotionType::STANDING;
    EXPECT_EQ(mc->StepLeftTimer_Control, timerLeft);
    // Running again: the same leg steps on from the same moment; neither foot test restarts it.
    mc->motionType = MotionType::RUNNING;
    probe.RunningPhysicsStep();
    EXPECT_EQ(mc->IsStepingRight_Control, !firstRight);
    EXPECT_EQ(mc->IsStepingLeft_Control, firstRight);
    EXPECT_FLOAT_EQ(firstRight ? mc->StepLeftTimer_Control : mc->StepRightTimer_Control,
                    (firstRight ? timerLeft : timerRight) + dt);
}

}  // namespace
}  // namespace game
