// Triggers, collisions, ignoring, queries and continuous collision detection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "support/physics_scenes.h"

namespace engine {
namespace {

using testing::MakeBox;
using testing::MakeGround;

// Builds small scenes, steps them in hundredths of a second and checks which callbacks, query hits
// and resting places come out. A Recorder is attached to an object before the run; it counts the
// callbacks and keeps a copy of each Collision on entry, so that the test can examine them once
// the run is over. Queries are asked of the world directly, most often with no step at all. The
// overlap table and the pellet test make a fresh scene for each case, so that no case meets the
// objects of another.
struct Recorder : Component {
    int triggerEnters = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
    std::vector<Collision> entered;
    void OnTriggerEnter(Collider&) override { ++triggerEnters; }
    void OnTriggerExit(Collider&) override { ++triggerExits; }
    void OnCollisionEnter(const Collision& c) override {
        ++collisionEnters;
        entered.push_back(c);
    }
    void OnCollisionExit(const Collision&) override { ++collisionExits; }
};

// The world belongs to the scene, so the scene is declared first and outlives the reference.
struct World : ::testing::Test {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole step. A quotient such as 0.3 / 0.01 may come out
        // just under 30 in floating point, and plain truncation would then run 29 steps.
        for (int i = 0; i < static_cast<int>(seconds / 0.01f + 0.5f); ++i) world.Step(0.01f);
    }
};

TEST_F(World, BodyFallingThroughTriggerReportsOneEnterAndOneExitOnBothSides) {
    GameObject* zone = MakeBox(scene, "Zone", Vec3(0, 5, 0), Vec3(2, 0.5f, 2), 0);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* ball = scene.CreateGameObject("Ball");
    ball->transform().SetPosition(Vec3(0, 8, 0));
    ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
    ball->AddComponent<Rigidbody>();
    auto* ballLog = ball->AddComponent<Recorder>();
    // Two seconds of free fall cover about 19.6, far past the zone. The ball overlaps it from y
    // 5.45 to 4.55, about a dozen steps, which have to yield one enter and one exit.
    Run(2);
    EXPECT_LT(ball->transform().position().y, 0);
    for (Recorder* r : {zoneLog, ballLog}) {
        EXPECT_EQ(r->triggerEnters, 1);
        EXPECT_EQ(r->triggerExits, 1);
        // A trigger reports through the trigger callbacks alone, so neither side may count a
        // collision.
        EXPECT_EQ(r->collisionEnters, 0);
    }
}

TEST_F(World, CapsuleLandingReportsItsRelativeSpeed) {
    GameObject* ground = MakeGround(scene);
    auto* groundLog = ground->AddComponent<Recorder>();
    GameObject* foot = scene.CreateGameObject("Foot");
    // The height of 0.6 includes the round ends, so the foot's lowest point is at 0.35 - 0.3 =
    // 0.05 and reaches the ground after about 0.045 s.
    foot->transform().SetPosition(Vec3(0, 0.35f, 0));
    auto* capsule = foot->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.1f);
    capsule->SetHeight(0.6f);
    auto* body = foot->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity(Vec3(0, -1.1f, 0));
    auto* footLog = foot->AddComponent<Recorder>();
    Run(0.5f);
    // These two stop the test on failure, because entered[0] is read below on both sides.
    ASSERT_EQ(footLog->collisionEnters, 1);
    ASSERT_EQ(groundLog->collisionEnters, 1);
    const Collision& c = footLog->entered[0];
    EXPECT_EQ(c.gameObject, ground);
    // The reported speed is the one of approach, before the contact stops the foot; a value taken
    // after the landing would be near zero. The tolerance is 5 percent of 1.1.
    EXPECT_NEAR(glm::length(c.relativeVelocity), 1.1f, 0.055f);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_GT(c.contacts[0].normal.y, 0.9f); // from the ground towards the foot
    EXPECT_NEAR(c.contacts[0].point.y, 0, 0.02f);
    EXPECT_EQ(groundLog->entered[0].gameObject, foot);
}

