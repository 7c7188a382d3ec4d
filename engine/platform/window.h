#pragma once
// The game window: an SDL2 window with an OpenGL ES 3.0 context (desktop GL 3.3 core where ES is
// not offered) and the GL renderer drawing into it.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GLRenderer;
class Scene;

struct WindowOptions {
    std::string title = "Brawlora";
    int width = 1280, height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    int msaaSamples = 4; // the most it multisamples
    bool hidden = false; // screenshots and tests need no visible window
    // Render scale and multisampling from the player's render quality (render_budget.h), followed
    // while the window runs; without it the window draws every drawable pixel with msaaSamples
    // (screenshots, which must not depend on a setting).
    bool followQuality = true;
};

class Window {
public:
    // Opens the window, or logs why not and returns nullptr (no display, no usable GL).
    static std::unique_ptr<Window> Open(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    GLRenderer& renderer() { return *renderer_; }
    bool gles() const { return gles_; }
    // Drawable size in pixels.
    int width() const;
    int height() const;

    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool vsync() const { return vsync_; }
    void SetVSync(bool on);

    // Shows the last rendered frame (scaled to the drawable when drawn at a render scale).
    void Present();
    // The drawable size changed: the renderer follows, at the render quality's scale.
    void SyncSize();
    // Follows a change of the player's render quality (when the window follows it); cheap when
    // nothing changed, so the loop calls it every frame.
    void FollowQuality();
    // Drawn pixels per logical pixel (1 without a render scale).
    double renderScale() const { return budget_.scale; }

    void* sdlWindow() const { return window_; }

private:
    Window() = default;
    void* window_ = nullptr;  // SDL_Window
    void* context_ = nullptr; // SDL_GLContext
    std::unique_ptr<GLRenderer> renderer_;
    bool gles_ = false, fullscreen_ = false, vsync_ = true;
    bool followQuality_ = true;
    int msaaCap_ = 4;
    unsigned qualityChanges_ = 0;      // RenderQualityChanges() when last applied
    struct { double scale = 1; int samples = 0; } budget_;
    int drawableWidth_ = 1, drawableHeight_ = 1;
};

// The length of one game frame in the window: the game advances in frames of exactly this much,
// as headless runs do, so a windowed match repeats like a headless one.
inline constexpr double kGameFrameSeconds = 1.0 / 60.0;
inline constexpr int kMaxGameFramesPerShown = 4;

struct WindowLoopOptions {
    long long maxFrames = -1;        // -1: until Application::Quit() or the window closes
    double fixedFrameSeconds = 0;    // > 0: every shown frame advances exactly this much (screenshots)
    bool pauseWhenInactive = true;   // focus lost or minimised: pause and sleep on events
    // When set, asked before each game frame whether it may be played now (an online match waits
    // for the other side's input): false holds the game there, the time waited is not made up
    // later, and the shown frame draws the scene as it stands.
    std::function<bool(Scene&)> gameFrameReady;
    // When set, called after each game frame played.
    std::function<void(Scene&)> afterGameFrame;
};

// Runs `scene` in `window` until the frame limit, a quit request, the window closing or
// `perFrame` (called after each rendered frame, before it is shown) returning false. Adds the
// window's renderer to the scene for the duration. Frame: input is gathered, the wall time since
// the last frame goes into an accumulator, and Scene::Tick runs with kGameFrameSeconds once for
// each whole game frame it holds (at most kMaxGameFramesPerShown; a longer stall is dropped, so
// the game slows rather than jumps); only the last of them renders, drawn between the game frame
// before it and its own by the wall time left in the accumulator (Renderer::KeepPoses), the
// frame is shown, and the
// loop sleeps until the next game frame is due (and to honour Application::targetFrameRate()). On focus loss or minimising (with pauseWhenInactive)
// components hear OnApplicationPause(true), ticking stops and the loop waits on events; on return
// they hear OnApplicationPause(false). At the end they hear OnApplicationQuit. Returns the number
// of frames run.
long long RunWindowed(Scene& scene, Window& window, const WindowLoopOptions& options = {},
                      const std::function<bool(Scene&)>& perFrame = {});

} // namespace engine
