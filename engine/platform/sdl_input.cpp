/*
 * Translates one SDL event at a time into calls on Input, converting positions to drawable pixels
 * and keys, buttons and axes to the engine's own enums. Keyboard, mouse and touch events pass
 * straight through, while gamepads also need a table of open handles that lives between events. A
 * device event adds or removes an entry there, and CloseSdlGamepads empties the table at the end.
 */
#include "engine/platform/sdl_input.h"

#include <map>

#include "engine/core/log.h"
#include "engine/platform/input.h"

namespace engine {

namespace {

// Open handles by joystick instance id. The map holds raw pointers, so its own destruction closes
// nothing: each handle must be closed before its entry goes.
std::map<SDL_JoystickID, SDL_GameController*>& Controllers() {
    static std::map<SDL_JoystickID, SDL_GameController*> c;
    return c;
}

Key MapKey(SDL_Keycode k) {
    // Letters and digits map by offset, so Key must keep A to Z and Num0 to Num9 consecutive and
    // in order: SDLK_c is 2 past SDLK_a and becomes Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_F11: return Key::F11;
    default: return Key::Unknown;
    }
}

Vec2 FingerPixels(const SDL_TouchFingerEvent& f, int w, int h) {
    return Vec2(f.x * static_cast<float>(w), f.y * static_cast<float>(h));
}

// SDL reports mouse positions in window coordinates, which differ from drawable pixels on
// high-density displays.
Vec2 MousePixels(Uint32 windowId, int x, int y, int w, int h) {
    // Starting from the drawable size makes the scale 1 when the window id is no longer known.
    int ww = w, wh = h;
    if (SDL_Window* win = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(win, &ww, &wh);
    // With a 1280 wide window and a 2560 wide drawable, x = 100 becomes 200. The lower bound of 1
    // avoids dividing by zero.
    return Vec2(static_cast<float>(x) * w / std::max(1, ww), static_cast<float>(y) * h / std::max(1, wh));
}

} // namespace

bool FeedSdlEvent(const SDL_Event& e, int w, int h) {
    switch (e.type) {
    case SDL_FINGERDOWN:
        Input::TouchDown(static_cast<long long>(e.tfinger.fingerId), FingerPixels(e.tfinger, w, h));
        return true;
    case SDL_FINGERMOTION:
        Input::TouchMove(static_cast<long long>(e.tfinger.fingerId), FingerPixels(e.tfinger, w, h));
        return true;
    case SDL_FINGERUP:
        Input::TouchUp(static_cast<long long>(e.tfinger.fingerId), FingerPixels(e.tfinger, w, h));
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true; // already seen as a finger
        Input::MouseMove(MousePixels(e.motion.windowID, e.motion.x, e.motion.y, w, h));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The finger event has already reported this press; it still counts as input, hence true.
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        Input::MouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                           MousePixels(e.button.windowID, e.button.x, e.button.y, w, h));
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
        // A flipped wheel reports negated amounts, so negating them again gives one sign
        // convention for both settings.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Input::MouseWheel(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Input::KeyChange(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        return true;
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
        if (!c) {
            Log::Warning(std::string("Input: cannot open gamepad: ") + SDL_GetError());
            return true;
        }
        // The added event carries a device index, but later button, axis and removal events carry
        // the instance id, so the table and Input use the latter.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (Controllers().count(id)) {
            // Opening a controller twice only raises SDL's reference count, so this gives back the
            // extra reference and leaves the stored handle usable.
            SDL_GameControllerClose(c); // already open (added at start and announced again)
            return true;
        }
        Controllers()[id] = c;
        const char* name = SDL_GameControllerName(c);
        Input::GamepadConnected(id, name ? name : "gamepad");
        Log::Info(std::string("Input: gamepad connected: ") + (name ? name : "gamepad"));
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = Controllers().find(e.cdevice.which);
        if (it != Controllers().end()) {
            SDL_GameControllerClose(it->second);
            Controllers().erase(it);
        }
        // Sent even when the table has no entry for the id.
        Input::GamepadDisconnected(e.cdevice.which);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // The cast keeps SDL's number, so GamepadButton must follow SDL's button order. Numbers
        // from Count up are dropped but still reported as handled.
        if (e.cbutton.button < static_cast<int>(GamepadButton::Count))
            Input::GamepadButtonChange(e.cbutton.which, static_cast<GamepadButton>(e.cbutton.button),
                                       e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        // Axes are cast the same way; a raw value of 32767 becomes 1.
        if (e.caxis.axis < static_cast<int>(GamepadAxis::Count))
            Input::GamepadAxisChange(e.caxis.which, static_cast<GamepadAxis>(e.caxis.axis),
                                     static_cast<float>(e.caxis.value) / 32767.0f);
        return true;
    default: return false;
    }
}

void CloseSdlGamepads() {
    for (auto& [id, c] : Controllers()) {
        SDL_GameControllerClose(c);
        Input::GamepadDisconnected(id);
    }
    // Cleared only after the loop, since erasing inside it would invalidate the iteration. A
    // second call then finds nothing to close.
    Controllers().clear();
}

} // namespace engine
