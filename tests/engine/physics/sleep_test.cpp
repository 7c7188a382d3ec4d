// Sleeping bodies: they fall asleep at rest and wake on everything that should move them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/physics_scenes.h"

namespace engine {
namespace {

using testing::MakeBox;
using testing::MakeGround;

// Lets bodies settle in fixed 0.01 s steps until they report sleep, then applies a change and
// checks that they wake, move or stay asleep. The order matters: assert sleep first, apply the
// change, and only then judge, since a body that was still awake would prove nothing about waking.
// Tests with one setup share the fixture's scene and its world. Those that loop over cases build a
// local scene for each, so a destroyed ground or altered gravity can't leak into the next case.
struct Sleep : ::testing::Test {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.01f);
    }
    // Steps until `body` sleeps (at most 3 s); false if it never does.
    bool UntilAsleep(const Rigidbody& body) {
        for (int i = 0; i < 300; ++i) {
            world.Step(0.01f);
            // Returns right after the step in which sleep set in, so a pose read next is the
            // resting one.
            if (body.IsSleeping()) return true;
        }
        return false;
    }
};

TEST_F(Sleep, ABodyAtRestFallsAsleepAndReadsStill) {
    MakeGround(scene);
    GameObject* box = MakeBox(scene, "Box", Vec3(0, 0.5f, 0), Vec3(0.4f), 1);
    auto* body = box->GetComponent<Rigidbody>();
    // The box's underside starts 0.3 m above the ground. At 9.81 m/s² that fall takes about 0.25
    // s, so after 20 steps (0.2 s) it is still in the air.
    Steps(20);
    EXPECT_FALSE(body->IsSleeping()); // still falling
    ASSERT_TRUE(UntilAsleep(*body));
    // Exact comparison on purpose: a sleeping body must read zero, not the small leftover speed it
    // had when it fell asleep.
    EXPECT_EQ(body->velocity(), Vec3(0));
    EXPECT_EQ(body->angularVelocity(), Vec3(0));
    const Vec3 p = box->transform().position();
    Steps(100);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(box->transform().position(), p);
}

TEST_F(Sleep, NothingSleepsWithoutAThresholdOrADelay) {
    MakeGround(scene);
    auto* noThreshold = MakeBox(scene, "A", Vec3(0, 0.2f, 0), Vec3(0.4f), 1)->GetComponent<Rigidbody>();
    noThreshold->SetSleepVelocity(0);
    // The control: once this box sleeps, the other has had the same time to do so. Three metres
    // apart, the two never touch.
    auto* normal = MakeBox(scene, "B", Vec3(3, 0.2f, 0), Vec3(0.4f), 1)->GetComponent<Rigidbody>();
    ASSERT_TRUE(UntilAsleep(*normal));
    EXPECT_FALSE(noThreshold->IsSleeping());

    // The next check comes before any step, so setting the delay to zero must itself wake sleeping
    // bodies. The 300 steps after it span the longest time UntilAsleep would wait.
    world.SetSleepDelay(0);
    EXPECT_FALSE(normal->IsSleeping());
    Steps(300);
    EXPECT_FALSE(normal->IsSleeping());
}

