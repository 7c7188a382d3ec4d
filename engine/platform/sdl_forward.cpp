// SDL's functions as the program calls them, forwarded to libSDL2 opened on first use: the
// program does not link SDL, so a headless run never loads it nor the display and sound
// libraries it depends on (X11, Wayland, PulseAudio, ALSA ...). SDL_WasInit, SDL_InitSubSystem
// and SDL_GetError answer without the library (nothing initialised, a failure, the loader's
// message); every other function is only reached once SDL_InitSubSystem succeeded.
#include <SDL.h>

#include "engine/core/lazy_library.h"

namespace {

engine::LazyLibrary& Sdl() {
    static engine::LazyLibrary library("libSDL2-2.0.so.0");
    return library;
}

} // namespace

#define BRAWLORA_SDL_FORWARD(...) BRAWLORA_FORWARD(Sdl(), __VA_ARGS__)

extern "C" Uint32 SDL_WasInit(Uint32 flags) {
    static const auto real = reinterpret_cast<Uint32 (*)(Uint32)>(Sdl().Symbol("SDL_WasInit"));
    return real ? real(flags) : 0;
}

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    static const auto real = reinterpret_cast<int (*)(Uint32)>(Sdl().Symbol("SDL_InitSubSystem"));
    return real ? real(flags) : -1;
}

extern "C" const char* SDL_GetError(void) {
    static const auto real = reinterpret_cast<const char* (*)(void)>(Sdl().Symbol("SDL_GetError"));
    return real ? real() : Sdl().error().c_str();
}

BRAWLORA_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                     (title, x, y, w, h, flags))
BRAWLORA_SDL_FORWARD(void, SDL_Delay, (Uint32 ms), (ms))
BRAWLORA_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
BRAWLORA_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
BRAWLORA_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
BRAWLORA_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
BRAWLORA_SDL_FORWARD(void*, SDL_GL_GetProcAddress, (const char* proc), (proc))
BRAWLORA_SDL_FORWARD(void, SDL_GL_ResetAttributes, (void), ())
BRAWLORA_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
BRAWLORA_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval))
BRAWLORA_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
BRAWLORA_SDL_FORWARD(void, SDL_GameControllerClose, (SDL_GameController * controller), (controller))
BRAWLORA_SDL_FORWARD(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * controller), (controller))
BRAWLORA_SDL_FORWARD(const char*, SDL_GameControllerName, (SDL_GameController * controller), (controller))
BRAWLORA_SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int joystickIndex), (joystickIndex))
BRAWLORA_SDL_FORWARD(Uint64, SDL_GetPerformanceCounter, (void), ())
BRAWLORA_SDL_FORWARD(Uint64, SDL_GetPerformanceFrequency, (void), ())
BRAWLORA_SDL_FORWARD(SDL_Window*, SDL_GetWindowFromID, (Uint32 id), (id))
BRAWLORA_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
BRAWLORA_SDL_FORWARD(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick))
BRAWLORA_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
BRAWLORA_SDL_FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
BRAWLORA_SDL_FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