TEST_F(World, IgnoredPairPassesThroughOthersStillCollide) {
    GameObject* floor = MakeBox(scene, "Floor", Vec3(0, 0, 0), Vec3(4, 0.2f, 4), 0);
    GameObject* ghost = MakeBox(scene, "Ghost", Vec3(-1, 1, 0), Vec3(0.3f), 1);
    GameObject* solid = MakeBox(scene, "Solid", Vec3(1, 1, 0), Vec3(0.3f), 1);
    world.IgnoreCollision(*ghost->GetComponent<Collider>(), *floor->GetComponent<Collider>());
    // The arguments are swapped compared with the call above, since an ignored pair has no order.
    EXPECT_TRUE(world.IsCollisionIgnored(*floor->GetComponent<Collider>(), *ghost->GetComponent<Collider>()));
    auto* ghostLog = ghost->AddComponent<Recorder>();
    Run(1);
    EXPECT_LT(ghost->transform().position().y, -1);
    // The floor's top is at 0.1 and the box is 0.3 high, so its centre rests at 0.1 + 0.15 = 0.25.
    // The ghost, starting at the same height, has fallen about 4.9 by then.
    EXPECT_NEAR(solid->transform().position().y, 0.25f, 0.02f);
    EXPECT_EQ(ghostLog->collisionEnters, 0);
}

// Two overlapping boxes on a joint that leaves them free to move apart: no contact while the joint
// lasts, and a push apart within a step once it is switched off, though neither has moved since.
TEST_F(World, AJointKeepsItsBodiesApartOnlyWhileItLasts) {
    GameObject* lower = MakeBox(scene, "Lower", Vec3(0, 1, 0), Vec3(0.4f), 1);
    GameObject* upper = MakeBox(scene, "Upper", Vec3(0, 1.3f, 0), Vec3(0.4f), 1);
    // Without gravity, any change in the distance between the two has to come from a contact or
    // from the joint.
    for (GameObject* go : {lower, upper}) go->GetComponent<Rigidbody>()->SetUseGravity(false);
    auto* joint = upper->AddComponent<ConfigurableJoint>();
    // With the linear axes free the joint does not pull, which leaves the missing contact as its
    // one effect on the distance. The boxes are 0.4 high with centres 0.3 apart, so they overlap
    // by 0.1.
    joint->xMotion = joint->yMotion = joint->zMotion = JointMotion::Free;
    joint->SetConnectedBody(lower->GetComponent<Rigidbody>());
    auto* log = upper->AddComponent<Recorder>();
    Run(0.3f);
    EXPECT_EQ(log->collisionEnters, 0);
    EXPECT_NEAR(upper->transform().position().y - lower->transform().position().y, 0.3f, 1e-4f);

    // The pair was left out while the joint was on, so switching it off has to make the world
    // consider the pair again without waiting for either box to move.
    joint->SetEnabled(false);
    world.Step(0.01f);
    EXPECT_EQ(log->collisionEnters, 1);
    Run(0.5f);
    // The boxes are clear of each other at 0.4; the bound of 0.39 allows the solver to leave a
    // slight overlap.
    EXPECT_GT(upper->transform().position().y - lower->transform().position().y, 0.39f);
}

TEST_F(World, IgnoredLayersPassThrough) {
    MakeBox(scene, "Floor", Vec3(0), Vec3(4, 0.2f, 4), 0);
    GameObject* box = MakeBox(scene, "Box", Vec3(0, 1, 0), Vec3(0.3f), 1);
    box->SetLayer(3);
    world.IgnoreLayerCollision(0, 3);
    // A capsule (a bare shape, filtered where the broadphase finds it) that takes the ignored
    // layer while it falls.
    GameObject* capsule = scene.CreateGameObject("Capsule");
    capsule->transform().SetPosition(Vec3(1, 2, 0));
    capsule->AddComponent<CapsuleCollider>();
    capsule->AddComponent<Rigidbody>();
    Run(0.1f);
    // After 0.1 s the capsule has dropped about 0.05 from y 2 and is still well above the floor.
    // The layer therefore has to be read when a pair is found, and not remembered from when the
    // capsule was made.
    capsule->SetLayer(3);
    Run(1);
    EXPECT_LT(box->transform().position().y, -1);
    EXPECT_LT(capsule->transform().position().y, -1);
}

