// The movement controller on the real fighter template in the test arena, with real physics.
#include <gtest/gtest.h>

#include <functional>

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/configurable_joint.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/fighter_sounds.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/match_rotation.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

using namespace engine;
using game::MotionType;
using game::MovementController;

// Each test calls Spawn itself, so it can choose the starting direction or start over with a new
// fighter. The pointers belong to the latest scene, and the jump count carries on across spawns.
class FighterTest : public ::testing::Test {
protected:
    std::unique_ptr<Scene> scene;
    MovementController* mc = nullptr;
    game::InputController* input = nullptr;
    game::Player* player = nullptr;
    int jumps = 0;

    // Reseeding makes every spawn start from the same random state. Assigning the new scene
    // destroys the previous one, so anything taken from an earlier fighter is invalid after this
    // call. No frame has run yet when it returns.
    void Spawn(Vec3 hipDirection = Vec3(0)) {
        Random::InitState(3);
        content::RegisterFighterTemplates();
        scene = std::make_unique<Scene>();
        scene->MakeCurrent();
        PhysicsWorld::Of(*scene);
        scene->Instantiate(content::kTestArenaTemplate);
        GameObject* root = scene->Instantiate(content::kFighterTemplate);
        player = root->GetComponent<game::Player>();
        mc = root->GetComponent<MovementController>();
        input = root->GetComponent<game::InputController>();
        player->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr, hipDirection, false);
        // Jumps are counted by their sound: the comparison adds 1 for the jump clip and 0 for any
        // other.
        game::FighterSounds::SetListener(
            [this](const std::string& clip, float, float) { jumps += clip == "KungfuJump"; });
    }
    // The listener captures this fixture, which is gone after the test, so it must not stay
    // registered.
    void TearDown() override { game::FighterSounds::SetListener({}); }
    void Frames(int n) { for (int i = 0; i < n; ++i) scene->Tick(1.0f / 60.0f); }
    Vec3 ArmPose() const { return mc->rightArm_Motion->transform().localEulerAngles(); }
    Vec3 HipForward() const { return mc->hip()->transform().rotation() * Vec3(0, 0, 1); }
    // Yaw in degrees of a rotation in the fighter's pose space (0 faces +x, 180 faces −x), read off
    // the lateral axis, which a pitch leaves alone.
    static float Yaw(const Quat& q) {
        // A yaw of a degrees takes the x axis to (cos a, 0, −sin a), hence the minus on z. For 90
        // degrees that is (0, 0, −1), and atan2(1, 0) gives 90 back.
        const Vec3 lateral = q * Vec3(1, 0, 0);
        return std::atan2(-lateral.z, lateral.x) * 57.29578f;
    }
};

TEST_F(FighterTest, StandsStillAndKeepsTheRestStance) {
    Spawn();
    Frames(120);
    const Vec3 hip = mc->hip()->transform().position();
    EXPECT_NEAR(hip.y, content::kFighterHipRestHeight, 0.1f);
    EXPECT_NEAR(hip.x, 0, 0.1f);
    EXPECT_FALSE(mc->WalkFoward_Balance || mc->WalkBack_Balance || mc->IsStepingLeft_Balance ||
                 mc->IsStepingRight_Balance);
    // The x component of a quaternion is the sine of half the angle for a turn about x, so −0.03
    // is a standing lean of roughly 3.4 degrees.
    EXPECT_NEAR(mc->chest()->joint()->targetRotation().x, -0.03f, 0.01f);
}

TEST_F(FighterTest, AimFollowsTheStick) {
    Spawn();
    Frames(2);
    struct Case { Vec2 stick; game::Facing facing; float pitch; };
    // The cases run in order on one fighter, so the facing carries over. A slight push left of 0.1
    // aims the arm backwards at 90 without turning the fighter; the full push turns it, and the
    // pitch is then measured from the new facing, so it is 270 again.
    const Case cases[] = {{{1, 0}, game::Facing::RIGHT, 270},
                          {{0, 1}, game::Facing::RIGHT, 180},
                          {{-0.1f, 0}, game::Facing::RIGHT, 90},
                          {{-1, 0}, game::Facing::LEFT, 270}};
    for (const Case& c : cases) {
        input->requestRun.Invoke(c.stick);
        Frames(1);
        EXPECT_EQ(mc->motionType, MotionType::RUNNING);
        EXPECT_EQ(mc->facing, c.facing) << c.stick.x;
        // Rotations are compared as quaternions because Euler angles read back at a pitch of 90 or
        // 270 are ambiguous: yaw and roll merge there.
        const Quat expected = Euler(c.pitch, 0, -10);
        const Quat actual = mc->rightArm_Motion->transform().localRotation();
        EXPECT_NEAR(std::abs(glm::dot(expected, actual)), 1.0f, 1e-3f) << c.stick.x << "," << c.stick.y;
        EXPECT_EQ(mc->bodyParts[MovementController::RIGHT_ARM]->joint()->angularYZDrive().positionSpring, 5000);
    }
}

