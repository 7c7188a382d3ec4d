// Joint-target conversion and body-part behaviour that needs no simulation.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/configurable_joint.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/fighter/body_part.h"
#include "game/fighter/configurable_joint_extensions.h"
#include "game/fighter/fighter_sounds.h"

using namespace engine;
using game::ConfigurableJointExtensions;

namespace {
// q and −q are the same rotation, so the size of the dot product is compared and not the
// components. For unit quaternions it is the cosine of half the angle between them, so the 1e-4
// tolerance lets through about 1.6 degrees. A NaN fails the comparison too.
void ExpectQuatNear(const Quat& a, const Quat& b) {
    const float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(d, 1.0f, 1e-4f) << a.x << " " << a.y << " " << a.z << " " << a.w;
}
} // namespace

TEST(JointTargets, RestPoseGivesIdentityWhateverTheAxes) {
    // Besides the default pair, these cover a reversed primary axis, a secondary of length √2, and
    // a pair that is neither unit length nor perpendicular. The target equals the start, so the
    // frame built from the axes must cancel out in both spaces.
    const Vec3 axes[][2] = {
        {{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}}, {{0.3f, 0.5f, -0.8f}, {0, 0, 1}}};
    const Quat rest = Euler(10, 70, -30);
    for (const auto& a : axes)
        for (bool world : {false, true})
            ExpectQuatNear(ConfigurableJointExtensions::JointTarget(a[0], a[1], rest, rest, world), Identity());
}

TEST(JointTargets, DefaultAxesGiveInverseTargetTimesStart) {
    // With the default axes the joint frame is the identity, so only the order of the product is
    // left to test. These two rotations do not commute, so swapping the local and world forms
    // would fail.
    const Quat target = Euler(20, 180, 0), start = Euler(0, 15, 5);
    ExpectQuatNear(ConfigurableJointExtensions::JointFrame(Vec3(1, 0, 0), Vec3(0, 1, 0)), Identity());
    ExpectQuatNear(ConfigurableJointExtensions::JointTarget(Vec3(1, 0, 0), Vec3(0, 1, 0), target, start, false),
                   glm::inverse(target) * start);
    ExpectQuatNear(ConfigurableJointExtensions::JointTarget(Vec3(1, 0, 0), Vec3(0, 1, 0), target, start, true),
                   start * glm::inverse(target));
}

// Parallel axes have a zero cross product, and normalizing that would give NaN. The second axis is
// twice as long, so the case covers the same direction and not just equal vectors.
TEST(JointTargets, ParallelAxesGiveIdentityFrameNotNaN) {
    const Quat w = ConfigurableJointExtensions::JointFrame(Vec3(0, 1, 0), Vec3(0, 2, 0));
    EXPECT_TRUE(IsFinite(w));
    ExpectQuatNear(w, Identity());
}

TEST(JointTargets, WrongSpaceLogsButStillWrites) {
    Scene scene;
    GameObject* go = scene.CreateGameObject("Arm");
    go->AddComponent<Rigidbody>();
    auto* joint = go->AddComponent<ConfigurableJoint>();
    joint->SetConfiguredInWorldSpace(true);
    LogCapture log;
    // The start is the identity, so the value written is simply the inverse of the target. It must
    // arrive although the joint is in the wrong space for this call: the error is a report, not a
    // refusal.
    ConfigurableJointExtensions::SetTargetRotationLocal(*joint, Euler(30, 0, 0), Identity());
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "SetTargetRotationLocal should not be used with joints that are configured in world space."),
              1);
    ExpectQuatNear(joint->targetRotation(), glm::inverse(Euler(30, 0, 0)));
    joint->SetConfiguredInWorldSpace(false);
    ConfigurableJointExtensions::SetTargetRotation(*joint, Euler(0, 40, 0), Identity());
    EXPECT_EQ(
        log.Count(LogLevel::Error, "SetTargetRotation must be used with joints that are configured in world space."),
        1);
}

