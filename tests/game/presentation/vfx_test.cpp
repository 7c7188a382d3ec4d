/*
 * Runs the pooled effects of VfxManager and VfxController through simulated frames and checks
 * which instances exist, where they stand, when they hide and whether they are reused. The pools
 * are set up in a component's first tick, so each test ticks once before it spawns. Time passes
 * only through Tick, which lets the three-second loan of an instance be checked frame by frame.
 * Further tests cover missing templates, a destroyed carrier, closing a scene and the authored
 * particle effects.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "content/vfx/vfx_content.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "game/presentation/vfx_controller.h"
#include "game/presentation/vfx_manager.h"

using namespace engine;
using game::VfxController;
using game::VfxManager;

namespace {

class VfxTest : public ::testing::Test {
protected:
    // Registered once for the whole suite; the factories take the scene as an argument, so they
    // work for the fresh scene of each test.
    static void SetUpTestSuite() {
        Templates::Register("TestBlood", [](Scene& s) { return s.CreateGameObject("TestBlood"); });
        Templates::Register("TestSpark", [](Scene& s) { return s.CreateGameObject("TestSpark"); });
    }
    VfxManager* MakeManager(const std::string& blood = "TestBlood", const std::string& spark = "TestSpark") {
        GameObject* go = scene.CreateGameObject("VfxManager");
        // Away from the origin, so that local and world positions of the spawned children differ.
        go->transform().SetPosition(Vec3(10, 0, 0));
        auto* m = go->AddComponent<VfxManager>();
        m->vfxBloodPrefab = blood;
        m->vfxWeaponHitPrefab = spark;
        scene.Tick(1.0f / 60); // Start sets up the pools
        return m;
    }
    // Objects already marked for destruction can still be in the scene's list, so they are left
    // out.
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& o : scene.objects())
            if (o->name() == name && !o->destroyRequested()) ++n;
        return n;
    }
    void Run(float seconds) {
        // Rounding to the nearest frame keeps 2.9 s at 174 frames even if the product falls just
        // below it.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) scene.Tick(1.0f / 60);
    }
    Scene scene;
};

} // namespace

TEST_F(VfxTest, ABusyFightMakesExtraInstancesAndKeepsTwenty) {
    VfxManager* m = MakeManager();
    // The last spawn comes before the first instance's three seconds are up, so none is free for
    // reuse and 25 have to be made.
    for (int i = 0; i < 25; ++i) {
        m->SpawnVfx("VfxBlood", Vec3(i, 1, 0));
        scene.Tick(0.1f); // 25 spawns within 2.5 s
    }
    EXPECT_EQ(m->vfxBloodPool()->CountAll(), 25);
    EXPECT_EQ(Count("TestBlood"), 25);
    Run(3.5f);
    // All 25 have come back by now; the pool keeps its maximum of 20 and the other five are
    // destroyed.
    EXPECT_EQ(m->vfxBloodPool()->CountInactive(), 20);
    EXPECT_EQ(Count("TestBlood"), 20);

    m->SpawnVfx("VfxBlood", Vec3(0));
    EXPECT_EQ(m->vfxBloodPool()->CountAll(), 20); // reused, not made
    EXPECT_EQ(m->vfxBloodPool()->CountActive(), 1);
}

TEST_F(VfxTest, OnlyTheExactNamesSpawn) {
    VfxManager* m = MakeManager();
    LogCapture log;
    // Differences in case, a trailing space and the empty name must all miss, and without a log
    // entry.
    for (const char* name : {"vfxblood", "VFXBLOOD", "VfxBlood ", "blood", "VfxWeaponhit", ""})
        m->SpawnVfx(name, Vec3(0));
    EXPECT_EQ(m->vfxBloodPool()->CountAll(), 0);
    EXPECT_EQ(m->vfxWeaponHitPool()->CountAll(), 0);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(VfxTest, AWeaponHitLandsUnderTheManagerAtTheRequestedPlace) {
    VfxManager* m = MakeManager();
    m->SpawnVfx("VfxWeaponHit", Vec3(1, 2, 3));
    GameObject* spark = scene.Find("VfxManager/TestSpark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->transform().parent(), &m->transform());
    // The manager stands at x = 10, so the spark's local x has to be -9 for its world x to be 1.
    EXPECT_NEAR(glm::distance(spark->transform().position(), Vec3(1, 2, 3)), 0, 1e-5);
    EXPECT_EQ(m->vfxWeaponHitPool()->maxSize(), 10);
    EXPECT_EQ(m->vfxBloodPool()->maxSize(), 20);
}

TEST_F(VfxTest, AnInstanceHidesThreeSecondsAfterItsSpawnAndReturnsOnReuse) {
    VfxManager* m = MakeManager();
    m->SpawnVfx("VfxBlood", Vec3(0));
    GameObject* blood = scene.Find("VfxManager/TestBlood");
    ASSERT_NE(blood, nullptr);
    Run(2.9f);
    EXPECT_TRUE(blood->activeSelf());
    // Nine more frames make 183, or 3.05 s, so the two checks lie on either side of the
    // three-second mark.
    Run(0.15f);
    EXPECT_FALSE(blood->activeSelf());
    m->SpawnVfx("VfxBlood", Vec3(5, 0, 0));
    EXPECT_TRUE(blood->activeSelf());
    EXPECT_NEAR(blood->transform().position().x, 5, 1e-5);
}

TEST_F(VfxTest, AnEffectWithoutATemplateWarnsOnceAndShowsNothing) {
    // Capture starts before the manager exists, so a warning counts whether it comes from setup or
    // from a spawn.
    LogCapture log;
    // An empty template name and an unregistered one end the same way: no pool, and spawns that do
    // nothing.
    VfxManager* m = MakeManager("", "NoSuchTemplate");
    EXPECT_EQ(m->vfxBloodPool(), nullptr);
    EXPECT_EQ(m->vfxWeaponHitPool(), nullptr);
    for (int i = 0; i < 3; ++i) {
        m->SpawnVfx("VfxBlood", Vec3(0));
        m->SpawnVfx("VfxWeaponHit", Vec3(0));
    }
    Run(3.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "VfxBlood"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "VfxWeaponHit"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(VfxTest, ReleasesDieWithTheirCarrier) {
    GameObject* fighter = scene.CreateGameObject("Fighter");
    auto* c = fighter->AddComponent<VfxController>();
    c->bloodPrefab = "TestBlood";
    scene.Tick(1.0f / 60);
    // The controller answers to "blood", whereas the manager uses "VfxBlood".
    c->SpawnVfx("VfxBlood", Vec3(0)); // not its name
    EXPECT_EQ(c->vfxBloodPool()->CountAll(), 0);
    c->SpawnVfx("blood", Vec3(0, 4, 0));
    GameObject* blood = scene.Find("TestBlood");
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->transform().parent(), nullptr); // stays at the scene root
    EXPECT_FLOAT_EQ(blood->transform().position().y, 4);
    // The pending release goes away with the fighter, so the instance is still active after 3.5 s,
    // past its usual three.
    scene.Destroy(fighter);
    Run(3.5f);
    EXPECT_TRUE(blood->activeSelf()); // nobody took it back
}

TEST_F(VfxTest, ASceneClosesWithEffectsOutAndKept) {
    auto scene2 = std::make_unique<Scene>();
    auto* m = scene2->CreateGameObject("VfxManager")->AddComponent<VfxManager>();
    m->vfxBloodPrefab = "TestBlood";
    scene2->Tick(1.0f / 60);
    for (int i = 0; i < 3; ++i) m->SpawnVfx("VfxBlood", Vec3(0));
    // 200 frames are about 3.3 s, enough for all three instances to return. The next spawn takes
    // one out again, so the scene closes with one in use and two kept in the pool.
    for (int i = 0; i < 200; ++i) scene2->Tick(1.0f / 60);
    m->SpawnVfx("VfxBlood", Vec3(0));
    scene2.reset();
    scene.MakeCurrent();
}

TEST_F(VfxTest, TheAuthoredEffectsPlayOnEachSpawnAndAreOverWithinTheirLoan) {
    content::RegisterVfxContent();
    auto* m = scene.Instantiate("VfxManager")->GetComponent<VfxManager>();
    scene.Tick(1.0f / 60);
    for (const char* name : {"VfxBlood", "VfxWeaponHit"}) {
        for (int round = 0; round < 2; ++round) { // the second round reuses the pooled instance
            m->SpawnVfx(name, Vec3(0, 1, 0));
            Run(0.1f);
            auto* effect = scene.Find(std::string("VfxManager/") + name)->GetComponent<ParticleSystem>();
            EXPECT_GT(effect->particleCount(), 5) << name;
            // At 2.6 s after the spawn the particles must be gone, before the instance is hidden
            // at 3 s. The last half second brings the round to 3.1 s, so the next one finds the
            // instance back in the pool.
            Run(2.5f);
            EXPECT_FALSE(effect->isAlive()) << name;
            Run(0.5f);
        }
    }
}