TEST_F(FighterTest, RunningDrivesTheLegsAndPushesTheHip) {
    Spawn();
    Frames(2);
    input->requestRun.Invoke(Vec2(0, 1));  // straight up: x is not positive, so the push is towards -x
    Frames(1);
    for (int i : {MovementController::RIGHT_THIGH, MovementController::RIGHT_SHIN, MovementController::LEFT_THIGH,
                  MovementController::LEFT_SHIN}) {
        EXPECT_EQ(mc->bodyParts[i]->joint()->angularXDrive().positionSpring, mc->positionSpring_Control);
        EXPECT_EQ(mc->bodyParts[i]->joint()->angularXDrive().positionDamper, mc->positionDamper_Control);
    }
    EXPECT_EQ(mc->hip()->rb()->constantForce(), Vec3(-10, 0, 0));
    // The push goes towards −x, yet the hip is not asked to turn: a stick straight up leaves the
    // facing as it was.
    EXPECT_EQ(mc->hipYAngle, 0);
}

// The running force is part of running: a stand request, the end-of-match freeze and defeat each
// take it off the hip, and a defeated body is never pushed along by a run it had before.
TEST_F(FighterTest, TheRunningPushEndsWithTheRun) {
    // Defeat has to stay last, because the limp-body check after the loop uses whichever fighter
    // was spawned last. The lambdas read the fixture's pointers when called, so each acts on the
    // fighter of its own round.
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"stand", [this] { input->requestStand.Invoke(); }},
        {"freeze", [this] { mc->DisableMovementControl(); }},
        {"defeat", [this] {
             player->TakeDamage(game::HealthModifier(-1000, game::ModifierOperationType::Additive, {}, false, {}));
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        Spawn();
        Frames(2);
        input->requestRun.Invoke(Vec2(1, 0));
        Frames(3);
        // Without a push at this point, the zero expected after the ending would prove nothing.
        ASSERT_EQ(mc->hip()->rb()->constantForce(), Vec3(10, 0, 0));
        end();
        Frames(2);
        EXPECT_EQ(mc->hip()->rb()->constantForce(), Vec3(0));
    }
    // A limp body left where it fell stays there.
    Frames(240);
    // The position is taken after four seconds, when the fall itself is over, so a change in the
    // next two seconds could only come from something still moving the body.
    const float x = mc->hip()->transform().position().x;
    Frames(120);
    EXPECT_NEAR(mc->hip()->transform().position().x, x, 0.05f);
}

TEST_F(FighterTest, RunsInBothDirections) {
    for (float dir : {1.0f, -1.0f}) {
        Spawn();
        const float start = mc->hip()->transform().position().x;
        // The run request is repeated every frame, as a held stick does. The 150 frames are 2.5 s.
        for (int i = 0; i < 150; ++i) { input->requestRun.Invoke(Vec2(dir, 0)); Frames(1); }
        const float dx = mc->hip()->transform().position().x - start;
        // Multiplying by the direction makes progress positive both ways, so one bound serves both
        // runs.
        EXPECT_GT(dx * dir, 2.0f);
        EXPECT_EQ(mc->facing, dir > 0 ? game::Facing::RIGHT : game::Facing::LEFT);
        // The height rules out a fighter that covers the distance by being dragged along the
        // ground.
        EXPECT_GT(mc->hip()->transform().position().y, 0.7f * content::kFighterHipRestHeight);
    }
}

TEST_F(FighterTest, SpawnedLookingLeftKeepsFacingRightUntilRunningLeft) {
    // The spawn direction turns only the hip's target yaw. The facing is separate state and
    // changes only when a run request to the left arrives.
    Spawn(Vec3(0, 180, 0));
    Frames(5);
    EXPECT_EQ(mc->facing, game::Facing::RIGHT);
    EXPECT_EQ(mc->hipYAngle, 180);
    Frames(25);
    EXPECT_LT(HipForward().x, -0.95f) << "the hip has turned round to look left";
    input->requestRun.Invoke(Vec2(-0.5f, 0));
    Frames(1);
    EXPECT_EQ(mc->facing, game::Facing::LEFT);
}

