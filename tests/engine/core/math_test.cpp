/*
 * Fixes the conventions of the math helpers so that code relying on them notices a change:
 * quaternion component order, the order of Euler rotations, +z as forward, angles in degrees, and
 * interpolation along the short arc. Results are compared with hand-worked values within small
 * tolerances. Degenerate input, such as zero vectors or a forward direction parallel to up, must
 * still give a usable answer.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"

using namespace engine;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectSameRotation(const Quat& a, const Quat& b) { EXPECT_LT(Angle(a, b), 0.05f); }
} // namespace

TEST(Math, QuaternionComponentsAndHamiltonProduct) {
    const Quat a = MakeQuat(1, 2, 3, 4), b = MakeQuat(5, 6, 7, 8);
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.w, 4);
    // With these inputs the product is (24, 48, 48, -6). Multiplying in the other order would flip
    // the cross-product terms and give a different x, y and z.
    const Quat p = a * b; // (aw·bx + ax·bw + ay·bz − az·by, ...)
    EXPECT_FLOAT_EQ(p.x, 4 * 5 + 1 * 8 + 2 * 7 - 3 * 6);
    EXPECT_FLOAT_EQ(p.y, 4 * 6 + 2 * 8 + 3 * 5 - 1 * 7);
    EXPECT_FLOAT_EQ(p.z, 4 * 7 + 3 * 8 + 1 * 6 - 2 * 5);
    EXPECT_FLOAT_EQ(p.w, 4 * 8 - 1 * 5 - 2 * 6 - 3 * 7);
}

TEST(Math, EulerAppliesZThenXThenYAboutFixedAxes) {
    const Quat q = Euler(30, 40, 50);
    const Quat expected = AngleAxis(40, {0, 1, 0}) * AngleAxis(30, {1, 0, 0}) * AngleAxis(50, {0, 0, 1});
    ExpectSameRotation(q, expected);
    ExpectVec(Euler(0, 90, 0) * Vec3(0, 0, 1), {1, 0, 0});
    ExpectVec(Euler(0, 0, 90) * Vec3(1, 0, 0), {0, 1, 0});
}

TEST(Math, EulerAnglesReadBackWhatEulerBuilt) {
    for (const Vec3 e : {Vec3(10, 20, 30), Vec3(-45, 170, -90), Vec3(80, 0, 10), Vec3(0, 270, 0), Vec3(90, 30, 0)}) {
        const Quat q = Euler(e);
        const Vec3 back = EulerAngles(q);
        // Rotations are compared, not angles, because several angle triples can describe one
        // rotation. At a pitch of 90, for instance, the turns about y and z act on the same axis.
        ExpectSameRotation(Euler(back), q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    ExpectVec(EulerAngles(Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
    ExpectVec(EulerAngles(Euler(-10, 0, 0)), {350, 0, 0}, 1e-3f);
}

TEST(Math, LookRotationPointsPlusZAlongForward) {
    ExpectVec(LookRotation({1, 0, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    ExpectVec(LookRotation({1, 0, 0}) * Vec3(0, 1, 0), {0, 1, 0});
    ExpectVec(LookRotation({0, 0, -1}) * Vec3(1, 0, 0), {-1, 0, 0});
    ExpectSameRotation(LookRotation({0, 0, 0}), Identity());
    ExpectVec(LookRotation({0, 1, 0}) * Vec3(0, 0, 1), {0, 1, 0}); // forward parallel to up still works
}

TEST(Math, LerpAndSlerpNormaliseAndTakeTheShortArc) {
    const Quat a = Identity(), b = Euler(0, 90, 0);
    ExpectSameRotation(Lerp(a, b, 0.5f), Euler(0, 45, 0));
    ExpectSameRotation(Slerp(a, b, 0.5f), Euler(0, 45, 0));
    // Negating all four components gives the same rotation. Without a sign check, halfway would
    // come out at -135 degrees instead of 45.
    ExpectSameRotation(Lerp(a, -b, 0.5f), Euler(0, 45, 0));
    // At 0 the blend is just the first input, whose length is 2, so a unit result shows that the
    // output is normalised.
    const Quat n = Lerp(MakeQuat(2, 0, 0, 0), MakeQuat(0, 0, 0, 3), 0.0f);
    EXPECT_NEAR(glm::length(glm::vec4(n.x, n.y, n.z, n.w)), 1.0f, 1e-6);
}

TEST(Math, SmoothDampReachesTheTargetWithoutOvershoot) {
    Vec3 pos(0), vel(0);
    const Vec3 target(10, 0, 0);
    float maxX = 0;
    for (int i = 0; i < 300; ++i) {
        // The velocity is passed back in on every call and carries the motion between frames. The
        // huge speed limit leaves this run uncapped.
        pos = SmoothDamp(pos, target, vel, 0.3f, 1e9f, 1.0f / 60.0f);
        maxX = std::max(maxX, pos.x);
    }
    EXPECT_NEAR(pos.x, 10.0f, 1e-3);
    EXPECT_LE(maxX, 10.0f + 1e-4f);
    // A speed cap slows it down.
    Vec3 p2(0), v2(0);
    for (int i = 0; i < 60; ++i) p2 = SmoothDamp(p2, target, v2, 0.3f, 2.0f, 1.0f / 60.0f);
    EXPECT_LE(p2.x, 2.0f + 1e-3f);
}

TEST(Math, AngleBetweenVectors) {
    EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(0, 1, 0)), 90.0f, 1e-4);
    EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(-2, 0, 0)), 180.0f, 1e-3);
    // A zero vector has no direction, and dividing by its length would give NaN; the answer is
    // defined as 0.
    EXPECT_EQ(Angle(Vec3(0), Vec3(1, 0, 0)), 0.0f);
    // The difference crosses the wrap at 360, giving +20 and not -340.
    EXPECT_NEAR(DeltaAngle(350, 10), 20.0f, 1e-4);
}