TEST_F(World, OverlapSphereFindsExactlyTheCollidersReachingIn) {
    auto* nearBox = MakeBox(scene, "Near", Vec3(1.4f, 0, 0), Vec3(1), 0)->GetComponent<Collider>(); // face at 0.9
    MakeBox(scene, "Far", Vec3(1.6f, 0, 0), Vec3(1), 0);                                            // face at 1.1
    GameObject* sphereGo = scene.CreateGameObject("Ball");
    sphereGo->transform().SetPosition(Vec3(0, 0.95f, 0));
    auto* ball = sphereGo->AddComponent<SphereCollider>();
    ball->SetRadius(0.1f);
    GameObject* trig = MakeBox(scene, "Trigger", Vec3(0, -0.9f, 0), Vec3(0.2f), 0);
    trig->GetComponent<BoxCollider>()->SetIsTrigger(true);
    trig->SetLayer(4);

    // The query promises no order of hits, so both lists are sorted by address before they are
    // compared.
    auto sorted = [](std::vector<Collider*> v) { std::sort(v.begin(), v.end()); return v; };
    // Distances from the origin: the box face is at 0.9, the ball's surface at 0.95 - 0.1 = 0.85
    // and the trigger's face at 0.9 - 0.1 = 0.8. All three are inside the radius of 1.
    std::vector<Collider*> want = {nearBox, ball, trig->GetComponent<Collider>()};
    EXPECT_EQ(sorted(world.OverlapSphere(Vec3(0), 1.0f)), sorted(want));
    EXPECT_EQ(world.OverlapSphere(Vec3(0), 1.0f, 1u << 4).size(), 1u);
    EXPECT_EQ(sorted(world.OverlapSphere(Vec3(0), 1.0f, kAllLayers, false)), sorted({nearBox, ball}));
    sphereGo->SetActive(false);
    // The ball is inactive and the trigger is on layer 4, so the near box is the one hit left.
    EXPECT_EQ(world.OverlapSphere(Vec3(0), 1.0f, 1u << 0).size(), 1u);
}

// Each kind of shape, on a body or on its own, turned or offset, just inside and just outside
// the sphere's reach (a unit sphere at the origin).
TEST_F(World, OverlapSphereMeasuresEveryShapeWhereItIs) {
    struct Case {
        const char* what;
        std::function<Collider*(Scene&, float gap)> make; // the shape's nearest surface `gap` beyond 1
    };
    // Places a capsule of radius 0.1 and height 1 before giving it a collider, and adds a body on
    // request. Its end is 0.5 from the centre and its side 0.1, hence the 1.5 and 1.1 in the rows
    // below.
    auto capsule = [](Scene& s, const Vec3& at, const Quat& turn, bool body) {
        GameObject* go = s.CreateGameObject("Capsule");
        go->transform().SetPositionAndRotation(at, turn);
        auto* c = go->AddComponent<CapsuleCollider>();
        c->SetRadius(0.1f);
        c->SetHeight(1.0f);
        if (body) go->AddComponent<Rigidbody>()->SetUseGravity(false);
        return c;
    };
    const Case cases[] = {
        {"capsule body, end on",
         [&](Scene& s, float gap) { return capsule(s, Vec3(0, 1.5f + gap, 0), Identity(), true); }},
        {"capsule body, side on",
         [&](Scene& s, float gap) { return capsule(s, Vec3(1.1f + gap, 0, 0), Identity(), true); }},
        {"static capsule lying along z",
         [&](Scene& s, float gap) { return capsule(s, Vec3(1.1f + gap, 0, 0), Euler(90, 0, 0), false); }},
        {"box turned 45 degrees, corner first",
         [&](Scene& s, float gap) {
             // The corner of a unit box is sqrt(0.5), about 0.707, from its vertical axis. A
             // centre that much beyond 1 + gap puts the corner at 1 + gap once the box is turned.
             GameObject* b = MakeBox(s, "Turned", Vec3(1 + gap + std::sqrt(0.5f), 0, 0), Vec3(1), 0);
             b->transform().SetRotation(Euler(0, 45, 0));
             return b->GetComponent<Collider>();
         }},
        {"offset child of a two-collider body",
         [&](Scene& s, float gap) {
             GameObject* root = MakeBox(s, "Root", Vec3(5, 0, 0), Vec3(0.2f), 1);
             root->GetComponent<Rigidbody>()->SetUseGravity(false);
             GameObject* arm = s.CreateGameObject("Arm", &root->transform());
             auto* ball = arm->AddComponent<SphereCollider>();
             ball->SetRadius(0.2f);
             // The root is at x 5, so the ball's centre lies at 5 - 3.8 + gap = 1.2 + gap, and its
             // radius of 0.2 brings the near side to 1 + gap. The root's own box stays far out of
             // reach.
             ball->SetCenter(Vec3(-3.8f + gap, 0, 0)); // surface at 1 + gap
             return static_cast<Collider*>(ball);
         }},
        {"triangle mesh",
         [&](Scene& s, float gap) {
             GameObject* go = s.CreateGameObject("Floor");
             go->transform().SetPosition(Vec3(0, -1 - gap, 0));
             MeshData m;
             m.vertices = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(0, 0, 5)};
             // In this order the triangle faces up, towards the sphere above it.
             m.triangles = {0, 2, 1};
             auto* mesh = go->AddComponent<MeshCollider>();
             mesh->SetMesh(m);
             return static_cast<Collider*>(mesh);
         }},
    };
    for (const Case& c : cases)
        for (float gap : {-0.02f, 0.02f}) {
            Scene local;
            PhysicsWorld& w = PhysicsWorld::Of(local);
            Collider* target = c.make(local, gap);
            // No step has run since the shape was made, and one was even turned after creation, so
            // the query has to measure objects as they stand now.
            const auto hits = w.OverlapSphere(Vec3(0), 1.0f);
            // Looks for the target itself, not for a number of hits, because a case may create
            // more than one collider.
            const bool found = std::find(hits.begin(), hits.end(), target) != hits.end();
            EXPECT_EQ(found, gap < 0) << c.what << ", gap " << gap;
        }
}

