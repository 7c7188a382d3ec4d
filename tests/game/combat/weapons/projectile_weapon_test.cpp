/*
 * Checks the weapons that shoot from a pool: how a shot fans out, how arbalest and shotgun load,
 * and how a projectile hits and goes back. SpecialAttack takes projectiles out of the pool and
 * launches them; outOfPoolList holds them until they return, for an arrow 10 s after launch, for a
 * pellet on a hit or after 2 s. Hits are made by calling OnTriggerEnter directly, so the
 * projectile's real position plays no part. The loaded flag falls within SpecialAttack itself,
 * while string, static arrow and indicator are read only after further frames.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/line_renderer.h"
#include "game/combat/tag_controller.h"
#include "game/combat/weapons/arbalest.h"
#include "game/combat/weapons/arrow.h"
#include "game/combat/weapons/shotgun.h"
#include "game/combat/weapons/shotgun_bullet.h"
#include "tests/game/combat/weapons/weapon_arena.h"

using namespace engine;
using namespace game;
using weapons_test::WeaponArena;

// The root of the count is rounded to n, and n times n directions come out with offsets (i - n/2)
// * step. For 25 and 0.1, n is 5 and the offsets run from -2.5 * 0.1 = -0.25 to 1.5 * 0.1 = 0.15.
// For 10 the root 3.16 gives n = 3: nine directions from -0.15 to 0.05.
TEST(Fan, SquareOfTheRoundedRootWithOffsetsFromMinusHalfToJustBelowHalf) {
    const Vec3 up(1, 0, 0);
    struct Case {
        int count;
        float step;
        int expected;
        float first, last;  // the y (and z) offsets of the first and last direction
    };
    for (const Case c : {Case{25, 0.1f, 25, -0.25f, 0.15f}, Case{4, 0.05f, 4, -0.05f, 0.0f},
                         Case{10, 0.1f, 9, -0.15f, 0.05f}, Case{0, 0.1f, 0, 0, 0}}) {
        const auto d = FanDirections(c.count, c.step, up);
        ASSERT_EQ(static_cast<int>(d.size()), c.expected) << c.count;
        // A count of zero gives an empty list, on which front() and back() would be undefined.
        if (d.empty()) continue;
        EXPECT_NEAR(d.front().y, c.first, 1e-5f) << c.count;
        EXPECT_NEAR(d.front().z, c.first, 1e-5f) << c.count;
        EXPECT_NEAR(d.back().y, c.last, 1e-5f) << c.count;
        EXPECT_NEAR(d.back().z, c.last, 1e-5f) << c.count;
        EXPECT_NEAR(d[1].z - d[0].z, c.step, 1e-5f) << "the inner index moves z";
        // The offsets are added to the up vector without normalising, so its own component stays
        // exactly 1.
        for (const Vec3& v : d) EXPECT_EQ(v.x, 1.0f);
    }
}

namespace {

// Points the arbalest's aim (its spawn point's up) along `direction` for the next shot.
void Aim(Arbalest& arbalest, const Vec3& direction) {
    // Sets the world rotation, so the tests fire right after aiming, before a frame can carry the
    // spawn point along with the fighter. The direction is normalised because callers pass vectors
    // such as (1, -1, 0), of length √2.
    arbalest.arrowSpawnPoint->transform().SetRotation(FromToRotation(Vec3(0, 1, 0), Normalized(direction)));
}

} // namespace

TEST(Arbalest, FiresTwentyFiveArrowsWhenLoadedThenReloadsInASecond) {
    WeaponArena a(30);
    auto* arbalest = a.Arm<Arbalest>(a.p1, "Weapon.Arbalest", 7);
    a.Run(0.1f);
    ASSERT_TRUE(arbalest->arrowLoaded);
    EXPECT_TRUE(arbalest->staticArrow->activeSelf());
    // Point 1 of the line is the middle of the string: at stringPoint3 while drawn, at
    // stringPoint2 after the shot.
    const Vec3 loadedMiddle = arbalest->lineRenderer->GetPosition(1);
    EXPECT_LT(glm::length(loadedMiddle - arbalest->stringPoint3->transform().position()), 1e-4f) << "drawn string";

    Aim(*arbalest, Vec3(1, 0.2f, 0));
    arbalest->SpecialAttack();
    EXPECT_FALSE(arbalest->arrowLoaded);
    EXPECT_EQ(arbalest->outOfPoolList().size(), 25u);
    a.Run(0.05f);
    EXPECT_FALSE(arbalest->staticArrow->activeSelf());
    EXPECT_LT(glm::length(arbalest->lineRenderer->GetPosition(1) - arbalest->stringPoint2->transform().position()),
              1e-4f);
    for (const auto& go : arbalest->outOfPoolList()) {
        auto* arrow = go->GetComponent<Arrow>();
        EXPECT_TRUE(arrow->isShooted);
        EXPECT_FALSE(arrow->rb->isKinematic());
        EXPECT_GT(glm::length(arrow->rb->velocity()), 15.0f) << "launched, not dropped";
        EXPECT_FALSE(arrow->trailRenderer->enabled()) << "the trail stays off";
    }
    arbalest->SpecialAttack();  // not loaded: nothing
    EXPECT_EQ(arbalest->outOfPoolList().size(), 25u);
    // With the 0.05 s above this makes 1.05 s since the shot, just past the reload time. The
    // refused attempt in between must not have started the reload over.
    a.Run(1.0f);
    EXPECT_TRUE(arbalest->arrowLoaded);
}

TEST(Arbalest, TenArrowsPerShotGiveNineAndZeroGiveNoneButStillUnload) {
    // 10 rounds down to a fan of 3 by 3, and 0 gives an empty one. Even the empty shot uses up the
    // load.
    for (const int count : {10, 0}) {
        WeaponArena a(30);
        auto* arbalest = a.Arm<Arbalest>(a.p1, "Weapon.Arbalest", 7);
        arbalest->numberArrowPerShoot = count;
        a.Run(0.1f);
        arbalest->SpecialAttack();
        EXPECT_EQ(arbalest->outOfPoolList().size(), count == 10 ? 9u : 0u);
        EXPECT_FALSE(arbalest->arrowLoaded);
    }
}

TEST(Arrow, StuckInTheGroundItReturnsToThePoolTenSecondsAfterItsLaunch) {
    WeaponArena a(30);
    auto* arbalest = a.Arm<Arbalest>(a.p1, "Weapon.Arbalest", 7);
    // With a single arrow per shot, the front of the list is the arrow under test and the idle
    // count later on is exactly 1.
    arbalest->numberArrowPerShoot = 1;
    a.Run(0.1f);
    Aim(*arbalest, Vec3(1, -1, 0));  // at the ground just ahead
    arbalest->SpecialAttack();
    Handle<GameObject> go = arbalest->outOfPoolList().front();
    auto* arrow = go->GetComponent<Arrow>();
    a.Run(1.0f);
    ASSERT_TRUE(arrow->rb->isKinematic()) << "stuck";
    EXPECT_FALSE(arrow->col->enabled()) << "a stuck arrow takes no part in contacts";
    GameObject* ground = a.scene.Find("Ground");
    ASSERT_NE(ground, nullptr);
    // What an arrow is attached to depends on the scale of the object it hit, so the ground and
    // the ground's own parent are both accepted.
    EXPECT_TRUE(go->transform().IsChildOf(ground->transform()) ||
                go->transform().parent() == ground->transform().parent());
    const Vec3 stuckAt = go->transform().position();
    // The time counts from the launch, not from the impact: 1.0 + 8.8 = 9.8 s is still out, and
    // 0.2 s more reaches the ten.
    a.Run(8.8f);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform().position(), stuckAt);
    a.Run(0.2f);
    EXPECT_FALSE(go->activeSelf()) << "back in the pool 10 s after the launch";
    EXPECT_EQ(go->transform().parent(), &arbalest->transform());
    EXPECT_TRUE(arbalest->outOfPoolList().empty());
    EXPECT_EQ(arbalest->idleArrowCount(), 1);
    arbalest->SpecialAttack();
    EXPECT_TRUE(go->activeSelf()) << "the same arrow flies again";
    // Sticking switched the collider off. Reuse has to switch it on again, or the second flight
    // could hit nothing.
    EXPECT_TRUE(arrow->col->enabled());
}

TEST(Arrow, HitsAnEnemyOnceSticksInItAndPassesThingsThatAreNeitherEnemyNorGround) {
    WeaponArena a(6);
    auto* arbalest = a.Arm<Arbalest>(a.p1, "Weapon.Arbalest", 7);
    arbalest->numberArrowPerShoot = 1;
    a.Run(0.1f);
    Aim(*arbalest, Vec3(1, 0.3f, 0));
    arbalest->SpecialAttack();
    auto* arrow = arbalest->outOfPoolList().front()->GetComponent<Arrow>();
    // Something plain in the way: ignored.
    GameObject* crate = a.scene.CreateGameObject("Crate");
    auto* crateBox = crate->AddComponent<BoxCollider>();
    // The crate has neither a body part nor a tag, so the arrow must stay a moving body and be
    // free to hit the thigh next.
    arrow->OnTriggerEnter(*crateBox);
    EXPECT_FALSE(arrow->rb->isKinematic());

    BodyPart* thigh = WeaponArena::Part(a.p2, MovementController::RIGHT_THIGH);
    LogCapture log;
    arrow->OnTriggerEnter(*WeaponArena::ColliderOf(thigh));
    EXPECT_EQ(a.p2->health(), 100 - arrow->damage);
    // The thigh's scale (1, 1, 1) has length √3: the arrow goes to the thigh's parent.
    EXPECT_EQ(arrow->transform().parent(), thigh->transform().parent());
    EXPECT_TRUE(arrow->rb->isKinematic());
    EXPECT_EQ(log.Count(LogLevel::Info, " => Bullet => OnHitEnemyBodyPart(" + thigh->name() + ") =>  hit?.Invoke()"),
              1);
    arrow->OnTriggerEnter(*WeaponArena::ColliderOf(thigh));  // stuck: no second hit
    EXPECT_EQ(a.p2->health(), 100 - arrow->damage);
}

TEST(Arrow, InAScaledChildItSticksToTheChildsParent) {
    WeaponArena a(30);
    auto* arbalest = a.Arm<Arbalest>(a.p1, "Weapon.Arbalest", 7);
    arbalest->numberArrowPerShoot = 1;
    a.Run(0.1f);
    Aim(*arbalest, Vec3(1, 0.3f, 0));
    arbalest->SpecialAttack();
    auto* arrow = arbalest->outOfPoolList().front()->GetComponent<Arrow>();
    GameObject* wall = a.scene.CreateGameObject("Wall");
    GameObject* panel = a.scene.CreateGameObject("Panel", &wall->transform());
    panel->transform().SetLocalScale(Vec3(1, 1, 1));  // length √3, not 1
    // The tag is what makes the arrow stick; a plain box like the crate is passed. It is added
    // directly and read by the contact below with no frame in between.
    panel->AddComponent<TagController>()->AddTag("ground");
    auto* box = panel->AddComponent<BoxCollider>();
    arrow->OnTriggerEnter(*box);
    EXPECT_EQ(arrow->transform().parent(), &wall->transform());
}

TEST(ShotGun, FourPelletsOfThirtyOncePerShotAndTheIndicatorShowsExactlyWhileLoaded) {
    WeaponArena a(4);
    auto* shotgun = a.Arm<ShotGun>(a.p1, "Weapon.ShotGun", 8);
    a.Run(0.1f);
    ASSERT_TRUE(shotgun->bulletLoaded);
    EXPECT_TRUE(shotgun->specialAtkIndicator->activeSelf());
    shotgun->SpecialAttack();
    ASSERT_EQ(shotgun->outOfPoolList().size(), 4u);
    a.Run(weapons_test::kFrame);
    EXPECT_FALSE(shotgun->specialAtkIndicator->activeSelf());
    auto* pellet = shotgun->outOfPoolList().front()->GetComponent<ButlletShotGun>();
    EXPECT_GT(glm::length(pellet->rb->velocity()), 10.0f) << "launched";
    Collider* chest = WeaponArena::ColliderOf(WeaponArena::Part(a.p2, MovementController::HIP));
    // One contact, here with the hip, takes one pellet's damage: 100 - 30 = 70. The pellet goes
    // back to the pool within this call, and the other three stay out.
    pellet->OnTriggerEnter(*chest);
    EXPECT_EQ(a.p2->health(), 70);
    EXPECT_FALSE(pellet->gameObject().activeSelf()) << "back in the pool";
    EXPECT_EQ(shotgun->outOfPoolList().size(), 3u);
    // Together with the single frame above this is just over the one-second reload.
    a.Run(1.0f);
    EXPECT_TRUE(shotgun->bulletLoaded);
    EXPECT_TRUE(shotgun->specialAtkIndicator->activeSelf());
}

TEST(ShotGun, AMissReturnsTwoSecondsAfterTheShotAndCanBeFiredAgain) {
    WeaponArena a(30);
    auto* shotgun = a.Arm<ShotGun>(a.p1, "Weapon.ShotGun", 8);
    a.Run(0.1f);
    shotgun->SpecialAttack();
    Handle<GameObject> first = shotgun->outOfPoolList().front();
    // The pellet is still out after 1.9 s and back after 1.9 + 0.15 = 2.05 s, with no hit needed.
    a.Run(1.9f);
    EXPECT_TRUE(first->activeSelf());
    a.Run(0.15f);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(shotgun->outOfPoolList().empty());
    EXPECT_EQ(shotgun->idleBulletCount(), 4);
    shotgun->SpecialAttack();
    EXPECT_TRUE(first->activeSelf()) << "the same pellets fly again";
    // The second shot needs four pellets and finds four idle ones, which leaves none.
    EXPECT_EQ(shotgun->idleBulletCount(), 0);
}

// The limit applies when projectiles come back, not when they are taken: all 45 are handed out, 40
// are kept on release and 45 - 40 = 5 are given up.
TEST(ProjectilePool, KeepsAtMostFortyAndReleasesEachProjectileOnce) {
    Scene scene;
    // Without a WeaponArena the templates have to be registered here, before the pool makes
    // bullets from one by name.
    content::RegisterAllContent();
    ProjectilePool pool(scene, "ShotGunBullet", nullptr);
    std::vector<GameObject*> out;
    for (int i = 0; i < 45; ++i) out.push_back(pool.Get());
    EXPECT_EQ(pool.outOfPool().size(), 45u);
    for (GameObject* go : out) pool.Release(go);
    EXPECT_EQ(pool.CountInactive(), 40);
    int destroyed = 0;
    // Destruction is only requested at this point. No frame runs in this test, so the raw pointers
    // can still be read.
    for (GameObject* go : out) destroyed += go->destroyRequested();
    EXPECT_EQ(destroyed, 5) << "the five beyond 40 are destroyed";
    pool.Release(out.front());  // already back: nothing
    EXPECT_EQ(pool.CountInactive(), 40);

    GameObject* flying = pool.Get();
    // One bullet is out and 39 are idle here. The one in flight has to be covered too, or it would
    // be left without a pool to return to.
    pool.ReleaseAllAndClear();
    EXPECT_TRUE(flying->destroyRequested()) << "a live projectile is released, then cleared";
    EXPECT_EQ(pool.CountInactive(), 0);
}

TEST(Arbalest, DisablingItTakesBackTheArrowsInFlightAndStuckAndDestroysThem) {
    WeaponArena a(30);
    auto* arbalest = a.Arm<Arbalest>(a.p1, "Weapon.Arbalest", 7);
    a.Run(0.1f);
    arbalest->SpecialAttack();
    // Copies the handles, because the release empties the weapon's own list. A handle tests false
    // once its object is gone, which is why a frame runs after the disabling.
    std::vector<Handle<GameObject>> arrows(arbalest->outOfPoolList().begin(), arbalest->outOfPoolList().end());
    a.Run(0.5f);
    arbalest->gameObject().SetActive(false);
    a.Run(weapons_test::kFrame);
    for (const auto& go : arrows) EXPECT_FALSE(go) << "no arrow outlives the disabled arbalest";
    EXPECT_EQ(arbalest->idleArrowCount(), 0);
}
