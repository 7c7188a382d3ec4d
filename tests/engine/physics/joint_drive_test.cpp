// The configurable joint's drives against the spring-damper they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "support/physics_scenes.h"

namespace engine {
namespace {

using testing::AngleDegrees;
using testing::MakeBox;

// One segment (0.1 × 0.4 × 0.1) held at its centre by a world joint with free angular axes.
struct DriveRig {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    GameObject* segment = nullptr;
    Rigidbody* body = nullptr;
    ConfigurableJoint* joint = nullptr;

    explicit DriveRig(float mass, JointDrive drive, float maxAngularVelocity = FLT_MAX) {
        segment = MakeBox(scene, "Segment", Vec3(0, 2, 0), Vec3(0.1f, 0.4f, 0.1f), mass);
        body = segment->GetComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetAngularDrag(0);
        body->SetMaxAngularVelocity(maxAngularVelocity);
        joint = segment->AddComponent<ConfigurableJoint>();
        joint->SetAngularXDrive(drive);
        joint->SetAngularYZDrive(drive);
        world.Step(0.01f); // creates the joint in the rest pose
    }
    // Degrees between the segment and where the target rotation asks it to be.
    float ErrorTo(const Quat& goal) const { return AngleDegrees(glm::inverse(goal) * segment->transform().rotation()); }
};

struct Settle {
    float firstWithin2 = -1; // seconds until first within 2 degrees
    float worstAfter = 0;    // largest error after that moment
    float overshoot = 0;     // largest excursion past the goal along the turn
};

// Sets a target 90 degrees away about z and runs `seconds`.
Settle TurnAndWatch(DriveRig& rig, float h, float seconds) {
    const Quat target = AngleAxis(90, Vec3(0, 0, 1));
    rig.joint->SetTargetRotation(target);
    const Quat goal = glm::inverse(target); // the joint's target is the inverse of the pose it asks for
    Settle s;
    const int steps = static_cast<int>(std::lround(seconds / h));
    for (int i = 1; i <= steps; ++i) {
        rig.world.Step(h);
        const float err = rig.ErrorTo(goal);
        const float about = glm::eulerAngles(rig.segment->transform().rotation()).z * kRad2Deg; // -90 is the goal
        s.overshoot = std::max(s.overshoot, -90.0f - about);
        if (s.firstWithin2 < 0 && err < 2) s.firstWithin2 = i * h;
        if (s.firstWithin2 >= 0) s.worstAfter = std::max(s.worstAfter, err);
    }
    return s;
}

class StiffDrive : public ::testing::TestWithParam<float> {};

TEST_P(StiffDrive, SegmentReachesTargetFastWithoutRinging) {
    const float h = GetParam();
    for (float clamp : {7.0f, FLT_MAX}) {
        DriveRig rig(1, {5000, 10, INFINITY}, clamp);
        const Settle s = TurnAndWatch(rig, h, 1.0f);
        SCOPED_TRACE("step " + std::to_string(h) + " clamp " + std::to_string(clamp));
        std::printf("step %.3f clamp %g: within 2 deg after %.3f s, overshoot %.2f deg, worst after %.2f deg\n", h,
                    clamp, s.firstWithin2, s.overshoot, s.worstAfter);
        EXPECT_GE(s.firstWithin2, 0);
        EXPECT_LE(s.firstWithin2, 0.3f);
        EXPECT_LT(s.overshoot, 10);
        EXPECT_LT(s.worstAfter, 2);
    }
}

TEST_P(StiffDrive, HeavierSegmentsSettleWithinASecondAndNeverDiverge) {
    const float h = GetParam();
    for (float mass : {1.0f, 2.5f, 5.0f, 10.0f}) {
        DriveRig rig(mass, {5000, 10, INFINITY});
        const Quat target = AngleAxis(90, Vec3(0, 0, 1));
        rig.joint->SetTargetRotation(target);
        float worstEver = 0, worstAfterOneSecond = 0;
        for (int i = 1; i <= static_cast<int>(std::lround(3.0f / h)); ++i) {
            rig.world.Step(h);
            const float err = rig.ErrorTo(glm::inverse(target));
            worstEver = std::max(worstEver, err);
            if (i * h >= 1.0f) worstAfterOneSecond = std::max(worstAfterOneSecond, err);
        }
        SCOPED_TRACE("mass " + std::to_string(mass));
        EXPECT_LT(worstAfterOneSecond, 2);
        EXPECT_LE(worstEver, 90.5f);
    }
}

// The drive is the backward-Euler spring-damper: I ω' = I ω − h (k θ' + c ω'), θ' = θ + h ω'.
TEST_P(StiffDrive, FollowsTheImplicitSpringDamperStepByStep) {
    const float h = GetParam();
    const float k = 5000, c = 10, mass = 1;
    DriveRig rig(mass, {k, c, INFINITY});
    const float inertia = mass * (0.1f * 0.1f + 0.4f * 0.4f) / 12; // about z
    rig.joint->SetTargetRotation(AngleAxis(90, Vec3(0, 0, 1)));
    double theta = 90 * kDeg2Rad, omega = 0; // error from the goal, in radians
    float worst = 0;
    for (int i = 0; i < static_cast<int>(0.5f / h); ++i) {
        rig.world.Step(h);
        omega = (inertia * omega - h * k * theta) / (inertia + h * h * k + h * c);
        theta += h * omega;
        const float measured = glm::eulerAngles(rig.segment->transform().rotation()).z + 90 * kDeg2Rad;
        worst = std::max(worst, std::fabs(measured - static_cast<float>(theta)) * kRad2Deg);
    }
    std::printf("step %.3f: largest gap to the implicit spring-damper %.3f deg\n", h, worst);
    EXPECT_LT(worst, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Steps, StiffDrive, ::testing::Values(0.01f, 0.005f));

// Soft drives on heavy segments, at the slow-motion step too, are the same implicit spring-damper
// (Bullet's iterations over-relax such a soft row and would blow the segment away).
TEST(JointDrive, SoftDrivesOnHeavySegmentsFollowTheImplicitSpringDamper) {
    struct Case {
        float k, c, mass, h;
    };
    for (const Case& s :
         {Case{150, 0, 10, 0.005f}, Case{50, 1, 5, 0.005f}, Case{150, 0, 40, 0.01f}, Case{300, 0, 2.5f, 0.005f}}) {
        SCOPED_TRACE("k " + std::to_string(s.k) + " c " + std::to_string(s.c) + " mass " + std::to_string(s.mass) +
                     " step " + std::to_string(s.h));
        DriveRig rig(s.mass, {s.k, s.c, INFINITY});
        const float inertia = s.mass * (0.1f * 0.1f + 0.4f * 0.4f) / 12; // about z
        rig.joint->SetTargetRotation(AngleAxis(90, Vec3(0, 0, 1)));
        double theta = 90 * kDeg2Rad, omega = 0;
        float worst = 0;
        for (int i = 0; i < static_cast<int>(1.0f / s.h); ++i) {
            rig.world.Step(s.h);
            omega = (inertia * omega - s.h * s.k * theta) / (inertia + s.h * s.h * s.k + s.h * s.c);
            theta += s.h * omega;
            const Quat q = rig.segment->transform().rotation();
            ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.z)) << "step " << i;
            float measured = glm::eulerAngles(q).z + 90 * kDeg2Rad;
            measured = std::remainder(measured - static_cast<float>(theta), 2 * kPi);
            worst = std::max(worst, std::fabs(measured) * kRad2Deg);
        }
        EXPECT_LT(worst, 3.0f);
    }
}

TEST(JointDrive, ZeroDriveIsLimp) {
    DriveRig rig(1, {0, 0, INFINITY});
    rig.joint->SetTargetRotation(AngleAxis(90, Vec3(0, 0, 1)));
    rig.body->SetAngularVelocity(Vec3(0, 0, 1));
    for (int i = 0; i < 50; ++i) rig.world.Step(0.01f);
    // Nothing pulls or brakes: it keeps turning at the speed it was given.
    EXPECT_NEAR(rig.body->angularVelocity().z, 1.0f, 1e-3f);
    EXPECT_NEAR(glm::eulerAngles(rig.segment->transform().rotation()).z, 0.5f, 0.02f);
}

TEST(JointDrive, TargetAboutPrimaryAxisOnlyTwists) {
    DriveRig rig(1, {5000, 10, INFINITY}, 7);
    rig.joint->SetTargetRotation(MakeQuat(0.3f, 0, 0, 0.9f) * 3.0f); // unnormalised on purpose
    for (int i = 0; i < 100; ++i) rig.world.Step(0.01f);
    const Quat q = rig.segment->transform().rotation();
    EXPECT_NEAR(std::fabs(q.y) + std::fabs(q.z), 0, 1e-3f);
    const float want = -2 * std::atan2(0.3f, 0.9f) * kRad2Deg;
    EXPECT_NEAR(glm::eulerAngles(q).x * kRad2Deg, want, 1.0f);
}

TEST(JointDrive, MaximumForceGivesWay) {
    // A steady torque of 3 against a drive capped at 1 turns the segment away; capped at 10 it holds.
    for (float cap : {1.0f, 10.0f}) {
        DriveRig rig(1, {5000, 10, cap}, 7);
        for (int i = 0; i < 50; ++i) {
            rig.body->AddTorque(Vec3(0, 0, 3));
            rig.world.Step(0.01f);
        }
        const float turned = AngleDegrees(rig.segment->transform().rotation());
        SCOPED_TRACE("cap " + std::to_string(cap));
        if (cap < 3) EXPECT_GT(turned, 45);
        else EXPECT_LT(turned, 2);
    }
}

TEST(JointDrive, NonFiniteTargetIsRefusedWithOneError) {
    DriveRig rig(1, {5000, 10, INFINITY});
    rig.joint->SetTargetRotation(AngleAxis(30, Vec3(0, 0, 1)));
    LogCapture log;
    rig.joint->SetTargetRotation(MakeQuat(NAN, 0, 0, 1));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    for (int i = 0; i < 100; ++i) rig.world.Step(0.01f);
    EXPECT_NEAR(rig.ErrorTo(AngleAxis(-30, Vec3(0, 0, 1))), 0, 2);
}

TEST(StickFigure, TakesAHardImpulseWithoutComingApartAndComesToRest) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    testing::MakeGround(scene);
    testing::StickFigure figure = testing::BuildStickFigure(scene, Vec3(0));
    for (int i = 0; i < 100; ++i) world.Step(0.01f);
    EXPECT_LT(testing::LargestJointGap(figure), 0.01f);

