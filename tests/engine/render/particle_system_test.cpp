// Particle systems: bursts, rates, looping, limits, motion and change over life, spread.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/particle_system.h"

using namespace engine;

namespace {
// Returns a system on an inactive object, so a test can finish its settings before activation
// starts play. No randomness and a fixed lifetime make the counts repeatable.
ParticleSystem* MakeBurst(Scene& scene, int count, bool playOnAwake = true) {
    GameObject* go = scene.CreateGameObject("Burst");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->bursts = {{0.0f, count}};
    ps->startLifetime = 0.5f;
    ps->randomness = 0;
    return ps;
}
}  // namespace

TEST(ParticleSystem, BurstPlaysOnActivationDiesOutAndRestartsOnReactivation) {
    Scene scene;
    ParticleSystem* ps = MakeBurst(scene, 25);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject().SetActive(true);
    // The burst is set at time 0, so the first tick after activation emits all of it.
    scene.Tick(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 25);
    for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60);  // one second: past lifetime and duration
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isAlive());

    // A pooled effect taken again plays again.
    ps->gameObject().SetActive(false);
    // Activation restarts the system's clock, so the burst at time 0 comes round again.
    ps->gameObject().SetActive(true);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 25);
}

TEST(ParticleSystem, RateLoopingStopClearAndLimits) {
    Scene scene;
    ParticleSystem* ps = MakeBurst(scene, 0);
    // Drops the helper's burst of zero, leaving the rate as the only source.
    ps->bursts.clear();
    ps->rateOverTime = 100;
    ps->looping = true;
    // Longer than the two seconds run here, so no particle dies and the count is the total
    // emitted: 100 a second for 2 seconds is 200, give or take frame rounding.
    ps->startLifetime = 10;
    ps->maxParticles = 1000;
    ps->gameObject().SetActive(true);
    for (int i = 0; i < 120; ++i) scene.Tick(1.0f / 60);  // two seconds across two cycles
    EXPECT_NEAR(ps->particleCount(), 200, 2);
    EXPECT_TRUE(ps->isPlaying());

    ps->Stop();
    scene.Tick(1.0f / 60);
    EXPECT_NEAR(ps->particleCount(), 200, 2);  // live ones stay after Stop
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);

    ps->maxParticles = 10;
    // The limit cuts the request: 50 asked for, 10 made, as Clear had left none alive.
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST(ParticleSystem, MovesUnderGravityAndChangesColourAndSizeOverLife) {
    Scene scene;
    ParticleSystem* ps = MakeBurst(scene, 1, false);
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->startSize = 1;
    ps->endSize = 0;
    ps->startColor = Color(1, 0, 0, 1);
    ps->endColor = Color(0, 0, 1, 0);
    ps->startLifetime = 1;
    ps->gameObject().SetActive(true);
    EXPECT_EQ(ps->particleCount(), 0);  // not playOnAwake
    ps->Emit(1);
    // Advances the system directly, without a scene tick. Half of a 1 second life has passed, so
    // size, red and alpha, each going from 1 to 0, stand at 0.5. From rest, earth-like gravity
    // gives a fall of about 1.2 (half of 9.8 times 0.25), hence the bound of -1.
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    EXPECT_LT(p.position.y, -1.0f);
    EXPECT_NEAR(ps->SizeOf(p), 0.5f, 1e-4f);
    EXPECT_NEAR(ps->ColorOf(p).r, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 1e-4f);
}

TEST(ParticleSystem, SpreadKeepsDirectionsInsideTheCone) {
    Scene scene;
    ParticleSystem* ps = MakeBurst(scene, 200);
    ps->spreadAngle = 20;
    // Particles leave along the object's own up, so turning the object turns the cone, and the
    // angles below are measured from +z.
    ps->gameObject().transform().SetRotation(Euler(90, 0, 0));  // up turns to +z
    ps->gameObject().SetActive(true);
    scene.Tick(1.0f / 60);
    ASSERT_EQ(ps->particleCount(), 200);
    // The spread is measured from the axis to the edge, not across the whole cone; the extra 0.01
    // allows for float rounding.
    for (const auto& p : ps->particles()) EXPECT_LE(Angle(p.velocity, Vec3(0, 0, 1)), 20.01f);
}