// The hip's drives cannot split a half turn into pitch and swing (any split fits), so a turn round
// asked of them at once would go whichever way the last bits of the pose say. The pose target
// leads the hip round by a quarter turn at most and always goes through facing −z, however the hip
// happens to be turned a little either way when the turn begins.
TEST_F(FighterTest, TurnsRoundTheSameWayLeadingTheHipByAQuarterTurnAtMost) {
    for (float lean : {-3.0f, 3.0f}) {
        SCOPED_TRACE(lean);
        Spawn();
        Frames(60);
        Transform& hipTransform = mc->hip()->transform();
        // Multiplying from the left adds the yaw in the parent's space, on top of whatever pose
        // the hip has settled into.
        hipTransform.SetLocalRotation(Euler(0, lean, 0) * hipTransform.localRotation());
        float widestLead = 0, leastZ = 0, mostZ = 0;
        for (int i = 0; i < 60; ++i) {
            input->requestRun.Invoke(Vec2(-1, 0));
            Frames(1);
            // DeltaAngle takes the short way round, so yaws of 179 and −179 differ by 2 degrees
            // and not by 358. The largest gap over the whole turn is kept, since the limit must
            // hold throughout and not just at the end.
            widestLead = std::max(widestLead, std::abs(DeltaAngle(Yaw(hipTransform.localRotation()),
                                                                  Yaw(mc->hip_Motion->transform().localRotation()))));
            leastZ = std::min(leastZ, HipForward().z);
            mostZ = std::max(mostZ, HipForward().z);
        }
        EXPECT_LE(widestLead, 90.5f);
        EXPECT_LT(leastZ, -0.9f) << "faced -z on the way round";
        // The bound is above zero because one of the two starting offsets already points the hip
        // slightly towards +z: sin 3° is about 0.05. A turn through +z would come close to 1.
        EXPECT_LT(mostZ, 0.3f) << "never turned through +z";
        EXPECT_LT(HipForward().x, -0.9f);
        EXPECT_GT(hipTransform.position().y, 0.7f * content::kFighterHipRestHeight);
    }
}

TEST_F(FighterTest, JumpsOncePerCooldownAndNeverWhenDisabledOrLimp) {
    Spawn();
    Frames(30);
    input->requestJump.Invoke();
    // The count is checked with no frame in between, so the jump must start inside the request
    // itself.
    EXPECT_EQ(jumps, 1);
    Frames(30);
    input->requestJump.Invoke();  // 0.5 s later: cooling down
    EXPECT_EQ(jumps, 1);
    // These 240 frames bring the time since the first jump to 4.5 s. A cooldown of that length or
    // longer would break the next expectation.
    Frames(240);  // landed, cooldown over, feet on the ground again
    input->requestJump.Invoke();
    EXPECT_EQ(jumps, 2);
    Frames(120);
    mc->DisableMovementControl();
    input->requestJump.Invoke();
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(mc->motionType, MotionType::STANDING);
}

TEST_F(FighterTest, JumpLiftsTheHip) {
    Spawn();
    Frames(30);
    const float y0 = mc->hip()->transform().position().y;
    input->requestJump.Invoke();
    float top = y0;
    // The hip comes down again within these 1.5 s, so the highest point is tracked frame by frame
    // and not read at the end.
    for (int i = 0; i < 90; ++i) { Frames(1); top = std::max(top, mc->hip()->transform().position().y); }
    EXPECT_GT(top - y0, 1.0f);
}

TEST_F(FighterTest, RestAllBodyPartsGoesLimpForGood) {
    Spawn();
    Frames(10);
    mc->RestAllBodyParts();
    EXPECT_EQ(mc->motionType, MotionType::RAGDOLL);
    // Both the spring and the damper must be zero on both drives of every segment. A damper left
    // on would still resist motion, and the body would stiffen instead of hanging loose.
    for (const auto& part : mc->bodyParts)
        for (const auto* d : {&part->joint()->angularXDrive(), &part->joint()->angularYZDrive()}) {
            EXPECT_EQ(d->positionSpring, 0);
            EXPECT_EQ(d->positionDamper, 0);
        }
    input->requestJump.Invoke();
    EXPECT_EQ(jumps, 0);
}

