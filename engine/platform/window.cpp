#include "engine/platform/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/process_clock.h"
#include "engine/platform/render_budget.h"
#include "engine/platform/sdl_input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

SDL_Window* Win(void* w) { return static_cast<SDL_Window*>(w); }

// The start-up figure, once per process: wall time from the process's start to the first frame
// on screen, and the main thread's share of processor time in it.
void LogFirstFrame() {
    // Static, so a second RunWindowed call in the same process logs nothing.
    static bool logged = false;
    if (logged) return;
    logged = true;
    char line[128];
    std::snprintf(line, sizeof line, "Window: first frame after %.3f s (main thread %.3f s of processor time)",
                  SecondsSinceProcessStart(), ThreadProcessorSeconds());
    Log::Info(line);
}

bool InitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("Window: no video device: ") + SDL_GetError());
        return false;
    }
    // Missing gamepad support costs a warning only; the window still opens.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Window: gamepads unavailable: ") + SDL_GetError());
    return true;
}

} // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    if (!InitVideo()) return nullptr;
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // OpenGL ES 3.0 first (what phones speak), then desktop GL 3.3 core.
    for (const bool es : {true, false}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // depth lives in the renderer's own target
        SDL_Window* win = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           options.width, options.height, flags);
        if (!win) continue;
        SDL_GLContext ctx = SDL_GL_CreateContext(win);
        if (!ctx) {
            SDL_DestroyWindow(win);
            continue;
        }
        w->window_ = win;
        w->context_ = ctx;
        w->gles_ = es;
        break;
    }
    if (!w->window_) {
        Log::Error(std::string("Window: no OpenGL ES 3.0 or GL 3.3 context: ") + SDL_GetError());
        return nullptr;
    }
    w->fullscreen_ = options.fullscreen;
    w->followQuality_ = options.followQuality;
    w->msaaCap_ = options.msaaSamples;
    w->SetVSync(options.vsync);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(Win(w->window_), &dw, &dh);
    w->renderer_ = std::make_unique<GLRenderer>(&SDL_GL_GetProcAddress, w->gles_, dw, dh,
                                                options.followQuality ? 0 : options.msaaSamples);
    w->SyncSize(); // the render quality's scale and multisampling
    Log::Info(std::string("Window: ") + (w->gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context, " +
              std::to_string(dw) + "x" + std::to_string(dh) + ", drawn at " + std::to_string(w->width()) + "x" +
              std::to_string(w->height()) + ", MSAA " + std::to_string(w->renderer_->msaaSamples()));
    return w;
}

Window::~Window() {
    renderer_.reset(); // GL objects go while the context is alive
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(Win(window_));
}

int Window::width() const { return renderer_->width(); }
int Window::height() const { return renderer_->height(); }

