// The windowed loop: application pause, resume and quit reach the components, a paused game stops
// ticking, and the window draws as the render quality says.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/paths.h"
#include "engine/core/render_quality.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "tests/support/hidden_window.h"

using namespace engine;

namespace {

struct AppProbe : Component {
    std::vector<std::string> heard;
    int updates = 0;
    std::vector<float> frameTimes;
    void Update() override {
        ++updates;
        frameTimes.push_back(Time::unscaledDeltaTime());
    }
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { heard.push_back("quit"); }
};

// SDL copies the event into its queue, so the local may go out of scope. The queue may be filled
// from another thread, which the timer callback below relies on.
void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
}

class WindowLoop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
        window = testsupport::OpenHiddenWindow(320, 180);
        ASSERT_TRUE(window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        probe = scene.CreateGameObject("Probe")->AddComponent<AppProbe>();
        scene.Tick(1.0f / 60); // application notifications reach started components
        probe->updates = 0;
    }
    std::unique_ptr<Window> window;
    Scene scene;
    AppProbe* probe = nullptr;
};

} // namespace

TEST_F(WindowLoop, FocusLossPausesAndReturnResumesThenQuitIsHeard) {
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowLoopOptions loop;
    loop.maxFrames = 3;
    EXPECT_EQ(RunWindowed(scene, *window, loop), 3);
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"pause", "resume", "quit"}));
    // A shown frame plays every whole game frame that its wall time holds: at least one.
    EXPECT_GE(probe->updates, 3);
    EXPECT_EQ(static_cast<unsigned long long>(probe->updates) + 1, scene.time().frameCount);
}

TEST_F(WindowLoop, TheGameAdvancesInWholeFixedFramesWhateverTheWallTime) {
    WindowLoopOptions loop;
    loop.maxFrames = 6;
    // A slow frame (as on a busy machine) is made up with more game frames, never a longer one.
    struct Slow : Component {
        void Update() override {
            if (Time::frameCount() == 3) SDL_Delay(60);
        }
    };
    scene.CreateGameObject("Slow")->AddComponent<Slow>();
    RunWindowed(scene, *window, loop);
    ASSERT_GT(probe->frameTimes.size(), 6u);
    for (float dt : probe->frameTimes) EXPECT_FLOAT_EQ(dt, static_cast<float>(kGameFrameSeconds));
}

TEST_F(WindowLoop, APausedGameDoesNotTickAndClosingStillSaysQuit) {
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    WindowLoopOptions loop;
    loop.maxFrames = 5;
    int woken = 0;
    // While paused the loop sleeps on events; a timer event wakes it and a close ends it.
    SDL_AddTimer(
        300, [](Uint32, void* p) -> Uint32 {
            // Counted before the push, so the value is already 1 when the loop sees the quit
            // event.
            ++*static_cast<int*>(p);
            Push(SDL_QUIT);
            // Returning zero stops the timer from firing again.
            return 0;
        },
        &woken);
    EXPECT_EQ(RunWindowed(scene, *window, loop), 0);
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(probe->updates, 0);
    EXPECT_EQ(scene.time().frameCount, 1u); // only the set-up frame
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"pause", "quit"}));
}

TEST_F(WindowLoop, AQuitRequestEndsTheLoopAfterThatFrame) {
    struct Quitter : Component {
        void Update() override {
            if (Time::frameCount() >= 4) Application::Quit();
        }
    };
    scene.CreateGameObject("Quitter")->AddComponent<Quitter>();
    const long long frames = RunWindowed(scene, *window);
    EXPECT_EQ(scene.time().frameCount, 4u); // no game frame after the one that asked to quit
    EXPECT_LE(frames, 3);
    EXPECT_EQ(probe->heard, std::vector<std::string>{"quit"});
}

// The window draws as the player's render quality says, and follows a change made while it runs
// (the settings' button) from the next frame on.
TEST(WindowQuality, TheWindowFollowsTheRenderQualityWhileItRuns) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
    char pattern[] = "/tmp/brawlora-quality-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    Paths::SetUserDataDir(dir);
    SetRenderQuality(RenderQuality::Auto);
    struct Case {
        int width, height;
        RenderQuality quality;
        int samples;
    };
    for (const Case& c : {Case{640, 360, RenderQuality::Auto, 4}, Case{2340, 1080, RenderQuality::Auto, 0},
                          Case{2340, 1080, RenderQuality::High, 4}, Case{640, 360, RenderQuality::Low, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " " + RenderQualityName(c.quality));
        WindowOptions o;
        o.width = c.width;
        o.height = c.height;
        o.hidden = true;
        o.vsync = false;
        std::unique_ptr<Window> window = Window::Open(o);
        ASSERT_TRUE(window);
        Scene scene;
        // The choice is made during the second frame, as the settings' button makes it.
        struct Chooser : Component {
            RenderQuality quality = RenderQuality::Auto;
            int frames = 0;
            void Update() override {
                if (++frames == 2) SetRenderQuality(quality);
            }
        };
        scene.CreateGameObject("Chooser")->AddComponent<Chooser>()->quality = c.quality;
        WindowLoopOptions loop;
        loop.maxFrames = 3;
        loop.fixedFrameSeconds = 1.0 / 60;
        RunWindowed(scene, *window, loop);
        EXPECT_EQ(window->renderer().msaaSamples(), c.samples);
        EXPECT_EQ(window->width(), c.width); // an ordinary screen: every drawable pixel is drawn
        SetRenderQuality(RenderQuality::Auto);
    }
    // A window that does not follow the setting (screenshots) keeps its own multisampling.
    SetRenderQuality(RenderQuality::Low);
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.hidden = true;
    o.followQuality = false;
    std::unique_ptr<Window> fixed = Window::Open(o);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->renderer().msaaSamples(), 4);
    fixed.reset();
    Paths::SetUserDataDir("");
    std::filesystem::remove_all(dir);
}