TEST_F(FighterTest, CentreOfMassIgnoresForearmsAndBelly) {
    Spawn();
    Frames(2);
    // The centre is compared with itself across one frame, with heavy masses set in between. If
    // any of these segments counted, 50 units of mass would pull the centre well past the 0.02
    // allowed for ordinary sway.
    const Vec3 before = mc->COM;
    for (int i : {MovementController::RIGHT_FOREARM, MovementController::LEFT_FOREARM, MovementController::BELLY})
        mc->bodyParts[i]->rb()->SetMass(50);
    Frames(1);
    EXPECT_NEAR(glm::distance(before, mc->COM), 0.0f, 0.02f);
    EXPECT_LT(glm::distance(mc->CenterOfMassIndicator->transform().position(), mc->COM), 1e-4f);
}

TEST_F(FighterTest, KungfuLeapsTheFacingWayAndEnds) {
    Spawn();
    // Running left for a second sets the facing, which then decides the direction of the leap. The
    // stand and the 60 frames after it let the running speed die away first.
    for (int i = 0; i < 60; ++i) { input->requestRun.Invoke(Vec2(-1, 0)); Frames(1); }
    input->requestStand.Invoke();
    Frames(60);
    // The leap is measured as a change from this speed, so any drift left over from the run does
    // not count towards it.
    const float vx = mc->hip()->rb()->velocity().x;
    mc->PerformKungfu(game::KungFu::KF1);
    EXPECT_EQ(mc->motionType, MotionType::KUNGFU);
    EXPECT_LT(mc->hip()->rb()->velocity().x - vx, -10.0f);  // -300 on the hip
    // During the move the hip follows the move's own pose part. Once the move ends it must be
    // handed back to the standing pose target, which is checked after the 95 frames, about 1.6 s.
    EXPECT_EQ(mc->hip()->matchRotation()->target(), &mc->kungfuParts[0]->transform());
    Frames(95);
    EXPECT_EQ(mc->motionType, MotionType::STANDING);
    EXPECT_EQ(mc->hip()->matchRotation()->target(), &mc->hip_Motion->transform());

    // This move is over within two frames, and it can start straight after the first because the
    // fighter is back to standing.
    mc->PerformKungfu(game::KungFu::KF3);
    EXPECT_EQ(mc->motionType, MotionType::KUNGFU);
    Frames(2);
    EXPECT_EQ(mc->motionType, MotionType::STANDING);
}

TEST_F(FighterTest, HeavyBlowKnocksDownAndTheFighterGetsUp) {
    Spawn();
    Frames(60);
    mc->chest()->rb()->AddForce(Vec3(300, 0, 0), ForceMode::Impulse);
    bool lay = false;
    for (int i = 0; i < 60 && !lay; ++i) {
        Frames(1);
        // The fighter counts as lying once the hip is less than 0.1 below the chest. The loop
        // looks after each frame and stops at the first hit, since the fighter may already be
        // getting up again by the end of the second.
        lay = mc->hip()->transform().position().y >= mc->chest()->transform().position().y - 0.1f;
    }
    EXPECT_TRUE(lay);
    Frames(300);
    // Both conditions are needed: the hip well below the chest means the trunk is upright, and the
    // hip height means it stands on its legs and does not sit on the ground.
    EXPECT_LT(mc->hip()->transform().position().y, mc->chest()->transform().position().y - 0.3f);
    EXPECT_GT(mc->hip()->transform().position().y, 0.7f * content::kFighterHipRestHeight);
}