class BodyPartTest : public ::testing::Test {
protected:
    Scene scene;
    // BodyPart goes on last, when the rigidbody, collider and joint are already on the object. The
    // mass matters to the push test, which turns an impulse into a speed.
    game::BodyPart* Make(const std::string& name, float mass = 2) {
        GameObject* go = scene.CreateGameObject(name);
        go->AddComponent<Rigidbody>()->SetMass(mass);
        go->AddComponent<SphereCollider>();
        go->AddComponent<ConfigurableJoint>();
        return go->AddComponent<game::BodyPart>();
    }
};

TEST_F(BodyPartTest, PushBlocksForTwoSecondsAndASecondPushDoesNotExtend) {
    game::BodyPart* part = Make("Chest", 2);
    int raised = 0;
    part->onPhysicalImpacted.Add([&](game::BodyPart* p) { EXPECT_EQ(p, part); ++raised; });
    // A tick of zero length runs a frame without using up any of the block time measured below.
    scene.Tick(0.0f);
    part->rb()->SetUseGravity(false);
    part->Push(Vec3(10, 0, 0), ForceMode::Impulse);
    EXPECT_EQ(raised, 1);
    EXPECT_NEAR(part->rb()->velocity().x, 5.0f, 1e-4f);  // force ÷ mass at once
    EXPECT_FALSE(part->canPhysicalImpact());
    for (int i = 0; i < 4; ++i) scene.Tick(0.25f);  // 1.0 s
    // This push still raises the event, which makes the count 2, but leaves the running block
    // alone. Had it restarted the two seconds, the part would still be blocked at 2.25 s, where it
    // is expected to be free. Steps of 0.25 add up exactly in floating point, so the check at 2.0
    // s really sits on the limit.
    part->Push(Vec3(1, 0, 0), ForceMode::Impulse);
    for (int i = 0; i < 4; ++i) scene.Tick(0.25f);  // 2.0 s: not yet strictly more
    EXPECT_FALSE(part->canPhysicalImpact());
    scene.Tick(0.25f);
    EXPECT_TRUE(part->canPhysicalImpact());
    EXPECT_EQ(raised, 2);
}

// The match is on the object's name and is case-sensitive, so renaming a segment can change
// whether it counts as a foot.
TEST_F(BodyPartTest, FootIsDecidedByCapitalFoot) {
    game::BodyPart* right = Make("RightFoot");
    game::BodyPart* lower = Make("rightfoot");
    scene.Tick(0.01f);
    EXPECT_TRUE(right->isFoot());
    EXPECT_FALSE(lower->isFoot());
}

TEST_F(BodyPartTest, FootStepOnlyOnGroundAndFasterThanOne) {
    game::BodyPart* foot = Make("LeftFoot");
    GameObject* ground = scene.CreateGameObject("Ground");
    ground->SetTag("Ground");
    GameObject* other = scene.CreateGameObject("Enemy");
    scene.Tick(0.01f);
    std::vector<float> pitches;
    game::FighterSounds::SetListener([&](const std::string& clip, float pitch, float) {
        if (clip == "FootStep") pitches.push_back(pitch);
    });
    struct Case { GameObject* with; float speed; size_t sounds; };
    // The third number is the running total of sounds, not the sounds of that case: the untagged
    // object hit at 3.0 must leave it at 1.
    const Case cases[] = {{ground, 0.9f, 0}, {ground, 1.1f, 1}, {other, 3.0f, 1}};
    for (const Case& c : cases) {
        Collision hit;
        hit.gameObject = c.with;
        hit.relativeVelocity = Vec3(0, c.speed, 0);
        foot->OnCollisionEnter(hit);
        EXPECT_EQ(pitches.size(), c.sounds) << c.with->name() << " at " << c.speed;
    }
    // The listener holds a reference to the local vector, so it has to be taken off before the
    // test returns.
    game::FighterSounds::SetListener({});
    ASSERT_EQ(pitches.size(), 1u);
    EXPECT_GE(pitches[0], 0.6f);
    EXPECT_LE(pitches[0], 1.2f);
}
