/*
 * Pins down when a scene calls the hooks of its components and systems, from creation through
 * fixed steps, updates and rendering to destruction. Recorders and probes write entries such as
 * "a.Start" into a journal, the test drives the scene by hand with Tick, and the entries are then
 * compared in order or counted. Since each tick is given its frame length, the number of fixed
 * steps and the scaled time follow from plain arithmetic. Other tests cover handles, lookups,
 * application messages and templates, whose builders run inside Instantiate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "recorder.h"

using namespace engine;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

// Records the position of a sequence's resumption relative to the updates.
class SequenceProbe : public Component {
public:
    explicit SequenceProbe(Journal& j) : journal(j) {}
    // The coroutine belongs to the component and is started once, so from then on the scene
    // resumes it without further calls from here.
    void Start() override { StartCoroutine(Run()); }
    void Update() override { journal.Add("probe", "Update"); }
    void LateUpdate() override { journal.Add("probe", "LateUpdate"); }
    Routine Run() {
        // Gives one entry per resumption, so a sequence resumed twice in a frame would show up as
        // an extra entry.
        for (;;) {
            co_await NextFrame{};
            journal.Add("probe", "Sequence");
        }
    }
    Journal& journal;
};

// Journals the hooks of a scene system under the name "system", so that they can be compared in
// one list with those of the components.
class OrderSystem : public SceneSystem {
public:
    explicit OrderSystem(Journal& j) : journal(j) {}
    void FixedStep(Scene&, float) override { journal.Add("system", "FixedStep"); }
    void BeforeUpdate(Scene&) override { journal.Add("system", "BeforeUpdate"); }
    void Render(Scene&) override { journal.Add("system", "Render"); }
    Journal& journal;
};

} // namespace

TEST(Lifecycle, FrameOrderFollowsTheContract) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    OrderSystem sys(j);
    scene.AddSystem(&sys);
    GameObject* go = scene.CreateGameObject("A");
    go->AddComponent<Recorder>(j, "a");
    EXPECT_EQ(j.entries, (std::vector<std::string>{"a.Awake", "a.OnEnable"})); // at creation
    j.entries.clear();
    scene.Tick(0.01f); // exactly one fixed step
    // Start comes before the first fixed step, not just before the first update. Within the step
    // the components go ahead of the systems, and the systems' Render closes the frame.
    EXPECT_EQ(j.entries,
              (std::vector<std::string>{"a.Start", "a.FixedUpdate", "system.FixedStep", "system.BeforeUpdate",
                                        "a.Update", "a.LateUpdate", "system.Render"}));
}

TEST(Lifecycle, SequencesResumeAfterUpdateAndBeforeLateUpdate) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    scene.CreateGameObject("P")->AddComponent<SequenceProbe>(j);
    // This tick uses up Start and takes the sequence to its wait. Clearing the journal afterwards
    // leaves one ordinary frame to compare.
    scene.Tick(0.016f);
    j.entries.clear();
    scene.Tick(0.016f);
    // Of() returns the entries of one name with the name taken off, so "probe.Update" reads
    // "Update".
    EXPECT_EQ(j.Of("probe"), (std::vector<std::string>{"Update", "Sequence", "LateUpdate"}));
}

TEST(Lifecycle, InstantiateRunsCreationBeforeReturnAndStartBeforeFirstUpdate) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    // The builder holds a reference to this test's journal, so the template may be instantiated
    // only while the test is running.
    Templates::Register("test.pair", [&j](Scene& s) {
        GameObject* root = s.CreateGameObject("Root");
        root->AddComponent<Recorder>(j, "root");
        GameObject* child = s.CreateGameObject("Child", &root->transform());
        child->AddComponent<Recorder>(j, "child");
        EXPECT_TRUE(j.entries.empty()); // nothing awakes while the template is being built
        return root;
    });
    GameObject* root = scene.Instantiate("test.pair", Vec3(1, 2, 3));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().position(), Vec3(1, 2, 3));
    // Waking goes from parent to child, and each object gets both Awake and OnEnable before the
    // next one gets its first call.
    EXPECT_EQ(j.entries, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
    scene.Tick(0.001f); // no fixed step
    EXPECT_EQ(j.Of("root"), (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
    // An unknown template name gives null, so callers have to test the result.
    EXPECT_EQ(scene.Instantiate("test.missing"), nullptr);
}

TEST(Lifecycle, DeactivationDisablesTheSubtreeAndActivationAwakesLateComers) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    GameObject* parent = scene.CreateGameObject("Parent");
    GameObject* child = scene.CreateGameObject("Child", &parent->transform());
    child->AddComponent<Recorder>(j, "c");
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child itself was not switched off. Its component is disabled because an ancestor is
    // inactive.
    EXPECT_EQ(j.Of("c").back(), "OnDisable");

    // A component added while inactive neither awakes nor starts until activated.
    child->AddComponent<Recorder>(j, "late");
    scene.Tick(0.016f);
    EXPECT_TRUE(j.Of("late").empty());
    parent->SetActive(true);
    // Activation wakes the late component at once, within SetActive, but its Start waits for the
    // next tick.
    EXPECT_EQ(j.Of("late"), (std::vector<std::string>{"Awake", "OnEnable"}));
    scene.Tick(0.016f);
    EXPECT_EQ(j.Count("late.Start"), 1);
    // "c" awoke at creation but was switched off before the first tick, so its Start was still due
    // as well.
    EXPECT_EQ(j.Count("c.Start"), 1);
}

TEST(Lifecycle, DisabledComponentNeitherUpdatesNorStarts) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    auto* r = scene.CreateGameObject("A")->AddComponent<Recorder>(j, "a");
    // Disabled before any tick, so Start has not run yet. It is put off until the component is
    // enabled again, not lost.
    r->SetEnabled(false);
    scene.Tick(0.016f);
    EXPECT_EQ(j.Count("a.Start"), 0);
    EXPECT_EQ(j.Count("a.Update"), 0);
    r->SetEnabled(true);
    scene.Tick(0.016f);
    EXPECT_EQ(j.Count("a.Start"), 1);
    EXPECT_EQ(j.Count("a.Update"), 1);
}

TEST(Lifecycle, DestructionIsDeferredToTheEndOfTheFrameAndHandlesReadNone) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    GameObject* parent = scene.CreateGameObject("Parent");
    GameObject* child = scene.CreateGameObject("Child", &parent->transform());
    auto* rc = child->AddComponent<Recorder>(j, "c");
    // Handles are tested on the destroyed object, on its child and on a component, since all three
    // must read as none after the frame.
    Handle<GameObject> hp(parent), hc(child);
    Handle<Recorder> hr(rc);
    scene.Tick(0.016f);

    scene.Destroy(parent);
    scene.Destroy(parent); // twice is harmless
    EXPECT_TRUE(hp);       // still answers until the frame ends
    EXPECT_EQ(scene.Find("Parent"), parent);
    scene.Tick(0.016f);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc); // children go with their parent
    EXPECT_FALSE(hr);
    EXPECT_EQ(hr, nullptr);
    EXPECT_EQ(scene.Find("Parent"), nullptr);
    const auto c = j.Of("c");
    // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a huge
    // unsigned number.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[c.size() - 2], "OnDisable");
    EXPECT_EQ(c.back(), "OnDestroy");
    EXPECT_EQ(scene.componentCount(), 0u);
}

TEST(Lifecycle, DelayedDestructionWaitsForScaledTime) {
    Scene scene;
    Handle<GameObject> h(scene.CreateGameObject("Doomed"));
    scene.Destroy(h.get(), 0.5f);
    for (int i = 0; i < 20; ++i) scene.Tick(0.02f); // 0.4 s
    EXPECT_TRUE(h);
    // Makes 26 frames, or 0.52 s. The 25th lands on 0.5 s, where rounding in the sum could still
    // fall short, so one more frame settles it.
    for (int i = 0; i < 6; ++i) scene.Tick(0.02f);
    EXPECT_FALSE(h);
}

TEST(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    GameObject* go = scene.CreateGameObject("A");
    auto* a = go->AddComponent<Recorder>(j, "a");
    go->AddComponent<Recorder>(j, "b");
    // The component is destroyed before its first frame, and only it: the object and its other
    // recorder go on through the tick.
    scene.Destroy(a);
    scene.Tick(0.016f);
    EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u);
    EXPECT_EQ(j.Count("a.OnDestroy"), 1);
    EXPECT_EQ(j.Count("b.Update"), 1);
}

TEST(Lifecycle, FixedStepsFollowFixedDeltaTimeAndTimeScale) {
    struct Case {
        float fixedDelta, timeScale;
        int expectedPerSecond;
    };
    // The expected count is the time scale divided by the fixed step: 0.5 / 0.005 = 100 steps in a
    // second. With a scale of 0 no scaled time passes.
    for (const Case c : {Case{0.01f, 1.0f, 100}, Case{0.005f, 1.0f, 200}, Case{0.01f, 0.5f, 50},
                         Case{0.005f, 0.5f, 100}, Case{0.01f, 0.0f, 0}}) {
        Journal j; // outlives the scene, which reports destruction into it
        Scene scene;
        scene.CreateGameObject("A")->AddComponent<Recorder>(j, "a");
        scene.time().fixedDeltaTime = c.fixedDelta;
        scene.time().timeScale = c.timeScale;
        for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);
        // The remainder carried from frame to frame is a rounded sum, so the last step may fall on
        // either side of the second.
        EXPECT_NEAR(j.Count("a.FixedUpdate"), c.expectedPerSecond, 1) << c.fixedDelta << " x" << c.timeScale;
    }
}

TEST(Lifecycle, AHoldStopsScaledTimeForItsRealSecondsWhateverTheTimeScale) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    scene.CreateGameObject("A")->AddComponent<Recorder>(j, "a");
    scene.time().timeScale = 0.5f;
    scene.Tick(0.1f);
    const int fixedBefore = j.Count("a.FixedUpdate");
    const double timeBefore = scene.time().time;
    // Time's static functions work on the current scene, so this one has to be current before the
    // hold is set.
    scene.MakeCurrent();
    Time::Hold(0.05f);
    Time::Hold(0.02f); // a shorter hold does not cut the running one
    EXPECT_FLOAT_EQ(Time::heldSeconds(), 0.05f);
    for (int i = 0; i < 3; ++i) scene.Tick(0.02f); // 0.05 s of hold spans three frames of 0.02 s
    // After two frames 0.01 s of the hold is left. The third frame is held whole, although it is
    // longer than that, so scaled time has not moved at all.
    EXPECT_EQ(j.Count("a.FixedUpdate"), fixedBefore);
    EXPECT_EQ(scene.time().time, timeBefore);
    // One update from the tick before the hold and three from the held frames.
    EXPECT_EQ(j.Count("a.Update"), 4); // frames still run
    scene.Tick(0.02f);
    // The first free frame adds 0.02 s x 0.5 = 0.01 s.
    EXPECT_NEAR(scene.time().time - timeBefore, 0.01, 1e-6); // the time scale applies again
    EXPECT_FLOAT_EQ(scene.time().timeScale, 0.5f);
    Time::Hold(1);
    Time::Hold(0); // ends it
    scene.Tick(0.02f);
    // Two free frames have passed since timeBefore, at 0.01 s each. Had Hold(0) left the
    // one-second hold running, the second would have added nothing.
    EXPECT_NEAR(scene.time().time - timeBefore, 0.02, 1e-6);
}

TEST(Lifecycle, AStallIsCutToTheMaximumFrameTime) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    scene.CreateGameObject("A")->AddComponent<Recorder>(j, "a");
    scene.Tick(5.0f);
    EXPECT_NEAR(j.Count("a.FixedUpdate"), 33, 1); // 1/3 s of 0.01 s steps
    // The cut also shows in deltaTime, so updates see the shortened frame and not the five
    // seconds.
    EXPECT_NEAR(scene.time().deltaTime, 1.0f / 3.0f, 1e-6);
}

TEST(Lifecycle, TheMaximumFrameTimeTakesAnyNumberFromTheFloorUpAndRefusesNaN) {
    struct Case {
        float set;
        float kept;
        int fixedStepsOfAFiveSecondFrame;
    };
    // Each frame of 5 s is cut to the kept maximum and then divided into steps of 0.01 s: 0.5
    // gives 50, and 1/3 gives 33.
    const Case cases[] = {
        {0.5f, 0.5f, 50},
        {0.0f, 0.0001f, 0},  // the floor: not even one 0.01 s step fits
        {-3.0f, 0.0001f, 0},
        {std::nanf(""), 1.0f / 3.0f, 33},  // refused: the default stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Journal j;
        // A new scene for each case starts from the default maximum. That is why the NaN case
        // finds 1/3 and not the 0.0001 left by the case before it.
        Scene scene;
        scene.CreateGameObject("A")->AddComponent<Recorder>(j, "a");
        LogCapture log;
        Time::SetMaximumDeltaTime(c.set);
        // Only NaN is worth a warning. Values below the floor are raised to it silently.
        EXPECT_EQ(log.Count(LogLevel::Warning), std::isnan(c.set) ? 1 : 0);
        EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), c.kept);
        scene.Tick(5.0f);
        EXPECT_NEAR(j.Count("a.FixedUpdate"), c.fixedStepsOfAFiveSecondFrame, 1);
    }
}

TEST(Lifecycle, LookupsByNameTagAndComponent) {
    Journal j; // outlives the scene, which reports destruction into it
    Scene scene;
    GameObject* root = scene.CreateGameObject("Root");
    GameObject* mid = scene.CreateGameObject("Mid", &root->transform());
    GameObject* leaf = scene.CreateGameObject("Leaf", &mid->transform());
    leaf->SetTag("Ground");
    auto* r = leaf->AddComponent<Recorder>(j, "leaf");
    EXPECT_EQ(scene.Find("Leaf"), leaf);
    // Slashes name a path from a root object down, while a bare name is found at any depth.
    EXPECT_EQ(scene.Find("Root/Mid/Leaf"), leaf);
    EXPECT_EQ(scene.FindWithTag("Ground"), leaf);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    // The search upwards begins at the object itself, so the leaf finds its own recorder. The one
    // from Mid finds nothing, as it does not look down.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), nullptr);
    // The leaf becomes inactive through its parent. Plain lookups then pass it over, and only the
    // variants that include inactive objects still find it.
    mid->SetActive(false);
    EXPECT_EQ(scene.Find("Leaf"), nullptr);
    EXPECT_EQ(scene.FindIncludingInactive("Leaf"), leaf);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
}

TEST(Lifecycle, ApplicationPauseReachesComponentsCreatedThisFrame) {
    struct Saver : Component {
        int pauses = 0, quits = 0;
        // Adding the flag counts pauses only: a message that the application resumes adds 0.
        void OnApplicationPause(bool paused) override { pauses += paused; }
        void OnApplicationQuit() override { ++quits; }
    };
    Scene scene;
    auto* fresh = scene.CreateGameObject("Fresh")->AddComponent<Saver>(); // not started yet
    auto* off = scene.CreateGameObject("Off")->AddComponent<Saver>();
    off->gameObject().SetActive(false);
    // No tick has run yet, so neither component has started. The message still reaches the active
    // one, which could otherwise miss its chance to save.
    scene.SendApplicationPause(true);
    scene.SendApplicationQuit();
    EXPECT_EQ(fresh->pauses, 1);
    EXPECT_EQ(fresh->quits, 1);
    EXPECT_EQ(off->pauses, 0);
}

TEST(Lifecycle, ANestedInstantiateReturnsALiveHierarchyInsideTheOuterBuild) {
    Journal j;
    Scene scene;
    Templates::Register("test.inner", [&j](Scene& s) {
        GameObject* go = s.CreateGameObject("Inner");
        go->AddComponent<Recorder>(j, "inner");
        return go;
    });
    Templates::Register("test.outer", [&j](Scene& s) {
        GameObject* root = s.CreateGameObject("Outer");
        root->AddComponent<Recorder>(j, "outer");
        // The inner build ends inside the outer one and wakes its own objects at once, although
        // their parent is still being built and has not awoken.
        GameObject* inner = s.Instantiate("test.inner", Vec3(0), Identity(), &root->transform());
        EXPECT_EQ(j.Of("inner"), (std::vector<std::string>{"Awake", "OnEnable"})); // live before it returns
        EXPECT_TRUE(j.Of("outer").empty());                                          // the outer waits
        inner->AddComponent<Recorder>(j, "added"); // on an object whose build has ended: awakes at once
        EXPECT_EQ(j.Count("added.Awake"), 1);
        return root;
    });
    scene.Instantiate("test.outer");
    EXPECT_EQ(j.Of("outer"), (std::vector<std::string>{"Awake", "OnEnable"}));
    // Finishing the outer build wakes what is still waiting and must not wake the inner object a
    // second time.
    EXPECT_EQ(j.Count("inner.Awake"), 1);
}
