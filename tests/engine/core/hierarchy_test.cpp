/*
 * Checks how nested transforms combine their local poses into world poses. The tests build small
 * chains of game objects, change a position, rotation, scale or parent somewhere in the chain, and
 * then read the world pose further down. They also cover the choice SetParent offers between
 * keeping the world pose and keeping the local one, and how being active passes down from a
 * parent.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"

using namespace engine;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
} // namespace

TEST(Hierarchy, WorldPoseComposesThroughParents) {
    Scene scene;
    GameObject* parent = scene.CreateGameObject("P");
    parent->transform().SetPosition({1, 0, 0});
    parent->transform().SetRotation(Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = scene.CreateGameObject("C", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    ExpectVec(child->transform().position(), {3, 0, 0}); // +z turned to +x, scaled by 2
    ExpectVec(child->transform().forward(), {1, 0, 0});
    ExpectVec(child->transform().InverseTransformPoint({3, 0, 0}), {0, 0, 0});
    ExpectVec(parent->transform().InverseTransformPoint({3, 0, 0}), {0, 0, 1});

    // SetPosition takes a world position, so it has to be undone through the parent's offset, turn
    // and scale before it is stored. Here the local position becomes (0, 2.5, 0).
    child->transform().SetPosition({1, 5, 0});
    ExpectVec(child->transform().position(), {1, 5, 0});
}

// A transform remembers its world pose between reads; every change above it must show at once.
TEST(Hierarchy, AWorldPoseReadBeforeFollowsEveryChangeAboveIt) {
    Scene scene;
    GameObject* top = scene.CreateGameObject("Top");
    GameObject* mid = scene.CreateGameObject("Mid", &top->transform());
    GameObject* leaf = scene.CreateGameObject("Leaf", &mid->transform());
    leaf->transform().SetLocalPosition({1, 0, 0});
    Transform& t = leaf->transform();
    ExpectVec(t.position(), {1, 0, 0});
    top->transform().SetLocalPosition({0, 5, 0});
    ExpectVec(t.position(), {1, 5, 0});
    // The turn about y carries the leaf's local +x to -z, so its offset (1,0,0) becomes (0,0,-1)
    // on top of the height of 5.
    mid->transform().SetLocalRotation(Euler(0, 90, 0));
    ExpectVec(t.position(), {0, 5, -1});
    ExpectVec(t.forward(), {1, 0, 0});
    top->transform().SetLocalScale({2, 2, 2});
    ExpectVec(t.position(), {0, 5, -2});
    GameObject* other = scene.CreateGameObject("Other");
    other->transform().SetPosition({10, 0, 0});
    // With false, mid keeps its local turn but loses the doubling from top, so the leaf is again
    // one unit away: (10,0,-1).
    mid->transform().SetParent(&other->transform(), false);
    ExpectVec(t.position(), {10, 0, -1});
    // A second quarter turn takes the offset from -z to -x, giving 10 - 1 = 9, and the two turns
    // together point forward at -z.
    other->transform().Rotate({0, 90, 0});
    ExpectVec(t.position(), {9, 0, 0});
    ExpectVec(t.forward(), {0, 0, -1});
}

TEST(Hierarchy, ReparentingKeepsOrResetsTheWorldPose) {
    Scene scene;
    GameObject* a = scene.CreateGameObject("A");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetRotation(Euler(0, 0, 45));
    GameObject* b = scene.CreateGameObject("B");
    b->transform().SetPosition({1, 2, 3});

    b->transform().SetParent(&a->transform(), true);
    ExpectVec(b->transform().position(), {1, 2, 3});
    EXPECT_EQ(a->transform().childCount(), 1);

    // Detaching with the world pose kept makes the local position (1,2,3) again, which the next
    // call must then leave alone.
    b->transform().SetParent(nullptr, true);
    b->transform().SetParent(&a->transform(), false);
    ExpectVec(b->transform().localPosition(), {1, 2, 3}); // local pose kept instead

    // A parent cannot become a child of its own descendant.
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST(Hierarchy, ReparentingUnderAnInactiveParentDeactivates) {
    Scene scene;
    GameObject* off = scene.CreateGameObject("Off");
    off->SetActive(false);
    GameObject* c = scene.CreateGameObject("C");
    c->transform().SetParent(&off->transform());
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
}