// Each way of waking a box that sleeps on the ground; `moves` says whether the box must also move.
TEST_F(Sleep, ASleepingBodyWakesOnEveryChangeThatConcernsIt) {
    struct Case {
        const char* what;
        bool moves;
        std::function<void(Scene&, PhysicsWorld&, GameObject& box, GameObject& ground)> act;
    };
    auto body = [](GameObject& g) { return g.GetComponent<Rigidbody>(); };
    const Case cases[] = {
        {"force", true, [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) { body(b)->AddForce(Vec3(60, 0, 0)); }},
        {"impulse", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) {
             body(b)->AddForce(Vec3(2, 0, 0), ForceMode::Impulse);
         }},
        {"force at a point", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) {
             body(b)->AddForceAtPosition(Vec3(0, 0, 2), b.transform().position() + Vec3(0.2f, 0, 0),
                                         ForceMode::Impulse);
         }},
        {"torque", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) {
             body(b)->AddTorque(Vec3(0, 0.5f, 0), ForceMode::Impulse);
         }},
        {"velocity", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) { body(b)->SetVelocity(Vec3(1, 0, 0)); }},
        {"angular velocity", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) { body(b)->SetAngularVelocity(Vec3(0, 4, 0)); }},
        {"constant force", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) { body(b)->SetConstantForce(Vec3(30, 0, 0)); }},
        {"pose written by game code", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) {
             b.transform().SetPosition(b.transform().position() + Vec3(0, 0.5f, 0));
         }},
        {"MovePosition", true,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) {
             body(b)->MovePosition(b.transform().position() + Vec3(0, 0.5f, 0));
         }},
        {"gravity", true,
         [&](Scene&, PhysicsWorld& w, GameObject&, GameObject&) { w.SetGravity(Vec3(9.81f, -9.81f, 0)); }},
        {"ground switched off", true, [&](Scene&, PhysicsWorld&, GameObject&, GameObject& g) { g.SetActive(false); }},
        {"ground destroyed", true, [&](Scene& s, PhysicsWorld&, GameObject&, GameObject& g) { s.Destroy(&g); }},
        {"ground moved away", true,
         [&](Scene&, PhysicsWorld&, GameObject&, GameObject& g) {
             g.transform().SetPosition(g.transform().position() - Vec3(0, 0.5f, 0));
         }},
        {"ball dropped on it", true,
         [&](Scene& s, PhysicsWorld&, GameObject& b, GameObject&) {
             GameObject* ball = MakeBox(s, "Ball", b.transform().position() + Vec3(0.15f, 1.5f, 0), Vec3(0.3f), 20);
             ball->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, -3, 0));
         }},
        {"mass", false, [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) { body(b)->SetMass(3); }},
        {"own friction", false,
         [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) { b.GetComponent<Collider>()->SetFriction(0.1f); }},
        {"friction of the ground", false,
         [&](Scene&, PhysicsWorld&, GameObject&, GameObject& g) { g.GetComponent<Collider>()->SetFriction(0.1f); }},
        {"WakeUp", false, [&](Scene&, PhysicsWorld&, GameObject& b, GameObject&) { body(b)->WakeUp(); }},
    };
    for (const Case& c : cases) {
        Scene local;
        PhysicsWorld& w = PhysicsWorld::Of(local);
        GameObject* ground = MakeGround(local);
        GameObject* box = MakeBox(local, "Box", Vec3(0, 0.2f, 0), Vec3(0.4f), 1);
        auto* b = box->GetComponent<Rigidbody>();
        bool asleep = false;
        for (int i = 0; i < 300 && !asleep; ++i) {
            w.Step(0.01f);
            asleep = b->IsSleeping();
        }
        ASSERT_TRUE(asleep) << c.what;
        c.act(local, w, *box, *ground);
        local.Tick(0); // let destruction and (de)activation happen
        // Motion from here on (a teleported box must fall from where it was put).
        const Vec3 p = box->transform().position();
        const Quat q = box->transform().rotation();
        if (!c.moves) {
            w.Step(0.01f);
            EXPECT_FALSE(b->IsSleeping()) << c.what;
            continue;
        }
        for (int i = 0; i < 60; ++i) w.Step(0.01f);
        const bool moved = glm::length(box->transform().position() - p) > 0.01f ||
                           testing::AngleDegrees(glm::inverse(q) * box->transform().rotation()) > 2;
        EXPECT_TRUE(moved) << c.what;
    }
}

// The physics skips the transforms of sleeping bodies that nobody moved; moving an object above
// one (not a body itself) must still carry the body along and wake it.
TEST_F(Sleep, MovingAPlainParentOfASleepingBodyCarriesItAlong) {
    MakeGround(scene);
    GameObject* holder = scene.CreateGameObject("Holder");
    GameObject* box = MakeBox(scene, "Box", Vec3(0, 0.2f, 0), Vec3(0.4f), 1, &holder->transform());
    auto* body = box->GetComponent<Rigidbody>();
    ASSERT_TRUE(UntilAsleep(*body));
    const Vec3 rest = box->transform().position();
    Steps(10);
    EXPECT_EQ(box->transform().position(), rest) << "a sleeping body's transform stays exactly put";
    // The holder has no Rigidbody, so only the change in the box's inherited pose can tell the
    // physics that something happened.
    holder->transform().SetPosition(Vec3(2, 1, 0));
    world.Step(0.01f);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_NEAR(box->transform().position().x, rest.x + 2, 1e-3f);
    // The body's own position is checked beside the transform's, so that the two can't drift apart
    // after the carry.
    EXPECT_NEAR(body->position().x, rest.x + 2, 1e-3f);
    Steps(60);
    // Carried up 1 m, the box needs about 0.45 s to fall back. After 0.6 s it must be well below
    // the halfway mark.
    EXPECT_LT(box->transform().position().y, rest.y + 0.5f) << "it falls from where it was carried";
}