    figure.bodies[0]->AddForce(Vec3(600, 0, 0), ForceMode::Impulse);
    float widest = 0;
    for (int i = 0; i < 800; ++i) {
        world.Step(0.01f);
        widest = std::max(widest, testing::LargestJointGap(figure));
        for (Rigidbody* b : figure.bodies) ASSERT_TRUE(IsFinite(b->position()) && IsFinite(b->velocity()));
    }
    float fastest = 0;
    for (Rigidbody* b : figure.bodies) fastest = std::max(fastest, glm::length(b->velocity()));
    std::printf("widest joint gap %.4f m, fastest segment at rest %.4f m/s\n", widest, fastest);
    // The hit (60 m/s on the hip) stretches the joints for a step or two; they must pull back.
    EXPECT_LT(widest, 0.25f);
    EXPECT_LT(testing::LargestJointGap(figure), 0.01f);
    EXPECT_LT(fastest, 0.05f);
}

// Many figures at once, each its own island (nothing joins them), some asleep and some awake:
// every island is solved with its own joints and none of another's.
TEST(StickFigure, ManyFiguresSideBySideEachKeepTheirJoints) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    testing::MakeGround(scene);
    std::vector<testing::StickFigure> figures;
    for (int i = 0; i < 12; ++i) figures.push_back(testing::BuildStickFigure(scene, Vec3(i * 2.0f - 12, 0, 0)));
    for (int i = 0; i < 200; ++i) world.Step(0.01f);
    figures[3].bodies[0]->AddForce(Vec3(0, 0, 300), ForceMode::Impulse); // one is knocked over
    for (int i = 0; i < 200; ++i) world.Step(0.01f);
    for (size_t f = 0; f < figures.size(); ++f) {
        EXPECT_LT(testing::LargestJointGap(figures[f]), 0.01f) << "figure " << f;
        const float x = f * 2.0f - 12;
        if (f != 3) {
            EXPECT_NEAR(figures[f].hip->transform().position().x, x, 0.3f) << "figure " << f;
        }
    }
}

