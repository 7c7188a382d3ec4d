/*
 * Checks what the bat and the hammer do on contact and over time: damage and its lock, knock-back,
 * slow motion, sparks, charge and special attack. Tests that use WeaponArena::Touch tick some
 * frames first, because a touch has no effect until the weapon has started and subscribed to its
 * relays. Touch then invokes the first relay directly, so health and velocity can be read with no
 * frame in between. The real-swing test instead lets the simulation find the contact.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "content/camera/camera_rig.h"
#include "engine/core/time.h"
#include "game/combat/tag_controller.h"
#include "game/fighter/input_controller.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/vfx_manager.h"
#include "game/combat/weapons/baseball_bat.h"
#include "game/combat/weapons/hammer.h"
#include "tests/game/combat/weapons/weapon_arena.h"

using namespace engine;
using namespace game;
using weapons_test::WeaponArena;

namespace {

// Segment index that WeaponArena::Part looks up in the movement controller; tests that need
// another segment name it themselves.
constexpr int kThigh = MovementController::RIGHT_THIGH;

} // namespace

// The lock is bracketed from both sides: a touch 0.5 s after the first hit changes nothing, one
// after 0.5 + 0.35 = 0.85 s takes another 10. The refused touch must not restart the lock, or the
// third would come only 0.35 s into a new one.
TEST(MeleeWeapon, AContactHitLocksFurtherContactDamageForALittleOverEightTenthsOfASecond) {
    WeaponArena a;
    auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    Collider* thigh = WeaponArena::ColliderOf(WeaponArena::Part(a.p2, kThigh));
    a.Run(0.1f);  // start: the relays are subscribed

    WeaponArena::Touch(*bat, thigh);
    EXPECT_EQ(a.p2->health(), 90);
    a.Run(0.5f);
    WeaponArena::Touch(*bat, thigh);
    EXPECT_EQ(a.p2->health(), 90) << "still locked 0.5 s later";
    a.Run(0.35f);
    WeaponArena::Touch(*bat, thigh);
    EXPECT_EQ(a.p2->health(), 80) << "unlocked after 0.85 s";
}

TEST(MeleeWeapon, NoHitOnAnAllyADefeatedFighterAPartJustPushedOrWithoutAnOwner) {
    struct Case {
        const char* what;
        bool ally, defeated, pushed, deactivated;
    };
    for (const Case c :
         {Case{"ally", true, false, false, false}, Case{"defeated", false, true, false, false},
          Case{"just pushed", false, false, true, false}, Case{"deactivated", false, false, false, true}}) {
        // A fresh arena per case keeps one case's defeat or push out of the next.
        WeaponArena a(3, true, c.ally ? TeamId::TEAM_1 : TeamId::TEAM_2);
        auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
        a.Run(0.1f);
        BodyPart* thigh = WeaponArena::Part(a.p2, kThigh);
        if (c.defeated) a.p2->FallIntoTheAbyss();
        if (c.pushed) thigh->Push(Vec3(0), ForceMode::Impulse);
        if (c.deactivated) bat->Deactivate();
        // Read after the setup steps, so whatever they did to the health does not count; only the
        // contact is judged.
        const int before = a.p2->health();
        WeaponArena::Touch(*bat, WeaponArena::ColliderOf(thigh));
        EXPECT_EQ(a.p2->health(), before) << c.what;
        BodyPart* found = nullptr;
        // The return value alone tells whether the part may be hit. The out parameter is filled
        // even on a refusal, so a non-null part does not mean an enemy.
        EXPECT_FALSE(bat->IsEnermyBodyPart(&thigh->gameObject(), found)) << c.what;
        EXPECT_EQ(found, thigh) << c.what << ": the body part is reported whatever the answer";
    }
}

// The expected force is pushEnemyForce plus a whole random number from -10 to 9, so 50 gives 40 to
// 59. It is recovered as the chest's change of velocity times its mass; no frame runs between the
// two readings, so gravity and joints add nothing.
TEST(MeleeWeapon, KnockBackIsFortyToFiftyNineOnTheChestAlongXOnlyAwayFromTheWeapon) {
    WeaponArena a;
    auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    bat->pushEnemyForce = 50; // the default; the template's own value is tuning
    a.Run(0.1f);
    Rigidbody* chest = WeaponArena::Part(a.p2, MovementController::CHEST)->rb();
    Collider* thigh = WeaponArena::ColliderOf(WeaponArena::Part(a.p2, kThigh));
    // Both start outside the possible range, so the first draw replaces them.
    int lowest = 1000, highest = -1000;
    for (int draw = 0; draw < 60; ++draw) {
        // Opens the contact lock by hand. No time passes in this loop, so without this only the
        // first touch would land.
        bat->justDamagedToEnemyByContact = false;
        // The plus 10 gives back what a hit takes. Sixty hits would otherwise cost 600 health, and
        // a defeated fighter is no longer hit.
        a.p2->TakeDamage(HealthModifier(10, ModifierOperationType::Additive, {}, false, {}));  // stays alive
        const Vec3 before = chest->velocity();
        WeaponArena::Touch(*bat, thigh);
        const Vec3 impulse = (chest->velocity() - before) * chest->mass();
        EXPECT_NEAR(impulse.y, 0, 1e-3f);
        EXPECT_NEAR(impulse.z, 0, 1e-3f);
        // Player 2 stands on +x of the weapon: pushed along +x.
        const int force = static_cast<int>(std::lround(impulse.x));
        lowest = std::min(lowest, force);
        highest = std::max(highest, force);
    }
    EXPECT_GE(lowest, 40);
    EXPECT_LE(highest, 59);
    // Of the twenty values five lie below 45 and five above 54. If all are equally likely, sixty
    // draws miss a given end with a chance of 0.75 to the 60th, about 3 in 100 million.
    EXPECT_LT(lowest, 45) << "the random part reaches down";
    EXPECT_GT(highest, 54) << "the random part reaches up";
}

// Chest to chest the grip reaches past the enemy's near arm; the blow still drives the enemy away
// from the attacker, on either side, instead of pulling it in.
TEST(MeleeWeapon, KnockBackDrivesTheEnemyAwayFromTheAttackerEvenWhenTheGripReachesPastThePart) {
    // A negative gap swaps the sides: with -1 player 1 stands at x = 1.5 and player 2 at -1.5.
    // Multiplying the speed by side makes "away from player 1" positive in both runs.
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        WeaponArena a(3 * side);
        auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
        a.Run(0.1f);
        BodyPart* arm = WeaponArena::Part(a.p2, MovementController::LEFT_ARM);
        // With side 1 the grip lies 0.3 beyond the arm, so a direction taken from grip to arm
        // would point along -x, back at player 1. The touch follows without a frame, so nothing
        // moves the bat off this spot first.
        bat->transform().SetPosition(arm->transform().position() + Vec3(0.3f * side, 0, 0)); // past the arm
        Rigidbody* chest = WeaponArena::Part(a.p2, MovementController::CHEST)->rb();
        const Vec3 before = chest->velocity();
        WeaponArena::Touch(*bat, WeaponArena::ColliderOf(arm));
        EXPECT_EQ(a.p2->health(), 90);
        EXPECT_GT((chest->velocity() - before).x * side, 0) << "pushed away from player 1";
    }
}

// A blow reads: the struck fighter staggers back a good step and stays on its feet, instead of
// swaying on its planted feet and springing back to where it stood.
TEST(MeleeWeapon, TheBatsBlowStaggersTheEnemyBackOnItsFeet) {
    WeaponArena a;
    auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    a.Run(1.0f); // player 2 has turned to face player 1 and stands
    BodyPart* hip = WeaponArena::Part(a.p2, MovementController::HIP);
    BodyPart* chest = WeaponArena::Part(a.p2, MovementController::CHEST);
    const float before = hip->transform().position().x;
    WeaponArena::Touch(*bat, WeaponArena::ColliderOf(WeaponArena::Part(a.p2, MovementController::LEFT_ARM)));
    // The height of the chest over the hip tells standing from lying. Its minimum is taken over
    // all 150 frames (2.5 s), so a fall from which the fighter gets up again still fails the test.
    auto rise = [&] { return chest->transform().position().y - hip->transform().position().y; };
    float lowest = rise();
    for (int frame = 0; frame < 150; ++frame) {
        a.Run(weapons_test::kFrame);
        lowest = std::min(lowest, rise());
    }
    EXPECT_GT(hip->transform().position().x - before, 0.8f) << "away from player 1";
    EXPECT_GT(lowest, 0.1f) << "it never lay down";
    EXPECT_GT(rise(), 0.3f) << "and stands upright again";
}

TEST(MeleeWeapon, TwentySixHitsInAHundredStartTheCameraRigsHalfSecondSlowMotion) {
    WeaponArena a;
    // The arena brings no camera rig of its own, and the slow motion is read from the rig's
    // controller.
    a.scene.Instantiate(content::kCameraRigTemplate);
    auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    a.Run(0.1f);
    CameraController* rig = CameraController::Of(a.scene);
    ASSERT_NE(rig, nullptr);
    Collider* thigh = WeaponArena::ColliderOf(WeaponArena::Part(a.p2, kThigh));
    constexpr int kHits = 1000;
    int slow = 0;
    for (int i = 0; i < kHits; ++i) {
        bat->justDamagedToEnemyByContact = false;
        a.p2->TakeDamage(HealthModifier(10, ModifierOperationType::Additive, {}, false, {}));  // stays alive
        WeaponArena::Touch(*bat, thigh);
        if (rig->isSlowMotion) {
            ++slow;
            EXPECT_FLOAT_EQ(Time::timeScale(), rig->slowMotionTimeScale);
            // Ends the slow motion before the next hit. No frame runs here to time it out, so a
            // flag left standing would count each later hit as slow.
            rig->ResetCamerasToDefault();
        }
    }
    // Accepts 220 to 300 slow motions in the 1000 hits.
    EXPECT_NEAR(slow / static_cast<double>(kHits), 0.26, 0.04);
    // The slow motion of one hit lasts half a second of game time: a second of frames at half speed.
    for (int i = 0; i < 200 && !rig->isSlowMotion; ++i) {
        bat->justDamagedToEnemyByContact = false;
        WeaponArena::Touch(*bat, thigh);
    }
    ASSERT_TRUE(rig->isSlowMotion);
    // At half speed 0.95 s of frames is 0.475 s of game time, just short of the end; the 0.1 s
    // that follows brings it to 0.525.
    a.Run(0.95f);
    EXPECT_TRUE(rig->isSlowMotion);
    a.Run(0.1f);
    EXPECT_FALSE(rig->isSlowMotion);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// Runs the full time instead of using WeaponArena::Charge, since the period itself is under test:
// 9.9 s is too short, 10.1 s is enough, and the indicator has to follow the flag.
TEST(MeleeWeapon, TheChargeCompletesAfterTenSecondsOfActiveTimeAndShowsTheIndicator) {
    WeaponArena a;
    auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    GameObject* indicator = bat->specialAtkIndicator.get();
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->activeSelf());
    a.Run(9.9f);
    EXPECT_FALSE(bat->canUseSpecialAttack());
    EXPECT_FALSE(indicator->activeSelf());
    a.Run(0.2f);
    EXPECT_TRUE(bat->canUseSpecialAttack());
    EXPECT_TRUE(indicator->activeSelf());
    bat->SpecialAttack();  // the bat has none: the charge stays
    EXPECT_TRUE(bat->canUseSpecialAttack());
}

TEST(MeleeWeapon, AMetalColliderClashesWithASparkEvenWithoutDamage) {
    WeaponArena a;
    auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    a.Run(0.1f);
    GameObject* shield = a.scene.CreateGameObject("Shield");
    shield->transform().SetPosition(Vec3(0, 1, 0));
    shield->AddComponent<TagController>()->defaultTags = {"metal"};
    auto* box = shield->AddComponent<BoxCollider>();
    // Gives the shield's new components a few frames to start before the contact.
    a.Run(0.05f);
    auto* vfx = VfxManager::Instance();
    ASSERT_NE(vfx, nullptr);
    ASSERT_NE(vfx->vfxWeaponHitPool(), nullptr);
    const int idleBefore = vfx->vfxWeaponHitPool()->CountInactive();
    const int allBefore = vfx->vfxWeaponHitPool()->CountAll();
    WeaponArena::Touch(*bat, box);
    // Sparks in use are all minus idle. That grows by one whether the pool hands out an idle spark
    // (5 and 5 become 5 - 4 = 1) or makes a new one (0 and 0 become 1 - 0 = 1).
    EXPECT_EQ(vfx->vfxWeaponHitPool()->CountAll() - vfx->vfxWeaponHitPool()->CountInactive(),
              allBefore - idleBefore + 1) << "one spark out of the pool";
    EXPECT_EQ(a.p1->health(), 100);
    EXPECT_EQ(a.p2->health(), 100);
}

TEST(MeleeWeapon, WithoutEffectManagerAHitStillDamagesAndNothingBreaks) {
    // The false leaves the effect manager out of the scene. Two hits follow, with the lock opened
    // by hand between them, so a warning given per hit would be counted twice and fail.
    WeaponArena a(3, false);
    auto* bat = a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    a.Run(0.1f);
    LogCapture log;
    WeaponArena::Touch(*bat, WeaponArena::ColliderOf(WeaponArena::Part(a.p2, kThigh)));
    bat->justDamagedToEnemyByContact = false;
    WeaponArena::Touch(*bat, WeaponArena::ColliderOf(WeaponArena::Part(a.p2, MovementController::LEFT_THIGH)));
    EXPECT_EQ(a.p2->health(), 80);
    EXPECT_LE(log.Count(LogLevel::Warning, "no VfxManager"), 1) << "said once at most";
}

TEST(MeleeWeapon, ARealSwingIntoTheEnemyDamagesThroughThePhysics) {
    WeaponArena a(1.6f);
    a.Arm<BaseballBat>(a.p1, "Weapon.BaseballBat");
    // Player 1 runs at player 2 swinging the weapon arm up and down.
    for (int i = 0; i < 240 && a.p2->health() == 100; ++i) {
        // Sent again before each frame. The y value changes sign every 20 frames: -0.9 for frames
        // 0 to 19, 0.9 for 20 to 39. The loop ends at the first lost health or after 240 frames, 4
        // s.
        a.p1->inputController->requestRun.Invoke(Vec2(0.8f, (i / 20) % 2 ? 0.9f : -0.9f));
        a.scene.Tick(weapons_test::kFrame);
    }
    EXPECT_LT(a.p2->health(), 100);
}

TEST(Hammer, TheSpecialAttackDoublesTheModelForFiveSecondsThenRefusesUntilRecharged) {
    WeaponArena a;
    auto* hammer = a.Arm<Hammer>(a.p1, "Weapon.Hammer", 2);
    LogCapture log;
    hammer->SpecialAttack();
    EXPECT_EQ(log.Count(LogLevel::Info, " Hammer => Special Attack NOT LOADED YET.."), 1);
    a.Run(10.1f);
    ASSERT_TRUE(hammer->canUseSpecialAttack());
    Transform& model = hammer->model->transform();
    const Vec3 start = model.localScale();
    hammer->SpecialAttack();
    // Compared exactly here and below: the scale has to be doubled once, and later return to the
    // very value it started from.
    EXPECT_EQ(model.localScale(), start * 2.0f);
    EXPECT_FALSE(hammer->specialAtkIndicator->activeSelf());
    a.Run(4.9f);
    EXPECT_EQ(model.localScale(), start * 2.0f);
    // Drops the first refusal, so the next count of 1 stands for the second attempt alone.
    log.Clear();
    hammer->SpecialAttack();
    EXPECT_EQ(log.Count(LogLevel::Info, " Hammer => Special Attack NOT LOADED YET.."), 1);
    a.Run(0.2f);
    EXPECT_EQ(model.localScale(), start);
}

TEST(Hammer, TheEnlargedHammerReachesWhatTheNormalOneMisses) {
    WeaponArena a;
    auto* hammer = a.Arm<Hammer>(a.p1, "Weapon.Hammer", 2);
    a.Run(10.1f);
    auto* head = hammer->childPhysicEvents.front()->GetComponent<BoxCollider>();
    ASSERT_NE(head, nullptr);
    // A probe just beyond the normal head's reach along the handle.
    const Vec3 outward = head->transform().forward();  // along the head
    // The sphere covers 0.25 to 0.35 from the head's position, which the normal head must not
    // reach and the doubled one must. The frames run before the query so that it sees the scale
    // the attack has just set.
    auto reaches = [&] {
        a.Run(0.02f);
        const Vec3 probe = head->transform().position() + outward * 0.3f;
        for (Collider* c : PhysicsWorld::Of(a.scene).OverlapSphere(probe, 0.05f))
            if (c == head) return true;
        return false;
    };
    EXPECT_FALSE(reaches());
    hammer->SpecialAttack();
    EXPECT_TRUE(reaches());
}
