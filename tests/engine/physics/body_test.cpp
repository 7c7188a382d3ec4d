// Rigid bodies: force modes, gravity, the angular-speed cap, hierarchy, activation and bad input.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "support/physics_scenes.h"

namespace engine {
namespace {

using testing::MakeBox;

// Steps small scenes by hand and compares the resulting velocities and positions with values
// worked out on paper. The fixture holds one box of mass 2 at height 5; its members are
// initialised in the order written, so the scene has to come before the world and the box, and the
// box before its body. SetUp turns gravity off, so that any later change in speed comes from the
// test itself. The tests on hierarchy and kinematic bodies need several objects and build their
// own scenes.
struct OneBody : ::testing::Test {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    GameObject* go = MakeBox(scene, "Body", Vec3(0, 5, 0), Vec3(1), 2);
    Rigidbody* body = go->GetComponent<Rigidbody>();
    void SetUp() override {
        body->SetUseGravity(false);
        // One step before each test lets the world take in the new body, so the tests start from a
        // body already being simulated.
        world.Step(0.01f);
    }
};

TEST_F(OneBody, ImpulseChangesVelocityAtOnceByImpulseOverMass) {
    body->AddForce(Vec3(4, 0, 0), ForceMode::Impulse);
    // No step lies between the push and this read, so the call itself has to change the velocity:
    // 4 / 2 = 2.
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-5f);
}

TEST_F(OneBody, AnImpulseRightAfterLeavingKinematicLaunchesTheBody) {
    // A thrown weapon: held kinematic, released and launched in the same frame.
    body->SetIsKinematic(true);
    // This step makes the world simulate the body as kinematic, so the switch back is a real
    // change of state and not two settings that cancel out before a step sees them.
    world.Step(0.01f);
    body->SetIsKinematic(false);
    body->AddForce(Vec3(4, 0, 0), ForceMode::Impulse);
    world.Step(0.01f);
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);
    // At speed 2 one step covers 0.02, so passing 0.015 shows that the launch took effect in the
    // very first step and not one later.
    EXPECT_GT(body->transform().position().x, 0.015f);
}

