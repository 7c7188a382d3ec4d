// Collider materials: friction, bounciness and rolling friction, each the average of the two
// colliders that touch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "support/physics_scenes.h"

namespace engine {
namespace {

using testing::MakeBox;
using testing::MakeGround;

struct Material : ::testing::Test {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.01f + 0.5f); ++i) world.Step(0.01f);
    }
};

// A slope turned about z by `degrees` (falling towards −x) and the point on its top face above
// the origin, with the face's normal.
struct Slope {
    GameObject* object;
    Vec3 top, normal, downhill;
};
Slope MakeSlope(Scene& scene, float degrees) {
    GameObject* slope = MakeBox(scene, "Slope", Vec3(0), Vec3(20, 1, 4), 0);
    slope->transform().SetRotation(Euler(0, 0, degrees));
    const Quat q = slope->transform().rotation();
    const Vec3 normal = q * Vec3(0, 1, 0);
    return {slope, normal * 0.5f, normal, -(q * Vec3(1, 0, 0))};
}

TEST_F(Material, ABoxOnASlopeSlidesOrSticksByTheAverageFriction) {
    struct Case {
        float slope, box, degrees;
        bool slides;
    };
    // tan 15° = 0.27, tan 20° = 0.36, tan 25° = 0.47, tan 30° = 0.58, tan 40° = 0.84. Every case
    // lies at least 0.1 away from the threshold; the first four would go the other way if the two
    // frictions were multiplied.
    const Case cases[] = {
        {0.6f, 0.6f, 25, false}, // 0.6 (a product gives 0.36: it would slide)
        {1.0f, 0.2f, 25, false}, // 0.6 (product 0.2)
        {0.0f, 1.0f, 20, false}, // 0.5 (product 0)
        {0.9f, 0.9f, 40, false}, // 0.9 (product 0.81, just below tan 40°)
        {0.4f, 0.4f, 30, true},  // 0.4
        {0.9f, 0.1f, 30, true},  // 0.5
        {0.2f, 0.2f, 15, true},  // 0.2
        {0.0f, 0.0f, 15, true},  // ice on ice
    };
    for (const Case& c : cases) {
        Scene local;
        PhysicsWorld& w = PhysicsWorld::Of(local);
        Slope slope = MakeSlope(local, c.degrees);
        slope.object->GetComponent<Collider>()->SetFriction(c.slope);
        GameObject* box = MakeBox(local, "Box", slope.top + slope.normal * 0.201f, Vec3(0.4f), 1);
        box->transform().SetRotation(slope.object->transform().rotation());
        box->GetComponent<Collider>()->SetFriction(c.box);
        const Vec3 start = box->transform().position();
        for (int i = 0; i < 100; ++i) w.Step(0.01f);
        const float moved = glm::dot(box->transform().position() - start, slope.downhill);
        const std::string what =
            std::to_string(c.slope) + " / " + std::to_string(c.box) + " at " + std::to_string(c.degrees);
        if (c.slides) {
            // a = g (sin θ − μ cos θ) is at least 0.9 m/s² here: 0.45 m in the second.
            EXPECT_GT(moved, 0.3f) << what;
        } else {
            EXPECT_LT(std::fabs(moved), 0.02f) << what;
        }
    }
}

TEST_F(Material, EachColliderOfABodyKeepsItsOwnFriction) {
    // One body, two boxes: the lower one (on the slope) grips, the upper one is ice. The body
    // sticks by the lower box's friction, not by one value for the whole body.
    Slope slope = MakeSlope(scene, 25);
    GameObject* body = scene.CreateGameObject("Body");
    body->transform().SetPosition(slope.top + slope.normal * 0.201f);
    body->transform().SetRotation(slope.object->transform().rotation());
    body->AddComponent<Rigidbody>();
    GameObject* sole = MakeBox(scene, "Sole", body->transform().position(), Vec3(0.4f), 0, &body->transform());
    sole->GetComponent<Collider>()->SetFriction(1.0f);
    GameObject* top =
        MakeBox(scene, "Top", body->transform().position() + slope.normal * 0.4f, Vec3(0.4f), 0, &body->transform());
    top->GetComponent<Collider>()->SetFriction(0);
    const Vec3 start = body->transform().position();
    Run(1);
    EXPECT_LT(glm::length(body->transform().position() - start), 0.02f);

    // Turn the body over: now the icy box lies on the slope, and the body slides.
    Scene other;
    PhysicsWorld& w = PhysicsWorld::Of(other);
    Slope slope2 = MakeSlope(other, 25);
    GameObject* body2 = other.CreateGameObject("Body");
    body2->transform().SetPosition(slope2.top + slope2.normal * 0.601f);
    body2->transform().SetRotation(slope2.object->transform().rotation());
    body2->AddComponent<Rigidbody>();
    MakeBox(other, "Sole", body2->transform().position(), Vec3(0.4f), 0, &body2->transform())
        ->GetComponent<Collider>()
        ->SetFriction(1.0f);
    MakeBox(other, "Ice", body2->transform().position() - slope2.normal * 0.4f, Vec3(0.4f), 0, &body2->transform())
        ->GetComponent<Collider>()
        ->SetFriction(0);
    const Vec3 start2 = body2->transform().position();
    for (int i = 0; i < 100; ++i) w.Step(0.01f);
    EXPECT_GT(glm::dot(body2->transform().position() - start2, slope2.downhill), 0.3f);
}

