// The browser back end of window.h (emscripten's html5.h): a WebGL 2 context on the page's
// full-window canvas, DOM touch, mouse and keyboard events and the Gamepad API fed to Input, and
// the frame loop on emscripten_set_main_loop (the browser's animation frames).
//
// Differences from the SDL back end a caller must know:
// - RunWindowed never returns: the browser owns the loop. The scene, the window and `perFrame`
//   must outlive the call (keep them on the heap). When the loop stops (a frame limit, a quit
//   request or `perFrame` returning false) the scene hears OnApplicationQuit and the page stays.
// - The drawable follows the canvas's CSS size times a render scale, checked every frame: the
//   device pixel ratio within a budget that the player's render quality sets (RenderBudget), and
//   multisampling only where it pays.
// - Page hidden / shown (another tab, the phone's home button) is application pause / resume;
//   the browser stops animation frames while hidden anyway.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/render_quality.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/render_budget.h"
#include "engine/platform/web_input.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
// The renderer's list of GL functions; with prototypes, so each name links to WebGL's function.
#define GL_GLEXT_PROTOTYPES
#include "engine/render/gl_api.h"

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";

// The renderer loads its GL entry points by name; in WebGL they are linked statically, so the
// loader hands out the addresses of the functions on the renderer's own list.
void* WebGLProc(const char* name) {
    struct Entry { const char* name; void* address; };
#define BRAWLORA_WEB_GL_ENTRY(type, fn) {"gl" #fn, reinterpret_cast<void*>(&gl##fn)},
    static const Entry entries[] = {BRAWLORA_GL_FUNCTIONS(BRAWLORA_WEB_GL_ENTRY)};
#undef BRAWLORA_WEB_GL_ENTRY
    for (const Entry& e : entries)
        if (std::strcmp(e.name, name) == 0) return e.address;
    return nullptr;
}

// How finely the page draws follows the player's render quality (render_budget.h).
RenderBudget g_budget; // the one in force

// The canvas's size in drawn pixels: its CSS size times the budget's scale.
RenderBudget CanvasPixels(int& width, int& height) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const RenderBudget budget = BudgetFor(GetRenderQuality(), emscripten_get_device_pixel_ratio(), cssWidth, cssHeight);
    width = std::max(1, static_cast<int>(std::lround(cssWidth * budget.scale)));
    height = std::max(1, static_cast<int>(std::lround(cssHeight * budget.scale)));
    return budget;
}

// --- input -----------------------------------------------------------------------------------
// DOM events arrive between frames. They are queued and replayed after Input::BeginFrame, as the
// SDL loop polls its events, so a tap inside one frame still reads Began, then Ended.
struct InputQueue {
    std::vector<std::function<void()>> pending;
    double pixelsPerCssPixel = 1; // updated with the drawable size
    web::GamepadFeed gamepads;
    bool pageHidden = false, blurred = false;

    Vec2 Pixels(long x, long y) const {
        return Vec2(static_cast<float>(x * pixelsPerCssPixel), static_cast<float>(y * pixelsPerCssPixel));
    }
    void Replay() {
        std::vector<std::function<void()>> now;
        now.swap(pending);
        for (const auto& call : now) call();
    }
};

InputQueue& Queue() {
    static InputQueue q;
    return q;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    InputQueue& q = Queue();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const long long id = t.identifier;
        const Vec2 p = q.Pixels(t.targetX, t.targetY);
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: q.pending.push_back([id, p] { Input::TouchDown(id, p); }); break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: q.pending.push_back([id, p] { Input::TouchMove(id, p); }); break;
        case EMSCRIPTEN_EVENT_TOUCHEND: q.pending.push_back([id, p] { Input::TouchUp(id, p); }); break;
        default: q.pending.push_back([id] { Input::TouchCancel(id); }); break;
        }
    }
    return EM_TRUE; // no scrolling, zooming or emulated mouse events
}

// DOM buttons: 0 left, 1 middle, 2 right; ours: 0 left, 1 right, 2 middle.
int MouseButtonIndex(unsigned short domButton) {
    return domButton == 0 ? 0 : domButton == 2 ? 1 : domButton == 1 ? 2 : -1;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    InputQueue& q = Queue();
    const Vec2 p = q.Pixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        q.pending.push_back([p] { Input::MouseMove(p); });
        return EM_FALSE;
    }
    const int button = MouseButtonIndex(e->button);
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    q.pending.push_back([button, down, p] { Input::MouseButton(button, down, p); });
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const Key key = web::KeyFromCode(e->code);
    if (key == Key::Unknown) return EM_FALSE; // the browser's own keys keep working
    if (key == Key::F11) return EM_FALSE;     // the browser's fullscreen
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (!e->repeat) Queue().pending.push_back([key, down] { Input::KeyChange(key, down); });
    return EM_TRUE; // arrows and space must not scroll the page
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    // Keys and fingers held while the page loses focus never report their release.
    Queue().pending.push_back([] { Input::ReleaseAll(); });
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Queue().pageHidden = e->hidden;
    return EM_FALSE;
}

