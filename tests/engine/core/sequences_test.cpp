/*
 * Tests coroutines that components start and the scene resumes during Tick. A small component
 * counts its resumptions, which shows how waits follow scaled time and what ends a sequence:
 * deactivating or destroying its object, or stopping it, but not disabling the component.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"

using namespace engine;

namespace {

class Waiter : public Component {
public:
    Routine WaitThenMark(float seconds) {
        co_await WaitForSeconds{seconds};
        // Stores the scene time at the moment of resumption, so a test can check when the wait
        // ended as well as that it did.
        resumedAt = scene().time().time;
        ++resumed;
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
    double resumedAt = -1;
    int resumed = 0;
    int ticks = 0;
};

} // namespace

TEST(Sequences, WaitForSecondsResumesInTheFirstFrameThatReachesTheWait) {
    Scene scene;
    auto* w = scene.CreateGameObject("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->WaitThenMark(0.1f));
    int frames = 0;
    // The limit of 100 frames makes a wait that never ends fail the test instead of hanging it.
    while (w->resumed == 0 && frames < 100) {
        scene.Tick(0.03f);
        ++frames;
    }
    EXPECT_EQ(frames, 4); // 0.09 s is short of 0.1 s; 0.12 s reaches it
    EXPECT_NEAR(w->resumedAt, 0.12, 1e-6);
}

TEST(Sequences, TimeScaleZeroHoldsTheWait) {
    Scene scene;
    auto* w = scene.CreateGameObject("W")->AddComponent<Waiter>();
    scene.time().timeScale = 0;
    w->StartCoroutine(w->WaitThenMark(0.5f));
    for (int i = 0; i < 120; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(w->resumed, 0);
    scene.time().timeScale = 1;
    // 29 frames make 0.483 s, short of the wait. The 30th lands on 0.5 s, where rounding could go
    // either way, so the test checks again only after the 31st.
    for (int i = 0; i < 29; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(w->resumed, 0);
    for (int i = 0; i < 2; ++i) scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(w->resumed, 1);
}

TEST(Sequences, DeactivatingOrDestroyingTheOwnerEndsTheSequence) {
    Scene scene;
    GameObject* go = scene.CreateGameObject("W");
    auto* w = go->AddComponent<Waiter>();
    Coroutine c = w->StartCoroutine(w->Forever());
    scene.Tick(0.016f);
    EXPECT_EQ(w->ticks, 1);
    go->SetActive(false);
    EXPECT_FALSE(c.running());
    go->SetActive(true);
    scene.Tick(0.016f);
    EXPECT_EQ(w->ticks, 1); // not restarted by reactivation

    w->StartCoroutine(w->Forever());
    // Destruction is deferred, so the sequence is still pending when the next frame begins.
    scene.Destroy(go);
    scene.Tick(0.016f); // must not resume into a destroyed component
    scene.Tick(0.016f);
    // There is no value left to check; getting here without a crash is the result.
    SUCCEED();
}

TEST(Sequences, DisablingTheComponentAloneKeepsItsSequences) {
    Scene scene;
    auto* w = scene.CreateGameObject("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->Forever());
    w->SetEnabled(false);
    scene.Tick(0.016f);
    scene.Tick(0.016f);
    EXPECT_EQ(w->ticks, 2);
}

TEST(Sequences, StartingOnAnInactiveObjectDoesNothing) {
    Scene scene;
    GameObject* go = scene.CreateGameObject("W");
    auto* w = go->AddComponent<Waiter>();
    go->SetActive(false);
    Coroutine c = w->StartCoroutine(w->Forever());
    EXPECT_FALSE(c.running());
}

TEST(Sequences, StopCoroutineEndsOnlyThatOne) {
    Scene scene;
    auto* w = scene.CreateGameObject("W")->AddComponent<Waiter>();
    Coroutine a = w->StartCoroutine(w->WaitThenMark(0.05f));
    Coroutine b = w->StartCoroutine(w->WaitThenMark(0.05f));
    w->StopCoroutine(a);
    for (int i = 0; i < 10; ++i) scene.Tick(0.016f);
    // Both coroutines add to the same counter, so a total of 1 after 0.16 s means that the stopped
    // one never got past its wait.
    EXPECT_EQ(w->resumed, 1);
    EXPECT_FALSE(b.running());
}