// A fighter left standing still falls asleep in the physics; every request and every blow must
// still reach it at once.
TEST_F(FighterTest, AFighterAsleepOnItsFeetRespondsAtOnce) {
    // A case acts once, repeats its per-frame action before each of up to 60 frames, and passes at
    // the first frame where the response test holds. The position given to that test is the hip's,
    // taken while asleep.
    struct Case {
        const char* what;
        std::function<void()> act;      // once, after it fell asleep
        std::function<void()> perFrame; // every frame after that
        std::function<bool(Vec3 hipBefore)> responded;
    };
    auto none = [] {};
    auto hip = [this] { return mc->hip()->transform().position(); };
    auto lying = [this] { return mc->hip()->transform().position().y >= mc->chest()->transform().position().y - 0.1f; };
    const Case cases[] = {
        {"run", none, [this] { input->requestRun.Invoke(Vec2(1, 0)); },
         [&](Vec3 before) { return hip().x - before.x > 0.3f; }},
        {"run the other way", none, [this] { input->requestRun.Invoke(Vec2(-1, 0)); },
         [&](Vec3 before) { return mc->facing == game::Facing::LEFT && before.x - hip().x > 0.3f; }},
        {"jump", [this] { input->requestJump.Invoke(); }, none, [&](Vec3 before) { return hip().y - before.y > 1.0f; }},
        {"blow", [this] { mc->chest()->rb()->AddForce(Vec3(300, 0, 0), ForceMode::Impulse); }, none,
         [&](Vec3) { return lying(); }},
        {"thrown body",
         [this] {
             // Something heavy flies into the chest: nothing calls the fighter, only the contact.
             GameObject* rock = scene->CreateGameObject("Rock");
             // The rock starts 1.2 to the side and covers 0.25 per frame at a speed of 15, so
             // contact comes a few frames later. That is why this case is left out of the check
             // that every segment is awake after the first frame.
             rock->transform().SetPosition(mc->chest()->transform().position() + Vec3(-1.2f, 0, 0));
             rock->AddComponent<SphereCollider>()->SetRadius(0.15f);
             auto* body = rock->AddComponent<Rigidbody>();
             body->SetMass(20);
             // Without gravity the rock flies level and meets the chest at the height it started
             // from.
             body->SetUseGravity(false);
             body->SetVelocity(Vec3(15, 0, 0));
         },
         none, [&](Vec3 before) { return hip().x - before.x > 0.3f || lying(); }},
    };
    for (const Case& c : cases) {
        Spawn();
        bool asleep = false;
        for (int i = 0; i < 600 && !asleep; ++i) {
            Frames(1);
            asleep = true;
            // A single segment still awake clears the flag, so the loop ends only when the whole
            // body sleeps, or after 10 s, which fails the assertion below.
            for (const auto& part : mc->bodyParts) asleep = asleep && part->rb()->IsSleeping();
        }
        ASSERT_TRUE(asleep) << c.what << ": a fighter standing still falls asleep";
        const Vec3 before = hip();
        c.act();
        bool responded = false;
        for (int i = 0; i < 60 && !responded; ++i) {
            c.perFrame();
            Frames(1);
            // The text is compared through std::string because comparing two char pointers would
            // compare addresses. One frame after a request or a blow the whole body must be awake,
            // not just the segment that was acted on.
            if (i == 0 && std::string(c.what) != "thrown body") {
                for (const auto& part : mc->bodyParts)
                    EXPECT_FALSE(part->rb()->IsSleeping()) << c.what << ": " << part->name();
            }
            responded = c.responded(before);
        }
        EXPECT_TRUE(responded) << c.what;
    }
}

TEST_F(FighterTest, ADefeatedFighterComesToRest) {
    Spawn();
    Frames(60);
    player->TakeDamage(game::HealthModifier(-1000, game::ModifierOperationType::Additive, {}, false, {}));
    ASSERT_TRUE(player->isDefeated());
    int frames = 0;
    bool asleep = false;
    for (; frames < 300 && !asleep; ++frames) {
        Frames(1);
        asleep = true;
        for (const auto& part : mc->bodyParts) asleep = asleep && part->rb()->IsSleeping();
    }
    EXPECT_TRUE(asleep) << "every segment lies still within 5 s";
    // Another second is run to show that the sleep lasts and that nothing keeps waking the limp
    // body.
    Frames(60);
    for (const auto& part : mc->bodyParts) {
        EXPECT_TRUE(part->rb()->IsSleeping()) << part->name();
        EXPECT_LT(part->transform().position().y, 0.6f) << part->name(); // on the ground, not frozen mid-fall
    }
}

TEST(FighterWithoutInput, LogsAndStaysStill) {
    Scene scene;
    scene.MakeCurrent();
    content::RegisterFighterTemplates();
    GameObject* root = scene.Instantiate(content::kFighterTemplate);
    auto* input = root->GetComponent<game::InputController>();
    LogCapture log;
    // The input component is removed before the controller is set up, and the capture is already
    // listening, so an error logged at set-up or in a later frame is caught.
    scene.Destroy(input);
    auto* mc = root->GetComponent<MovementController>();
    // The controller is set up directly and not through the player, so the missing input is met by
    // the controller itself.
    mc->SetUp(Vec3(0));
    for (int i = 0; i < 5; ++i) scene.Tick(1.0f / 60.0f);
    // At least one error is asked for and not exactly one, so the test does not depend on whether
    // the message repeats over the five frames.
    EXPECT_GE(log.Count(LogLevel::Error, "input controller"), 1);
    EXPECT_EQ(mc->motionType, MotionType::STANDING);
}