void Window::SetFullscreen(bool on) {
    // The flag follows only a successful switch, so after a failure ToggleFullscreen() asks for
    // the same mode again.
    if (SDL_SetWindowFullscreen(Win(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    SyncSize();
}

void Window::SetVSync(bool on) {
    vsync_ = on;
    // Adaptive sync first where asked for, then plain vsync.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached when vsync is turned off or adaptive sync (-1) was refused. If plain vsync is
    // refused as well, vsync() reports false.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) vsync_ = false;
}

void Window::SyncSize() {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(Win(window_), &dw, &dh);
    SDL_GetWindowSize(Win(window_), &ww, &wh);
    drawableWidth_ = std::max(1, dw);
    drawableHeight_ = std::max(1, dh);
    if (!followQuality_) {
        renderer_->Resize(drawableWidth_, drawableHeight_);
        return;
    }
    const RenderQuality quality = GetRenderQuality();
    qualityChanges_ = RenderQualityChanges();
    ww = std::max(1, ww);
    wh = std::max(1, wh);
    // The display's pixels per window coordinate (above 1 on a high-density screen).
    const double ratio = static_cast<double>(drawableWidth_) / ww;
    const RenderBudget b = BudgetFor(quality, ratio, ww, wh);
    budget_.scale = b.scale;
    budget_.samples = std::min(b.samples, msaaCap_);
    renderer_->SetMsaaSamples(budget_.samples);
    renderer_->Resize(std::clamp(static_cast<int>(std::lround(ww * b.scale)), 1, drawableWidth_),
                      std::clamp(static_cast<int>(std::lround(wh * b.scale)), 1, drawableHeight_));
}

void Window::FollowQuality() {
    if (followQuality_ && RenderQualityChanges() != qualityChanges_) {
        SyncSize();
        Log::Info("Window: quality " + std::string(RenderQualityName(GetRenderQuality())) + ", drawn at " +
                  std::to_string(width()) + "x" + std::to_string(height()) + ", MSAA " +
                  std::to_string(renderer_->msaaSamples()));
    }
}

void Window::Present() {
    renderer_->Present(drawableWidth_, drawableHeight_);
    SDL_GL_SwapWindow(Win(window_));
}

long long RunWindowed(Scene& scene, Window& window, const WindowLoopOptions& options,
                      const std::function<bool(Scene&)>& perFrame) {
    Application::ClearQuitRequest();
    GLRenderer* renderer = &window.renderer();
    const bool added = scene.GetSystem<GLRenderer>() != renderer;
    if (added) scene.AddSystem(renderer);
    window.SyncSize();

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool paused = false;
    long long frames = 0;
    double accumulated = kGameFrameSeconds; // wall time not yet played: the first frame plays at once
    bool running = true;

    auto setPaused = [&](bool p) {
        if (!options.pauseWhenInactive || p == paused) return;
        paused = p;
        if (paused) Input::ReleaseAll();
        scene.SendApplicationPause(paused);
        last = SDL_GetPerformanceCounter(); // time spent away is not frame time
    };
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: running = false; break;
        case SDL_APP_WILLENTERBACKGROUND: setPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: setPaused(false); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: setPaused(true); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: setPaused(false); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: window.SyncSize(); break;
            case SDL_WINDOWEVENT_CLOSE: running = false; break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                  (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                window.ToggleFullscreen();
            break;
        default: break;
        }
        FeedSdlEvent(e, window.width(), window.height());
    };

    while (running && (options.maxFrames < 0 || frames < options.maxFrames)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (!running) break;
        if (paused) {
            // Keep the game state, burn no CPU: sleep until something happens.
            if (SDL_WaitEventTimeout(&e, 250)) handle(e);
            continue;
        }

        const Uint64 now = SDL_GetPerformanceCounter();
        const double measured = static_cast<double>(now - last) / frequency;
        last = now;
        if (options.fixedFrameSeconds > 0) {
            scene.Tick(static_cast<float>(options.fixedFrameSeconds));
        } else {
            // Whole game frames only; the input gathered above belongs to the first of them.
            accumulated = std::min(accumulated + measured, kGameFrameSeconds * kMaxGameFramesPerShown);
            if (accumulated + 1e-6 < kGameFrameSeconds) {
                SDL_Delay(static_cast<Uint32>((kGameFrameSeconds - accumulated) * 1000.0));
                continue; // the events stay gathered for the frame that comes
            }
            bool drawn = false;
            while (accumulated + 1e-6 >= kGameFrameSeconds && !Application::quitRequested()) {
                if (options.gameFrameReady && !options.gameFrameReady(scene)) {
                    accumulated = 0;
                    break;
                }
                accumulated -= kGameFrameSeconds;
                const bool shown = accumulated + 1e-6 < kGameFrameSeconds;
                // What is shown lies between the game frame before and this one, as far as the
                // wall time left over reaches: motion stays even when shown frames hold one game
                // frame, then two.
                if (shown)
                    renderer->KeepPoses(scene, static_cast<float>(std::max(0.0, accumulated) / kGameFrameSeconds));
                scene.Tick(static_cast<float>(kGameFrameSeconds), shown);
                drawn = shown;
                if (options.afterGameFrame) options.afterGameFrame(scene);
                if (!shown) Input::BeginFrame();
            }
            if (!drawn) renderer->Render(scene); // held: the scene as it stands
        }
        Input::BeginFrame(); // what was pressed is consumed; the next events start afresh
        window.FollowQuality(); // a choice made in the settings this frame shows from the next
        ++frames;
        if (perFrame && !perFrame(scene)) break;
        window.Present();
        if (frames == 1) LogFirstFrame();
        Texture::MakeNextDeferred(); // pictures held for later screens, one a frame once the first is shown
        if (Application::quitRequested()) break;

        // Frame pacing for a target rate (vsync may already have waited).
        const int target = Application::targetFrameRate();
        if (target > 0) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
            const double wait = 1.0 / target - spent;
            if (wait > 0.0005) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    scene.SendApplicationQuit();
    if (added) scene.RemoveSystem(renderer);
    return frames;
}

} // namespace engine