TEST_F(Sleep, WritesThatChangeNothingLeaveItAsleep) {
    MakeGround(scene);
    GameObject* box = MakeBox(scene, "Box", Vec3(0, 0.2f, 0), Vec3(0.4f), 1);
    auto* body = box->GetComponent<Rigidbody>();
    auto* joint = box->AddComponent<ConfigurableJoint>();
    // With all three linear axes free the joint doesn't hold the box, which can settle on the
    // ground. The joint is here for its setters.
    joint->xMotion = joint->yMotion = joint->zMotion = JointMotion::Free;
    joint->SetAngularXDrive({100, 5, INFINITY});
    ASSERT_TRUE(UntilAsleep(*body));
    // Each call repeats the value already in force or adds nothing. The steps afterwards also
    // expose a wake that would only show during stepping.
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
    body->SetConstantForce(Vec3(0));
    body->AddForce(Vec3(0));
    joint->SetTargetRotation(joint->targetRotation());
    joint->SetAngularXDrive({100, 5, INFINITY});
    Steps(5);
    EXPECT_TRUE(body->IsSleeping());
}

// A box held up by a world joint (no ground): it rests on its drives, swung out 40°.
struct Held {
    GameObject* box;
    Rigidbody* body;
    ConfigurableJoint* joint;
};
// With no connected body, the joint ties the box to the world by its anchor, the middle of the top
// face (half of 0.6). Gravity pulls against the 40° target, so the pose lasts only while the
// drives hold it.
Held MakeHeld(Scene& scene, const Vec3& at) {
    GameObject* box = MakeBox(scene, "Held", at, Vec3(0.2f, 0.6f, 0.2f), 1);
    auto* joint = box->AddComponent<ConfigurableJoint>();
    joint->SetAnchor(Vec3(0, 0.3f, 0));
    joint->SetAngularXDrive({200, 5, INFINITY});
    joint->SetAngularYZDrive({200, 5, INFINITY});
    joint->SetTargetRotation(Euler(40, 0, 0));
    return {box, box->GetComponent<Rigidbody>(), joint};
}