TEST_F(World, RaycastHitsTheFirstCollider) {
    auto* first = MakeBox(scene, "First", Vec3(5, 0, 0), Vec3(1), 0)->GetComponent<Collider>();
    MakeBox(scene, "Second", Vec3(8, 0, 0), Vec3(1), 0);
    GameObject* trig = MakeBox(scene, "Trigger", Vec3(2, 0, 0), Vec3(1), 0);
    trig->GetComponent<BoxCollider>()->SetIsTrigger(true);
    RaycastHit hit;
    // Triggers are passed over by default, so the box at x 2 does not count. The first solid face
    // is at 5 - 0.5 = 4.5, and its normal points back along the ray.
    ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit));
    EXPECT_EQ(hit.collider, first);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    // A reach of 4 ends short of the face at 4.5, so nothing is hit.
    EXPECT_FALSE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 4, hit));
    ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit, kAllLayers, true));
    EXPECT_EQ(hit.collider, trig->GetComponent<Collider>());
}

TEST_F(World, ClosestPointOnShapes) {
    auto* box = MakeBox(scene, "Box", Vec3(0), Vec3(2), 0)->GetComponent<Collider>();
    // Outside the box each coordinate is clamped to its half size of 1: x goes from 5 to 1, while
    // y is already within and stays 0.5.
    EXPECT_NEAR(glm::length(box->ClosestPoint(Vec3(5, 0.5f, 0)) - Vec3(1, 0.5f, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(box->ClosestPoint(Vec3(0.5f, 0, 0)) - Vec3(0.5f, 0, 0)), 0, 1e-5f); // inside
    GameObject* capGo = scene.CreateGameObject("Capsule");
    capGo->transform().SetPosition(Vec3(10, 0, 0));
    auto* cap = capGo->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    cap->SetHeight(3);
    // Half the height of 3 includes the round end, so the top is at 1.5. In the next check y 0.2
    // lies along the straight part, so the nearest point is straight in at the radius, x 10.5.
    EXPECT_NEAR(glm::length(cap->ClosestPoint(Vec3(10, 5, 0)) - Vec3(10, 1.5f, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(cap->ClosestPoint(Vec3(12, 0.2f, 0)) - Vec3(10.5f, 0.2f, 0)), 0, 1e-5f);
}

TEST_F(World, ContinuousDetectionStopsAFastPelletAtALimb) {
    for (auto mode : {CollisionDetectionMode::Discrete, CollisionDetectionMode::Continuous}) {
        Scene s;
        PhysicsWorld& w = PhysicsWorld::Of(s);
        GameObject* limb = MakeBox(s, "Limb", Vec3(2, 0, 0), Vec3(0.1f, 0.4f, 0.1f), 2);
        limb->GetComponent<Rigidbody>()->SetUseGravity(false);
        GameObject* pellet = s.CreateGameObject("Pellet");
        pellet->AddComponent<SphereCollider>()->SetRadius(0.02f);
        auto* body = pellet->AddComponent<Rigidbody>();
        body->SetMass(0.05f);
        body->SetUseGravity(false);
        body->SetCollisionDetectionMode(mode);
        // At 150 the pellet moves 1.5 per step, from 0 to 1.5 to 3, while the limb spans just 1.95
        // to 2.05. Discrete detection finds no overlap at either end of the move and lets it
        // through; continuous detection has to catch it on the way.
        body->SetVelocity(Vec3(150, 0, 0));
        for (int i = 0; i < 10; ++i) w.Step(0.01f);
        // Compared with the limb's present position, not with 2, because a hit pushes the limb
        // along.
        const bool passed = pellet->transform().position().x > limb->transform().position().x;
        EXPECT_EQ(passed, mode == CollisionDetectionMode::Discrete);
        if (mode == CollisionDetectionMode::Continuous) {
            // Stopping the pellet is not enough: its momentum, 0.05 * 150 = 7.5, has to reach the
            // limb of mass 2 and set it moving.
            EXPECT_GT(limb->GetComponent<Rigidbody>()->velocity().x, 0.1f);
        }
    }
}

} // namespace
} // namespace engine
