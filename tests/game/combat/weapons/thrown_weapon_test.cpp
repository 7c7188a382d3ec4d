/*
 * Follows sword, axe and boomerang through a throw: out, back and home again. The flying part,
 * motionLead or the boomerang's anchor, leaves the weapon's hierarchy as a moving body; at the end
 * it is parented to the weapon again and made kinematic. Sword and axe need a full charge, which
 * WeaponArena::Charge gives within a frame, while the boomerang needs none. The time checks sit a
 * little before or after a change of phase, since Run advances in whole frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "game/combat/weapons/axe.h"
#include "game/combat/weapons/boomerang.h"
#include "content/weapons/weapon_templates.h"
#include "game/combat/weapons/sword.h"
#include "tests/game/combat/weapons/weapon_arena.h"

using namespace engine;
using namespace game;
using weapons_test::WeaponArena;

TEST(Sword, WithNoEnemyInRangeItFliesStraightDownItsDownDirectionThenSnapsBack) {
    WeaponArena a(20);  // the enemy is far outside the sensor's 8 units
    auto* sword = a.Arm<Sword>(a.p1, "Weapon.Sword", 3);
    a.Run(0.1f);
    a.Charge(*sword);
    // Taken before the throw, because the fighter goes on moving the weapon while the lead is
    // away.
    const Vec3 down = -sword->transform().up();
    const Vec3 start = sword->motionLead->transform().position();
    sword->SpecialAttack();
    ASSERT_TRUE(sword->isThrown);
    EXPECT_EQ(sword->target.get(), nullptr);
    EXPECT_FALSE(sword->canUseSpecialAttack());
    EXPECT_FALSE(sword->specialAtkIndicator->activeSelf());
    Rigidbody* lead = sword->motionLeadRigidbody.get();
    EXPECT_FALSE(lead->isKinematic());
    // The body's spin limit is lifted, so the physics does not clamp the spin of the throw.
    EXPECT_EQ(lead->maxAngularVelocity(), std::numeric_limits<float>::max());
    a.Run(0.1f);
    const Vec3 travelled = sword->motionLead->transform().position() - start;
    EXPECT_GT(glm::dot(Normalized(travelled), down), 0.9f) << "ballistic along its down direction";
    // The model rides with the flying lead.
    EXPECT_LT(glm::length(sword->model->transform().position() - sword->motionLead->transform().position()), 0.01f);

    a.Run(0.25f);  // 0.3 s out: the return has begun
    EXPECT_FALSE(sword->isFlyingForward);
    EXPECT_TRUE(sword->isFlyingBack);
    // This makes 0.1 + 0.25 + 0.45 = 0.8 s since the throw, past 0.3 s out and 0.4 s back.
    a.Run(0.45f);  // the return ends within 0.4 s
    EXPECT_FALSE(sword->isThrown);
    EXPECT_TRUE(lead->isKinematic());
    EXPECT_EQ(sword->motionLead->transform().parent(), &sword->transform());
    // An exact comparison: the lead is put back at its stored place, not left where the flight
    // ended, so no error builds up from throw to throw.
    EXPECT_EQ(sword->motionLead->transform().localPosition(), sword->originalPhysicBasePosition);
    EXPECT_EQ(sword->model->transform().parent(), &sword->transform());
}

TEST(Sword, WithAnEnemyInRangeItHomesOnABodyPartFacingItAndASecondRequestIsRefused) {
    WeaponArena a(4);
    auto* sword = a.Arm<Sword>(a.p1, "Weapon.Sword", 3);
    a.Run(0.1f);
    a.Charge(*sword);
    sword->SpecialAttack();
    GameObject* target = sword->target.get();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->GetComponent<BodyPart>(), nullptr);
    // At 4 units player 2 is within the sensor's 8. The target has to be one of its parts, not one
    // of the attacker's own.
    EXPECT_EQ(target->GetComponent<BodyPart>()->player(), a.p2);
    a.Run(0.03f);
    Rigidbody* lead = sword->motionLeadRigidbody.get();
    const Vec3 towards = Normalized(target->transform().position() - lead->transform().position());
    EXPECT_NEAR(glm::length(lead->velocity()), sword->flyForwardSpeed, 0.5f);
    EXPECT_GT(glm::dot(lead->transform().forward(), towards), 0.95f) << "turned to face the target";

    LogCapture log;
    // The throw has spent the charge, so a request in flight gets the same refusal as a weapon
    // that was never charged.
    sword->SpecialAttack();
    EXPECT_EQ(log.Count(LogLevel::Info, "Sword => Special Attack NOT LOADED YET.."), 1);
}

TEST(Sword, AtItsTargetTheLeadKeepsItsRotation) {
    WeaponArena a(4);
    auto* sword = a.Arm<Sword>(a.p1, "Weapon.Sword", 3);
    a.Run(0.1f);
    a.Charge(*sword);
    sword->SpecialAttack();
    ASSERT_NE(sword->target.get(), nullptr);
    // The target rides exactly on the lead: no direction to look along.
    GameObject* marker = a.scene.CreateGameObject("AtTheLead", &sword->motionLead->transform());
    sword->target = marker;
    const Quat before = sword->motionLead->transform().rotation();
    a.Run(weapons_test::kFrame);
    const Quat after = sword->motionLead->transform().rotation();
    // A quaternion and its negative are the same rotation, hence the abs. The 0.99 allows a turn
    // of about 16 degrees, 2 * acos(0.99).
    EXPECT_GT(std::abs(glm::dot(before, after)), 0.99f) << "no snap to the identity rotation";
    // Normalising a zero vector can give NaN, which would spread through the velocity into the
    // position and show here.
    EXPECT_TRUE(IsFinite(sword->motionLead->transform().position()));
}

TEST(Axe, SpinsAtFiftyAboutZForTheWholeOutwardSecondAndReturnsAtForty) {
    WeaponArena a(20);
    auto* axe = a.Arm<Axe>(a.p1, "Weapon.Axe", 4);
    a.Run(0.1f);
    a.Charge(*axe);
    axe->SpecialAttack();
    Rigidbody* lead = axe->motionLeadRigidbody.get();
    float elapsed = 0;
    for (float t : {0.1f, 0.5f, 0.95f}) {
        // The times count from the throw, so only the difference is run: 0.1, then 0.4, then 0.45
        // s.
        a.Run(t - elapsed);
        elapsed = t;
        EXPECT_NEAR(lead->angularVelocity().z, 50, 0.5f) << t;
        EXPECT_TRUE(axe->isFlyingForward) << t;
    }
    a.Run(0.1f);
    ASSERT_TRUE(axe->isFlyingBack);
    a.Run(0.05f);
    // The axe may already be home by now, and then there is no return speed to measure.
    if (axe->isThrown) {
        EXPECT_NEAR(glm::length(lead->velocity()), 40, 1.0f);
    }
    a.Run(5.1f);
    EXPECT_FALSE(axe->isThrown) << "back within 5 s";
}

TEST(Boomerang, GrowsToTheCapFliesBackAndRequestsWhileAwayDoNothing) {
    WeaponArena a(20);
    auto* boomerang = a.Arm<Boomerang>(a.p1, "Weapon.Boomerang", 6);
    a.Run(0.1f);
    boomerang->SpecialAttack();  // no charge needed
    ASSERT_TRUE(boomerang->isShooted);
    // Held clear of the ground, so no contact stops the spin and the growth.
    boomerang->anchorRb->SetUseGravity(false);
    boomerang->anchorRb->SetVelocity(Vec3(0, 6, 0));
    a.Run(0.9f);
    const Vec3 scale = boomerang->physical->transform().localScale();
    EXPECT_EQ(scale, Vec3(4)) << "capped at (4, 4, 4)";
    EXPECT_NEAR(boomerang->anchorRb->angularVelocity().z, Boomerang::kSpinRadPerSecond, 0.1f);
    const Vec3 away = boomerang->anchor->transform().position();
    boomerang->SpecialAttack();  // while away: nothing
    // No frame runs between the two readings, so the positions match exactly unless the request
    // itself moved the anchor.
    EXPECT_EQ(boomerang->anchor->transform().position(), away);
    a.Run(0.15f);
    ASSERT_TRUE(boomerang->isFlyingBack);
    // These 0.45 s of frames put 0.9 s on that timer.
    a.Run(0.45f);  // the return timer runs at twice the frame time: about 0.4 s
    EXPECT_FALSE(boomerang->isShooted);
    EXPECT_EQ(boomerang->anchor->transform().parent(), &boomerang->transform());
    EXPECT_TRUE(boomerang->anchorRb->isKinematic());
    boomerang->SpecialAttack();
    EXPECT_TRUE(boomerang->isShooted) << "thrown again at once";
}

// The fighter template's own right hand catches the boomerang flying back through it, before the
// return timer would end the flight.
TEST(Boomerang, TheRightHandCatchesItOnItsWayBack) {
    WeaponArena a(20);
    auto* boomerang = a.Arm<Boomerang>(a.p1, "Weapon.Boomerang", 6);
    a.Run(0.1f);
    boomerang->SpecialAttack();
    a.Run(0.3f);
    Transform* hand = a.p1->transform().FindDeep(Boomerang::kCatchingHand);
    ASSERT_NE(hand, nullptr);
    // Out in front of the hand, and on its way back.
    boomerang->anchor->transform().SetPosition(hand->position() + Vec3(1.2f, 0.4f, 0));
    // Sets the outward time to its end, so the next update turns the boomerang around.
    boomerang->timer = boomerang->flyTime;
    LogCapture log;
    int frames = 0;
    for (; frames < 30 && boomerang->isShooted; ++frames) a.Run(weapons_test::kFrame);
    EXPECT_FALSE(boomerang->isShooted);
    EXPECT_EQ(log.Count(LogLevel::Info, " Stop Go Back..."), 1) << "caught by the hand, not by the timer";
    // Twelve frames are 0.2 s, about half of what the return timer would need, so only the catch
    // can end the flight this early.
    EXPECT_LT(frames, 12);
    EXPECT_EQ(boomerang->anchor->transform().parent(), &boomerang->transform());
}

TEST(ThrownWeapons, AThrownPartIsDestroyedWithItsWeapon) {
    for (const char* name : {"Weapon.Sword", "Weapon.Boomerang", "Weapon.Bomb"}) {
        WeaponArena a(20);
        GameObject* weapon = content::ArmFighter(*a.p1, name, 3);
        a.Run(0.1f);
        // Null for the boomerang, which is not a MeleeWeapon; it needs no charge and keeps its
        // flying part and model in anchor and physical.
        auto* melee = weapon->GetComponent<MeleeWeapon>();
        if (melee) a.Charge(*melee);
        weapon->GetComponent<IWeapon>()->SpecialAttack();
        Handle<GameObject> flying = melee ? melee->motionLead : weapon->GetComponent<Boomerang>()->anchor;
        Handle<GameObject> model = melee ? melee->model : weapon->GetComponent<Boomerang>()->physical;
        ASSERT_TRUE(flying) << name;
        // The part must be detached at this point. As a child it would go down with the weapon
        // anyway, and the test would prove nothing.
        ASSERT_FALSE(flying->transform().IsChildOf(weapon->transform())) << name;
        a.scene.Destroy(weapon);
        a.Run(weapons_test::kFrame);
        EXPECT_FALSE(flying) << name << ": no stray body left behind";
        EXPECT_FALSE(model) << name;
    }
}
