/*
 * Drives small scenes frame by frame to check three helpers: the singleton base, which tracks one
 * instance per manager type, the delayed call, which is tied to a carrier component, and the
 * random boolean. Each test creates its objects first and then calls Scene::Tick, because
 * requested destruction and the countdown of a delay are only checked after frames have run.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/base/singleton.h"
#include "game/base/utils.h"

using namespace engine;
using namespace game;

namespace {
class Manager : public SingletonMonobehaviour<Manager> {
public:
    void Awake() override {
        // The override replaces the base's Awake, so without this explicit call the base's own
        // work on waking would be skipped.
        SingletonMonobehaviour<Manager>::Awake();
        ++created;
    }
    int created = 0;
};
class OtherManager : public SingletonMonobehaviour<OtherManager> {};
class Carrier : public Component {};
}  // namespace

TEST(Singleton, TheFirstManagerStaysAndADuplicateDestroysItsOwnObject) {
    Scene scene;
    EXPECT_EQ(OtherManager::Instance(), nullptr);  // none before any was created
    auto* first = scene.CreateGameObject("GameManager")->AddComponent<Manager>();
    GameObject* dupObject = scene.CreateGameObject("GameManager (2)");
    // Taken while the object is alive: the tick below destroys it, and a handle can then be tested
    // where the raw pointer would dangle.
    Handle<GameObject> dup(dupObject);
    dupObject->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    scene.Tick(0.016f);
    EXPECT_FALSE(dup);
    EXPECT_EQ(Manager::Instance(), first);
}

TEST(Singleton, InstanceReadsNoneOnceDestroyedAndTheNextOneRegisters) {
    Scene scene;
    auto* first = scene.CreateGameObject("M1")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    scene.Destroy(&first->gameObject());
    scene.Tick(0.016f);
    EXPECT_EQ(Manager::Instance(), nullptr);
    auto* second = scene.CreateGameObject("M2")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), second);
}

TEST(DelayedCall, ScaledTimeZeroHoldsItUntilTimeRunsAgain) {
    Scene scene;
    auto* carrier = scene.CreateGameObject("Carrier")->AddComponent<Carrier>();
    scene.time().timeScale = 0;
    int calls = 0;
    Utils::DelayedCall(carrier, 0.5f, [&] { ++calls; });
    // 300 frames are 5 s of unscaled time, ten times the delay, and none of it may count.
    for (int i = 0; i < 300; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
    scene.time().timeScale = 1;
    // 29 frames make about 0.483 s, just short of 0.5 s; three more make about 0.533 s. Stopping
    // on either side of frame 30 keeps float rounding out of the result.
    for (int i = 0; i < 29; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);  // once only
}

TEST(DelayedCall, NeverRunsWhenItsCarrierGoesFirst) {
    Scene scene;
    auto* destroyed = scene.CreateGameObject("A")->AddComponent<Carrier>();
    auto* deactivated = scene.CreateGameObject("B")->AddComponent<Carrier>();
    int calls = 0;
    Utils::DelayedCall(destroyed, 0.1f, [&] { ++calls; });
    Utils::DelayedCall(deactivated, 0.1f, [&] { ++calls; });
    Utils::DelayedCall(deactivated, 0.1f, nullptr);  // an empty callback is allowed
    scene.Destroy(&destroyed->gameObject());
    deactivated->gameObject().SetActive(false);
    // Half a second, five times the delay, so a call that was merely late would still show up.
    for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
}

TEST(Utils, RandomBoleanIsFair) {
    engine::Random::InitState(3);
    int heads = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) heads += Utils::RandomBolean();
    // The fixed seed makes the run repeatable; 0.02 of 20000 draws allows 9600 to 10400 heads.
    EXPECT_NEAR(heads / double(n), 0.5, 0.02);
}