TEST_F(Material, BouncinessIsTheAverageAndZeroDoesNotBounce) {
    struct Case {
        float ball, ground;
        float lowest, highest; // rebound height as a share of the drop
    };
    // The rebound keeps (bounciness)² of the drop height, roughly.
    const Case cases[] = {
        {0, 0, 0, 0.01f},
        {1, 0, 0.1f, 0.45f},      // 0.5: about a quarter
        {0.8f, 0.8f, 0.4f, 0.9f}, // 0.8: about two thirds
    };
    for (const Case& c : cases) {
        Scene local;
        PhysicsWorld& w = PhysicsWorld::Of(local);
        MakeGround(local)->GetComponent<Collider>()->SetBounciness(c.ground);
        GameObject* ball = local.CreateGameObject("Ball");
        ball->transform().SetPosition(Vec3(0, 1.2f, 0));
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->SetRadius(0.2f);
        sphere->SetBounciness(c.ball);
        ball->AddComponent<Rigidbody>();
        // From the first step on which the ball no longer falls (it bounced or it lies).
        auto* body = ball->GetComponent<Rigidbody>();
        bool landed = false;
        float rebound = 0;
        for (int i = 0; i < 150; ++i) {
            w.Step(0.01f);
            if (!landed && i > 10 && body->velocity().y >= 0) landed = true;
            if (landed) rebound = std::max(rebound, ball->transform().position().y - 0.2f);
        }
        ASSERT_TRUE(landed);
        EXPECT_GE(rebound / 1.0f, c.lowest) << c.ball << " on " << c.ground;
        EXPECT_LE(rebound / 1.0f, c.highest) << c.ball << " on " << c.ground;
    }
}

TEST_F(Material, RollingFrictionStopsARollingBall) {
    auto rolled = [](float rolling) {
        Scene local;
        PhysicsWorld& w = PhysicsWorld::Of(local);
        MakeGround(local)->GetComponent<Collider>()->SetRollingFriction(rolling);
        GameObject* ball = local.CreateGameObject("Ball");
        ball->transform().SetPosition(Vec3(0, 0.2f, 0));
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->SetRadius(0.2f);
        sphere->SetRollingFriction(rolling);
        auto* body = ball->AddComponent<Rigidbody>();
        body->SetVelocity(Vec3(1, 0, 0));
        body->SetAngularVelocity(Vec3(0, 0, -5)); // rolling already
        for (int i = 0; i < 150; ++i) w.Step(0.01f);
        return ball->transform().position().x;
    };
    const float free = rolled(0), braked = rolled(0.05f);
    EXPECT_GT(free, 1.3f); // hardly slowed: 1.5 without any loss
    EXPECT_LT(braked, 0.5f * free);
}

TEST_F(Material, RefusesNegativeOrNonFiniteValues) {
    GameObject* box = MakeBox(scene, "Box", Vec3(0), Vec3(1), 1);
    auto* c = box->GetComponent<Collider>();
    LogCapture log;
    c->SetFriction(-1);
    c->SetFriction(NAN);
    c->SetRollingFriction(-0.1f);
    c->SetBounciness(NAN);
    EXPECT_EQ(c->friction(), 0.6f);
    EXPECT_EQ(c->rollingFriction(), 0.0f);
    EXPECT_EQ(c->bounciness(), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Collider 'Box'"), 4);
    c->SetBounciness(3);
    EXPECT_EQ(c->bounciness(), 1.0f);
}

} // namespace
} // namespace engine
