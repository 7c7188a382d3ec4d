/*
 * Runs the bomb, the torch and the flame in a small arena with two fighters and compares health,
 * velocities and visibility as simulated time passes. Each weapon test arms player 1 and then
 * triggers the weapon through its special attack, a direct explosion or a simulated touch. The
 * checks depend on order and elapsed time, since the bomb has to be charged before a throw and
 * both the explosion and the flame's damage follow timers.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/combat/weapons/bomb.h"
#include "game/combat/weapons/flame.h"
#include "game/combat/weapons/torch.h"
#include "tests/game/combat/weapons/weapon_arena.h"

using namespace engine;
using namespace game;
using weapons_test::WeaponArena;

namespace {

// Entries may be null and are then skipped; each enabled renderer adds 1, so 0 means that nothing
// of the bomb is drawn.
int VisibleRenderers(const Bomb& bomb) {
    int n = 0;
    for (const auto& r : bomb.meshRenderers) n += r && r->enabled();
    return n;
}

} // namespace

TEST(Bomb, ThrownItExplodesAfterOneSecondAndIsBackInTheHandFourSecondsAfterTheThrow) {
    WeaponArena a(12);
    auto* bomb = a.Arm<Bomb>(a.p1, "Weapon.Bomb", 9);
    a.Run(0.1f);
    LogCapture log;
    bomb->SpecialAttack();
    EXPECT_EQ(log.Count(LogLevel::Info, "Bomb => Special Attack NOT LOADED YET.."), 1);
    // Without this the special attack is refused with the log line checked above; a refused
    // attempt does not prevent the throw that follows.
    a.Charge(*bomb);
    bomb->SpecialAttack();
    ASSERT_TRUE(bomb->isThrown);
    EXPECT_TRUE(bomb->flameVFX->activeSelf()) << "the fuse burns";
    EXPECT_FALSE(bomb->motionLead->transform().IsChildOf(bomb->transform()));
    for (const auto& c : bomb->childColliders) EXPECT_FALSE(c->isTrigger()) << "solid while flying";
    // Time since the throw is 0.95 s here and 1.05 s after the next run, on either side of the one
    // second fuse.
    a.Run(0.95f);
    EXPECT_FALSE(bomb->isExploded);
    a.Run(0.1f);
    EXPECT_TRUE(bomb->isExploded);
    EXPECT_FALSE(bomb->flameVFX->activeSelf());
    EXPECT_EQ(VisibleRenderers(*bomb), 0) << "the bomb vanished";
    GameObject* blast = a.scene.Find("VfxExplosion");
    ASSERT_NE(blast, nullptr);
    // The particles are counted a little after the explosion, which gives the systems time to
    // emit.
    a.Run(0.1f);
    int particles = 0;
    for (auto* p : blast->GetComponentsInChildren<ParticleSystem>()) particles += p->particleCount();
    EXPECT_GT(particles, 50) << "the blast is seen";
    // The refusal before the throw logged the same text, so the capture is emptied to make a count
    // of 1 mean this attempt.
    log.Clear();
    bomb->SpecialAttack();
    EXPECT_EQ(log.Count(LogLevel::Info, "Bomb => Special Attack NOT LOADED YET.."), 1) << "refused by the charge";
    // 1.15 s have passed since the throw, so this run reaches 3.95 s and the next one 4.05 s, on
    // either side of the four second return.
    a.Run(2.8f);
    EXPECT_TRUE(bomb->isThrown) << "still away 3.95 s after the throw";
    a.Run(0.1f);
    EXPECT_FALSE(bomb->isThrown);
    EXPECT_TRUE(bomb->motionLead->transform().IsChildOf(bomb->transform()));
    EXPECT_EQ(bomb->motionLead->transform().localPosition(), bomb->originalPhysicBasePosition);
    EXPECT_GT(VisibleRenderers(*bomb), 0);
    for (const auto& c : bomb->childColliders) EXPECT_TRUE(c->isTrigger()) << "a club again";
}

TEST(Bomb, TheBlastHurtsAndPushesEachEnemyPartInRangeAndSparesFriendsAndJustPushedParts) {
    WeaponArena a(12);
    auto* bomb = a.Arm<Bomb>(a.p1, "Weapon.Bomb", 9);
    bomb->explodeDamage = 20; // the default; the template's own value is tuning
    a.Run(0.5f); // player 2 has turned round to face player 1 and stands
    // The blast beside player 2's feet (the one nearer player 1, whichever way round it turned),
    // far from player 1: only the lower body is in range.
    BodyPart* right = WeaponArena::Part(a.p2, MovementController::RIGHT_FOOT);
    BodyPart* left = WeaponArena::Part(a.p2, MovementController::LEFT_FOOT);
    BodyPart* foot = right->transform().position().x < left->transform().position().x ? right : left;
    const Vec3 at = foot->transform().position() + Vec3(-2.95f, 0, 0);
    bomb->model->transform().SetPosition(at);
    std::vector<BodyPart*> caught;
    // Uses the bomb's own radius and its own test for enemy parts to predict whom the blast will
    // catch, before Explode changes anything.
    for (Collider* c : PhysicsWorld::Of(a.scene).OverlapSphere(at, bomb->explosionRadius)) {
        BodyPart* part = nullptr;
        if (bomb->IsEnermyBodyPart(&c->gameObject(), part)) caught.push_back(part);
    }
    ASSERT_GE(caught.size(), 2u);
    // Each part costs 20 of 100 health, so five would defeat player 2; four at most, one of them
    // spared, leave at least 40.
    ASSERT_LE(caught.size(), 4u) << "a case where no defeat cuts the blast short";
    // One of them was pushed just before: it is spared.
    BodyPart* spared = caught.back();
    caught.pop_back();
    // A zero impulse marks the part as just pushed without changing its velocity.
    spared->Push(Vec3(0), ForceMode::Impulse);
    std::vector<Vec3> before;
    for (BodyPart* part : caught) before.push_back(part->rb()->velocity());

    bomb->Explode();
    EXPECT_EQ(a.p2->health(), 100 - 20 * static_cast<int>(caught.size()));
    EXPECT_EQ(a.p1->health(), 100);
    for (size_t i = 0; i < caught.size(); ++i) {
        // Change of velocity times mass recovers the impulse, so heavy and light parts are
        // expected to show the same strength of 100.
        const Vec3 impulse = (caught[i]->rb()->velocity() - before[i]) * caught[i]->rb()->mass();
        EXPECT_NEAR(glm::length(impulse), 100, 0.5f) << caught[i]->name();
        EXPECT_GT(glm::dot(impulse, caught[i]->transform().position() - at), 0) << "away from the bomb";
    }
}

TEST(Torch, AContactLightsFiveTicksAndABurningEnemyIsNotLitAgain) {
    WeaponArena a;
    auto* torch = a.Arm<Torch>(a.p1, "Weapon.Torch", 10);
    a.Run(0.1f);
    Collider* thigh = WeaponArena::ColliderOf(WeaponArena::Part(a.p2, MovementController::RIGHT_THIGH));
    WeaponArena::Touch(*torch, thigh);
    auto flames = [&] { return a.p2->gameObject().GetComponentsInChildren<Flame>().size(); };
    ASSERT_EQ(flames(), 1u);
    // Read while the flame exists, because it is gone by the time the total is checked.
    const int tick = a.p2->gameObject().GetComponentInChildren<Flame>()->damagePerSecond;
    EXPECT_EQ(a.p2->health(), 100 - torch->damage() - tick) << "the hit and the first tick at ignition";
    a.Run(0.3f);
    WeaponArena::Touch(*torch, thigh);  // locked: no damage, and no second flame
    EXPECT_EQ(flames(), 1u);
    // Together with the run above this makes 5.8 s since ignition, long enough for the last tick
    // and for the flame's removal.
    a.Run(5.5f);
    EXPECT_EQ(flames(), 0u) << "the flame is gone after 5 s";
    // One hit plus five ticks, the first of them at ignition. The second touch must have added
    // neither damage nor a restarted burn.
    EXPECT_EQ(a.p2->health(), 100 - torch->damage() - 5 * tick);
}

TEST(Torch, AContactDuringTheLockStillLightsAnEnemyWhoIsNotBurning) {
    WeaponArena a;
    auto* torch = a.Arm<Torch>(a.p1, "Weapon.Torch", 10);
    a.Run(0.1f);
    // Set by hand to put the torch in its lock without an earlier hit, so that the lock can be
    // checked apart from burning.
    torch->justDamagedToEnemyByContact = true;  // a hit on someone a moment ago
    WeaponArena::Touch(*torch, WeaponArena::ColliderOf(WeaponArena::Part(a.p2, MovementController::RIGHT_THIGH)));
    auto* flame = a.p2->gameObject().GetComponentInChildren<Flame>();
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(a.p2->health(), 100 - flame->damagePerSecond) << "no contact damage, but the first tick";
    // The flame hangs on the chest although the thigh was touched, so its place does not depend on
    // the point of contact.
    EXPECT_EQ(flame->transform().parent(), &WeaponArena::Part(a.p2, MovementController::CHEST)->transform());
    EXPECT_EQ(flame->flameSize, Flame::FlameSize::MEDIUM);
}

TEST(Flame, WithoutATargetItStaysInertAndNeverEnds) {
    WeaponArena a;
    GameObject* go = a.scene.Instantiate("Flame");
    auto* flame = go->GetComponent<Flame>();
    flame->SetUp(nullptr, a.p1, Flame::FlameSize::BIG, 1);
    a.Run(2);
    EXPECT_FALSE(flame->isActived());
    // A flame without a target does not end by itself, so whoever creates one has to remove it.
    EXPECT_FALSE(go->destroyRequested());
}