// A drive asked for a half turn wants to turn far faster than the bodies' angular-speed cap
// allows. The figure it turns must still turn as one: a capped body whose turning the cap cut
// short while its neighbours moved on would pull its joints apart.
TEST(StickFigure, AHalfTurnAtTheAngularSpeedCapKeepsTheJointsTogether) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    testing::StickFigure figure = testing::BuildStickFigure(scene, Vec3(0));
    for (Rigidbody* b : figure.bodies) {
        b->SetUseGravity(false);
        b->SetMaxAngularVelocity(20);
    }
    auto* hold = figure.hip->AddComponent<ConfigurableJoint>(); // to the world, turning freely
    hold->SetAngularXDrive({5000, 10, INFINITY});
    hold->SetAngularYZDrive({5000, 10, INFINITY});
    world.Step(0.01f);
    hold->SetTargetRotation(AngleAxis(180, Vec3(0, 1, 0)) * AngleAxis(20, Vec3(1, 0, 0)));
    float widest = 0, fastest = 0;
    for (int i = 0; i < 50; ++i) {
        world.Step(0.01f);
        widest = std::max(widest, testing::LargestJointGap(figure));
        fastest = std::max(fastest, glm::length(figure.bodies[0]->angularVelocity()));
    }
    std::printf("widest joint gap %.4f m, fastest hip turn %.1f rad/s\n", widest, fastest);
    EXPECT_LT(widest, 0.1f); // half a metre and more when the drive asks for more than the cap
    EXPECT_LE(fastest, 20.001f);
    const Vec3 forward = figure.hip->transform().rotation() * Vec3(0, 0, 1);
    EXPECT_LT(forward.z, -0.9f) << "turned round within half a second";
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// Two segments on a limited hinge to a box that hangs from the world, built either from one
// settings value or field by field, then swung by the same torque.
std::uint64_t SwingHash(bool fromSettings) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    GameObject* upper = testing::MakeBox(scene, "Upper", Vec3(0, 2, 0), Vec3(0.2f), 2);
    GameObject* lower = testing::MakeBox(scene, "Lower", Vec3(0, 1.5f, 0), Vec3(0.1f, 0.5f, 0.1f), 1);
    const ConfigurableJointSettings hang{
        .yMotion = JointMotion::Free, .angularXDrive = {300, 5, INFINITY}, .angularYZDrive = {300, 5, INFINITY}};
    const ConfigurableJointSettings hinge{.connectedBody = upper->GetComponent<Rigidbody>(),
                                          .anchor = {0, 0.25f, 0},
                                          .axis = {0, 0, 1},
                                          .angularXMotion = JointMotion::Limited,
                                          .angularYMotion = JointMotion::Locked,
                                          .angularZMotion = JointMotion::Locked,
                                          .lowAngularXLimit = -30,
                                          .highAngularXLimit = 50,
                                          .angularXDrive = {200, 4, 40},
                                          .angularYZDrive = {200, 4, 40}};
    if (fromSettings) {
        hang.Create(*upper);
        hinge.Create(*lower);
    } else {
        auto* h = upper->AddComponent<ConfigurableJoint>();
        h->yMotion = JointMotion::Free;
        h->SetAngularXDrive({300, 5, INFINITY});
        h->SetAngularYZDrive({300, 5, INFINITY});
        auto* j = lower->AddComponent<ConfigurableJoint>();
        j->SetConnectedBody(upper->GetComponent<Rigidbody>());
        j->SetAnchor({0, 0.25f, 0});
        j->SetAxis({0, 0, 1});
        j->angularXMotion = JointMotion::Limited;
        j->angularYMotion = j->angularZMotion = JointMotion::Locked;
        j->lowAngularXLimit.limit = -30;
        j->highAngularXLimit.limit = 50;
        j->SetAngularXDrive({200, 4, 40});
        j->SetAngularYZDrive({200, 4, 40});
    }
    for (int i = 0; i < 120; ++i) {
        lower->GetComponent<Rigidbody>()->AddTorque(Vec3(0, 0, i < 60 ? 80.0f : -80.0f));
        world.Step(0.01f);
    }
    return world.StateHash();
}