TEST_F(Sleep, AJointWakesItsBodiesWhenItsTargetOrDriveChangesOrItGoes) {
    struct Case {
        const char* what;
        std::function<void(Held&)> act;
    };
    const Case cases[] = {
        {"target", [](Held& h) { h.joint->SetTargetRotation(Euler(0, 0, 0)); }},
        {"drive",
         [](Held& h) {
             h.joint->SetAngularYZDrive({0, 0, INFINITY});
             h.joint->SetAngularXDrive({0, 0, INFINITY});
         }},
        {"limits",
         [](Held& h) {
             h.joint->angularXMotion = JointMotion::Limited;
             h.joint->lowAngularXLimit.limit = -10;
             h.joint->highAngularXLimit.limit = 10;
         }},
        {"switched off", [](Held& h) { h.joint->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        Scene local;
        PhysicsWorld& w = PhysicsWorld::Of(local);
        Held h = MakeHeld(local, Vec3(0, 2, 0));
        bool asleep = false;
        for (int i = 0; i < 400 && !asleep; ++i) {
            w.Step(0.01f);
            asleep = h.body->IsSleeping();
        }
        ASSERT_TRUE(asleep) << c.what;
        const Vec3 p = h.box->transform().position();
        const Quat q = h.box->transform().rotation();
        c.act(h);
        for (int i = 0; i < 30; ++i) w.Step(0.01f);
        const bool moved = glm::length(h.box->transform().position() - p) > 0.01f ||
                           testing::AngleDegrees(glm::inverse(q) * h.box->transform().rotation()) > 5;
        EXPECT_TRUE(moved) << c.what;
    }
}

TEST_F(Sleep, WakingOneBodyWakesWhatIsJointedToIt) {
    MakeGround(scene);
    testing::StickFigure figure = testing::BuildStickFigure(scene, Vec3(0));
    // The hip has no parent and so a null entry in `joints`. Zeroing the drives leaves the other
    // joints limp.
    for (ConfigurableJoint* j : figure.joints)
        if (j) {
            j->SetAngularXDrive({0, 0, INFINITY});
            j->SetAngularYZDrive({0, 0, INFINITY});
        }
    bool allAsleep = false;
    for (int i = 0; i < 800 && !allAsleep; ++i) {
        world.Step(0.01f);
        // Recomputed in each step: all the bodies must be asleep at the same time, not merely each
        // at some moment.
        allAsleep = true;
        for (Rigidbody* b : figure.bodies) allAsleep = allAsleep && b->IsSleeping();
    }
    ASSERT_TRUE(allAsleep) << "a limp figure comes to rest";
    figure.bodies[11]->AddForce(Vec3(0, 0, 3), ForceMode::Impulse); // the left foot
    // No step lies between the push and this check, so the wake must spread at once from the foot
    // through the whole chain of joints.
    for (Rigidbody* b : figure.bodies) EXPECT_FALSE(b->IsSleeping()) << b->name();
}

TEST_F(Sleep, ASleepingStackFallsWhenABodyUnderItGoes) {
    for (bool destroy : {false, true}) {
        Scene local;
        PhysicsWorld& w = PhysicsWorld::Of(local);
        MakeGround(local);
        // The plinth's top is at 0.5, so the boxes centred at 0.7 and 1.1 start exactly in
        // contact, each 0.4 high.
        MakeBox(local, "Base", Vec3(0, 0.25f, 0), Vec3(2, 0.5f, 2), 0); // a plinth
        GameObject* bottom = MakeBox(local, "Bottom", Vec3(0, 0.7f, 0), Vec3(0.4f), 1);
        GameObject* top = MakeBox(local, "Top", Vec3(0, 1.1f, 0), Vec3(0.4f), 1);
        auto* topBody = top->GetComponent<Rigidbody>();
        bool asleep = false;
        for (int i = 0; i < 300 && !asleep; ++i) {
            w.Step(0.01f);
            asleep = topBody->IsSleeping() && bottom->GetComponent<Rigidbody>()->IsSleeping();
        }
        ASSERT_TRUE(asleep);
        if (destroy) local.Destroy(bottom);
        else bottom->GetComponent<Rigidbody>()->SetEnabled(false); // the box stays, as a static collider
        local.Tick(0);
        const float y = top->transform().position().y;
        for (int i = 0; i < 40; ++i) w.Step(0.01f);
        // With the lower box gone, the upper one drops 0.4 m onto the plinth in about 0.29 s, so
        // 0.4 s is enough to pass the 0.3 m mark.
        if (destroy) EXPECT_LT(top->transform().position().y, y - 0.3f);
        else EXPECT_FALSE(topBody->IsSleeping()); // it was woken, and now rests on the static box
    }
}

TEST_F(Sleep, AMovingKinematicBodyPushesASleepingOne) {
    MakeGround(scene);
    GameObject* box = MakeBox(scene, "Box", Vec3(0, 0.2f, 0), Vec3(0.4f), 1);
    // Mass 1 is needed to get a Rigidbody at all, since MakeBox adds none for 0. The pusher's
    // front face starts at −0.85, leaving 0.65 m to the box.
    GameObject* pusher = MakeBox(scene, "Pusher", Vec3(-1, 0.25f, 0), Vec3(0.3f, 0.5f, 1), 1);
    pusher->GetComponent<Rigidbody>()->SetIsKinematic(true);
    auto* body = box->GetComponent<Rigidbody>();
    ASSERT_TRUE(UntilAsleep(*body));
    Steps(100); // the resting pusher sleeps too and keeps nothing awake
    EXPECT_TRUE(body->IsSleeping());
    // The pusher travels 1 m in 1 cm steps and meets the box after about 65 of them. Its front
    // face ends at 0.15, which puts the box's centre near 0.35, past the 0.2 required.
    for (int i = 0; i < 100; ++i) {
        pusher->transform().SetPosition(pusher->transform().position() + Vec3(0.01f, 0, 0));
        world.Step(0.01f);
    }
    EXPECT_GT(box->transform().position().x, 0.2f);
}

} // namespace
} // namespace engine