TEST_F(OneBody, ForceModesScaleLikeTheEngineTheyStandFor) {
    struct Case {
        ForceMode mode;
        float expectedDeltaV; // of a push of 10 on a body of mass 2 over one 0.01 s step
    } cases[] = {
        {ForceMode::Force, 10 * 0.01f / 2},
        {ForceMode::Acceleration, 10 * 0.01f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        // Back to rest, so that the velocity after the step is the change made by this mode alone:
        // 0.05, 0.1, 5 and 10 in turn.
        body->SetVelocity(Vec3(0));
        body->AddForce(Vec3(10, 0, 0), c.mode);
        world.Step(0.01f);
        EXPECT_NEAR(body->velocity().x, c.expectedDeltaV, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(OneBody, TorqueModesUseTheInertia) {
    // A box turning about one axis has inertia m(w² + d²) / 12, here 1/3, so an angular impulse of
    // 1 gives a speed of 3, well below the cap of 7.
    const float inertia = 2 * (1 + 1) / 12.0f; // unit cube, mass 2
    body->AddTorque(Vec3(0, 1, 0), ForceMode::Impulse);
    EXPECT_NEAR(body->angularVelocity().y, 1 / inertia, 1e-4f);
    body->SetAngularVelocity(Vec3(0));
    body->AddTorque(Vec3(0, 1, 0), ForceMode::Acceleration);
    world.Step(0.01f);
    EXPECT_NEAR(body->angularVelocity().y, 0.01f, 1e-4f); // whatever the inertia
}

TEST_F(OneBody, GravityFlagAndConstantForce) {
    world.Step(0.01f);
    EXPECT_NEAR(body->velocity().y, 0, 1e-6f);
    body->SetUseGravity(true);
    for (int i = 0; i < 10; ++i) world.Step(0.01f);
    // Ten steps make 0.1 s, and 0.1 * 9.81 = 0.981 downwards.
    EXPECT_NEAR(body->velocity().y, -0.981f, 1e-3f);
    // The force is set once and has to act in each of the ten steps. Upward it equals the weight,
    // 2 * 9.81, so the body keeps falling at the speed it had; that is why the check compares with
    // that speed and not with zero.
    body->SetConstantForce(Vec3(0, 2 * 9.81f, 0)); // cancels gravity
    const float before = body->velocity().y;
    for (int i = 0; i < 10; ++i) world.Step(0.01f);
    EXPECT_NEAR(body->velocity().y, before, 1e-3f);
}

TEST_F(OneBody, AngularSpeedIsCappedEveryStepUnlessLifted) {
    // Drag would slow the spin and blur the second half, where 50 has to survive a step to within
    // 0.001.
    body->SetAngularDrag(0);
    body->SetAngularVelocity(Vec3(0, 50, 0));
    world.Step(0.01f);
    EXPECT_NEAR(glm::length(body->angularVelocity()), 7.0f, 1e-4f);
    body->SetMaxAngularVelocity(FLT_MAX);
    body->SetAngularVelocity(Vec3(0, 50, 0));
    world.Step(0.01f);
    EXPECT_NEAR(glm::length(body->angularVelocity()), 50.0f, 1e-3f);
}

TEST_F(OneBody, NonFiniteInputIsRefusedWithOneErrorEach) {
    body->SetVelocity(Vec3(1, 0, 0));
    LogCapture log;
    const float nan = NAN, inf = INFINITY;
    body->AddForce(Vec3(nan, 0, 0), ForceMode::Impulse);
    body->AddForce(Vec3(0, inf, 0));
    body->AddTorque(Vec3(0, 0, nan));
    // The force is finite here and just the point is not, so both arguments have to be checked.
    body->AddForceAtPosition(Vec3(1, 0, 0), Vec3(inf, 0, 0));
    body->SetVelocity(Vec3(nan));
    body->SetAngularVelocity(Vec3(inf));
    body->MovePosition(Vec3(nan));
    body->MoveRotation(MakeQuat(nan, 0, 0, 1));
    EXPECT_EQ(log.Count(LogLevel::Error), 8);
    // A step after the refusals shows that none of the bad values was stored: the velocity is
    // still the 1 set before them.
    world.Step(0.01f);
    EXPECT_TRUE(IsFinite(body->position()));
    EXPECT_NEAR(body->velocity().x, 1, 1e-4f);

    // A transform set to NaN behind the body's back is refused as well.
    log.Clear();
    // This goes round the body's own setters, so the step has to notice the bad value, log it once
    // and put a finite position back in the transform.
    go->transform().SetPosition(Vec3(nan, 0, 0));
    world.Step(0.01f);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(IsFinite(go->transform().position()));
}

TEST_F(OneBody, MovingTheTransformTeleportsTheBody) {
    body->SetVelocity(Vec3(1, 0, 0));
    go->transform().SetPosition(Vec3(10, 0, 0));
    world.Step(0.01f);
    // The step starts from the new place and adds 1 * 0.01. The jump itself must not be read as
    // motion, so the velocity stays 1.
    EXPECT_NEAR(go->transform().position().x, 10.01f, 1e-4f);
    EXPECT_NEAR(body->velocity().x, 1, 1e-4f);
}

TEST_F(OneBody, DeactivatedBodyLeavesTheWorldAndKeepsItsState) {
    body->SetVelocity(Vec3(1, 0, 0));
    const Vec3 at = go->transform().position();
    go->SetActive(false);
    // Were the body still simulated, ten steps at speed 1 would carry it 0.1 along x.
    for (int i = 0; i < 10; ++i) world.Step(0.01f);
    EXPECT_EQ(go->transform().position(), at);
    EXPECT_EQ(world.OverlapSphere(at, 0.1f).size(), 0u);
    go->SetActive(true);
    world.Step(0.01f);
    EXPECT_NEAR(body->velocity().x, 1, 1e-4f);
    EXPECT_NEAR(go->transform().position().x, at.x + 0.01f, 1e-4f);
}

// Moving a parent transform carries its children along. If the child were written back first, the
// parent's write would then shift it by the parent's motion, and it would end near y 11 and not at
// 10.
TEST(BodyHierarchy, NestedBodiesWriteBackParentsFirst) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    GameObject* parent = MakeBox(scene, "Parent", Vec3(0, 10, 0), Vec3(1), 1);
    GameObject* child = MakeBox(scene, "Child", Vec3(3, 10, 0), Vec3(1), 1, &parent->transform());
    parent->GetComponent<Rigidbody>()->SetUseGravity(false);
    child->GetComponent<Rigidbody>()->SetUseGravity(false);
    parent->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 1, 0));
    for (int i = 0; i < 100; ++i) world.Step(0.01f);
    // The child is a body of its own: the parent's motion does not carry it.
    EXPECT_NEAR(parent->transform().position().y, 11, 1e-3f);
    EXPECT_NEAR(child->transform().position().y, 10, 1e-3f);
    EXPECT_NEAR(child->transform().position().x, 3, 1e-3f);
}

TEST(BodyHierarchy, ChildCollidersJoinTheBodyAbove) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    GameObject* root = scene.CreateGameObject("Root");
    auto* body = root->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    GameObject* part = scene.CreateGameObject("Part", &root->transform());
    part->transform().SetLocalPosition(Vec3(2, 0, 0));
    auto* box = part->AddComponent<BoxCollider>();
    // Checked before any step: adding the collider is enough to attach it to the body on its
    // parent.
    EXPECT_EQ(box->attachedRigidbody(), body);
    body->SetVelocity(Vec3(0, 1, 0));
    world.Step(0.5f);
    auto hits = world.OverlapSphere(Vec3(2, 0.5f, 0), 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], box);
}

TEST(Kinematic, FollowsItsParentAndReportsTriggers) {
    struct Counter : Component {
        int enters = 0;
        void OnTriggerEnter(Collider&) override { ++enters; }
    };
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    GameObject* hand = scene.CreateGameObject("Hand");
    GameObject* weapon = MakeBox(scene, "Weapon", Vec3(0), Vec3(0.2f), 1, &hand->transform());
    weapon->GetComponent<Rigidbody>()->SetIsKinematic(true);
    weapon->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* counter = weapon->AddComponent<Counter>();
    GameObject* target = MakeBox(scene, "Target", Vec3(5, 0, 0), Vec3(1), 1);
    target->GetComponent<Rigidbody>()->SetUseGravity(false);
    // The weapon is moved through the hand's transform alone, 0.1 per step, and the last pass (i =
    // 50) puts it at x 5.
    for (int i = 0; i <= 50; ++i) {
        hand->transform().SetPosition(Vec3(i * 0.1f, 0, 0));
        world.Step(0.01f);
    }
    EXPECT_NEAR(weapon->GetComponent<Rigidbody>()->position().x, 5.0f, 1e-4f);
    // The target's near face is at 4.5 and the weapon reaches 0.1 ahead of its centre, so they
    // meet at about x 4.4 and overlap for the remaining steps. That long overlap has to count as a
    // single enter.
    EXPECT_EQ(counter->enters, 1);
}

} // namespace
} // namespace engine