void SampleGamepads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int slots = emscripten_get_num_gamepads();
    for (int slot = 0; slot < slots; ++slot) {
        EmscriptenGamepadEvent state{};
        web::GamepadSample sample;
        if (emscripten_get_gamepad_status(slot, &state) == EMSCRIPTEN_RESULT_SUCCESS && state.connected) {
            sample.connected = true;
            sample.name = state.id;
            for (int b = 0; b < state.numButtons; ++b) {
                sample.pressed.push_back(state.digitalButton[b]);
                sample.values.push_back(state.analogButton[b]);
            }
            sample.axes.assign(state.axis, state.axis + state.numAxes);
        }
        Queue().gamepads.Sample(slot, sample);
    }
}

void ListenToInput() {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
}

// --- the loop --------------------------------------------------------------------------------
struct Loop {
    Scene* scene = nullptr;
    Window* window = nullptr;
    GLRenderer* renderer = nullptr;
    WindowLoopOptions options;
    std::function<bool(Scene&)> perFrame;
    double lastMs = 0;
    double accumulated = kGameFrameSeconds; // wall time not yet played: the first frame plays at once
    long long frames = 0;
    bool paused = false;
    bool inputConsumed = true; // the last animation frame played a game frame, which took its input
};

Loop g_loop; // lives as long as the page

void SetPaused(Loop& loop, bool paused) {
    if (!loop.options.pauseWhenInactive || paused == loop.paused) return;
    loop.paused = paused;
    if (paused) Input::ReleaseAll();
    loop.scene->SendApplicationPause(paused);
    loop.lastMs = emscripten_get_now(); // time spent away is not frame time
}

void Stop(Loop& loop) {
    emscripten_cancel_main_loop();
    loop.scene->SendApplicationQuit();
    loop.scene->RemoveSystem(loop.renderer);
    Log::Info("Window: loop ended after " + std::to_string(loop.frames) + " frames");
}

void Frame(void* arg) {
    Loop& loop = *static_cast<Loop*>(arg);
    InputQueue& q = Queue();
    // Presses gathered in an animation frame that played no game frame stay for the next one.
    if (loop.inputConsumed) Input::BeginFrame();
    SampleGamepads();
    q.Replay();
    SetPaused(loop, q.pageHidden);
    if (loop.paused) return;

    loop.window->SyncSize();
    const double now = emscripten_get_now();
    const double measured = (now - loop.lastMs) / 1000.0;
    loop.lastMs = now;
    if (loop.options.fixedFrameSeconds > 0) {
        loop.scene->Tick(static_cast<float>(loop.options.fixedFrameSeconds));
    } else {
        // Whole game frames only, as the desktop window plays them, so a match in the page is as
        // repeatable as a headless one whatever the display's refresh rate.
        loop.accumulated = std::min(loop.accumulated + measured, kGameFrameSeconds * kMaxGameFramesPerShown);
        if (loop.accumulated + 1e-6 < kGameFrameSeconds) {
            loop.inputConsumed = false; // nothing played: the canvas keeps the frame it shows
            return;
        }
        bool drawn = false;
        while (loop.accumulated + 1e-6 >= kGameFrameSeconds && !Application::quitRequested()) {
            // An online match holds its game frame until the other side's input is in.
            if (loop.options.gameFrameReady && !loop.options.gameFrameReady(*loop.scene)) {
                loop.accumulated = 0;
                break;
            }
            loop.accumulated -= kGameFrameSeconds;
            const bool shown = loop.accumulated + 1e-6 < kGameFrameSeconds;
            if (shown)
                loop.renderer->KeepPoses(*loop.scene,
                                         static_cast<float>(std::max(0.0, loop.accumulated) / kGameFrameSeconds));
            loop.scene->Tick(static_cast<float>(kGameFrameSeconds), shown);
            drawn = shown;
            if (loop.options.afterGameFrame) loop.options.afterGameFrame(*loop.scene);
            if (!shown) Input::BeginFrame();
        }
        if (!drawn && loop.options.gameFrameReady) loop.renderer->Render(*loop.scene); // held: the scene as it stands
    }
    loop.inputConsumed = true;
    ++loop.frames;
    const bool more = !loop.perFrame || loop.perFrame(*loop.scene);
    loop.window->Present();
    if (!more || Application::quitRequested() || (loop.options.maxFrames >= 0 && loop.frames >= loop.options.maxFrames))
        Stop(loop);
}

} // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2; // WebGL 2 is OpenGL ES 3.0
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;     // depth lives in the renderer's own target
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE; // so does multisampling
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        Log::Error("Window: WebGL 2 is not available in this browser");
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);

    std::unique_ptr<Window> w(new Window());
    w->context_ = reinterpret_cast<void*>(context);
    w->gles_ = true;
    w->vsync_ = true; // animation frames follow the display
    int width = 0, height = 0;
    g_budget = CanvasPixels(width, height);
    emscripten_set_canvas_element_size(kCanvas, width, height);
    w->renderer_ =
        std::make_unique<GLRenderer>(&WebGLProc, true, width, height, std::min(options.msaaSamples, g_budget.samples));
    ListenToInput();
    Log::Info("Window: WebGL 2 context, " + std::to_string(width) + "x" + std::to_string(height) + " (render scale " +
              std::to_string(g_budget.scale) + "), MSAA " + std::to_string(w->renderer_->msaaSamples()));
    return w;
}