TEST(JointSettings, AJointBuiltFromItsSettingsMovesExactlyAsOneSetFieldByField) {
    EXPECT_EQ(SwingHash(true), SwingHash(false));
}

TEST(JointSettings, MotionsLimitsAndDrivesChangedAfterCreationTakeEffectAtTheNextStep) {
    // A free, limp twist turned by a steady torque; then, with no Rebuild, limited to ±10° (the
    // torque goes on), then given a stiff drive back to the rest pose.
    DriveRig rig(1, {0, 0, INFINITY}, 7);
    auto twist = [&](int steps, float torque) {
        for (int i = 0; i < steps; ++i) {
            rig.body->AddTorque(Vec3(torque, 0, 0));
            rig.world.Step(0.01f);
        }
        return AngleDegrees(rig.segment->transform().rotation());
    };
    ASSERT_GT(twist(30, 3), 20);
    ConfigurableJointSettings settings;
    settings.angularXMotion = JointMotion::Limited;
    settings.lowAngularXLimit = -10;
    settings.highAngularXLimit = 10;
    settings.ApplyTo(*rig.joint);
    EXPECT_LT(twist(100, 3), 12);
    settings.angularXDrive = settings.angularYZDrive = {5000, 10, INFINITY};
    settings.ApplyTo(*rig.joint);
    EXPECT_LT(twist(100, 0), 2);
}

}  // namespace
}  // namespace engine