Window::~Window() {
    renderer_.reset(); // GL objects go while the context is alive
    if (context_)
        emscripten_webgl_destroy_context(
            static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context_)));
}

int Window::width() const { return renderer_->width(); }
int Window::height() const { return renderer_->height(); }

void Window::SetFullscreen(bool on) {
    // Browsers grant fullscreen only inside a user gesture; the page's own button asks for it.
    const EMSCRIPTEN_RESULT result =
        on ? emscripten_request_fullscreen(kCanvas, EM_TRUE) : emscripten_exit_fullscreen();
    if (result == EMSCRIPTEN_RESULT_SUCCESS || result == EMSCRIPTEN_RESULT_DEFERRED) fullscreen_ = on;
}

void Window::SetVSync(bool on) { vsync_ = true; } // animation frames are always in step with the display

void Window::SyncSize() {
    int width = 0, height = 0;
    const RenderBudget budget = CanvasPixels(width, height);
    if ((budget.samples > 1) != (g_budget.samples > 1)) {
        // Multisampling on or off (the quality setting, a new screen size): a renderer made anew,
        // which uploads meshes and textures again as they are drawn.
        Scene* scene = g_loop.renderer == renderer_.get() ? g_loop.scene : nullptr;
        if (scene) scene->RemoveSystem(renderer_.get());
        renderer_.reset();
        renderer_ = std::make_unique<GLRenderer>(&WebGLProc, true, width, height, budget.samples);
        if (scene) {
            scene->AddSystem(renderer_.get());
            g_loop.renderer = renderer_.get();
        }
        Log::Info("Window: MSAA " + std::to_string(renderer_->msaaSamples()) + " at render scale " +
                  std::to_string(budget.scale));
    }
    g_budget = budget;
    int current = 0, currentHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &current, &currentHeight);
    if (current != width || currentHeight != height) emscripten_set_canvas_element_size(kCanvas, width, height);
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    Queue().pixelsPerCssPixel = cssWidth > 0 ? width / cssWidth : 1.0;
    renderer_->Resize(width, height);
}

void Window::Present() { renderer_->Present(); } // the browser shows the canvas when the frame returns

long long RunWindowed(Scene& scene, Window& window, const WindowLoopOptions& options,
                      const std::function<bool(Scene&)>& perFrame) {
    Application::ClearQuitRequest();
    Loop& loop = g_loop;
    loop.scene = &scene;
    loop.window = &window;
    loop.renderer = &window.renderer();
    loop.options = options;
    loop.perFrame = perFrame;
    loop.frames = 0;
    loop.lastMs = emscripten_get_now();
    loop.accumulated = kGameFrameSeconds;
    loop.inputConsumed = true;
    if (scene.GetSystem<GLRenderer>() != loop.renderer) scene.AddSystem(loop.renderer);
    window.SyncSize();
    // 0 frames per second: on the browser's animation frames. Simulating an infinite loop unwinds
    // the caller's stack, so nothing after this call runs.
    emscripten_set_main_loop_arg(Frame, &loop, 0, EM_TRUE);
    return loop.frames;
}

} // namespace engine
