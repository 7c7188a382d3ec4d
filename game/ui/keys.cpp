/*
 * Polls the keyboard and gamepads each frame and turns them into stick movement and panel changes.
 * JoystickKeys gathers input into one Push per on-screen stick, then applies both. PanelKeys gets
 * "back" from the canvas and polls Start and Escape itself; the two routes meet in TogglePause,
 * where a stored frame number keeps one key press from acting twice.
 */
#include "game/ui/keys.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick.h"
#include "game/gameflow/game_manager.h"
#include "game/ui/match_screens.h"
#include "game/ui/menu_panels.h"
#include "game/ui/player_customization_panel.h"

namespace game {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::Key;
using engine::Vec2;

namespace {

struct Push {
    Vec2 axis{0};
    bool release = false;
    // Sums may leave the -1 to 1 range: D and the right arrow driving the same stick give 2, which
    // Apply clamps to 1.
    Push& operator+=(const Push& o) {
        axis += o.axis;
        release |= o.release;
        return *this;
    }
};

bool Shown(const engine::Joystick* j) { return j && j->gameObject().activeInHierarchy(); }

Push ReadKeys(Key l, Key r, Key u, Key d, Key release, int padIndex, float deadZone) {
    Push push;
    push.axis = Vec2((Input::GetKey(r) ? 1.0f : 0.0f) - (Input::GetKey(l) ? 1.0f : 0.0f),
                     (Input::GetKey(u) ? 1.0f : 0.0f) - (Input::GetKey(d) ? 1.0f : 0.0f));
    push.release = Input::GetKeyDown(release);
    const auto pads = Input::gamepads();
    if (padIndex < static_cast<int>(pads.size())) {
        // padIndex is a position in the list of connected pads; the entry found there is the id
        // the input calls take.
        const int pad = pads[static_cast<size_t>(padIndex)];
        const Vec2 stick(Input::GetAxis(pad, GamepadAxis::LeftX), -Input::GetAxis(pad, GamepadAxis::LeftY));
        // Past the dead zone the pad replaces the keys instead of adding to them. At 0.2, a stick
        // at (0.1, 0.1) has length 0.14 and leaves the keys in charge.
        if (glm::length(stick) > deadZone) push.axis = stick;
        push.release |= Input::GetButtonDown(pad, GamepadButton::A);
    }
    return push;
}

void Apply(engine::Joystick* j, const Push& push) {
    if (!Shown(j)) return;
    // Released before the new axis is set; otherwise letting go of the direction keys in the same
    // frame would centre the stick first.
    if (push.release) j->ReleasePushedOut();
    j->SetAxis(glm::clamp(push.axis, Vec2(-1), Vec2(1)));
}

bool IsShown(const engine::Handle<GenericPanel>& panel) {
    const GenericPanel* p = panel.get();
    return p && p->isShown();
}

} // namespace

void JoystickKeys::Update() {
    engine::Joystick* l = left.get();
    engine::Joystick* r = right.get();
    Push pushes[2];
    // With both sticks shown, or neither, a is the left push and b the right. With one shown, both
    // references name that stick's push, which is why input is added and not assigned.
    Push& a = pushes[Shown(l) || !Shown(r) ? 0 : 1];
    Push& b = pushes[Shown(r) || !Shown(l) ? 1 : 0];
    a += ReadKeys(Key::A, Key::D, Key::W, Key::S, Key::Space, 0, gamepadDeadZone);
    b += ReadKeys(Key::Left, Key::Right, Key::Up, Key::Down, Key::Return, 1, gamepadDeadZone);
    Apply(l, pushes[0]);
    Apply(r, pushes[1]);
}

void PanelKeys::Start() {
    if (engine::Canvas* c = canvas.get()) c->onBack += [this] { Back(); };
}

bool PanelKeys::InMatch() const {
    const GameManager* gm = GameManager::Instance();
    return gm && IsShown(gm->playingGamePanel) && !IsShown(gm->pausePanel);
}

void PanelKeys::Update() {
    const bool inMatch = InMatch();
    if (engine::Canvas* c = canvas.get()) c->keyNavigation = !inMatch;
    bool start = false;
    for (int pad : Input::gamepads()) start |= Input::GetButtonDown(pad, GamepadButton::Start);
    // In a match the canvas leaves the keys alone: Escape pauses here.
    if (inMatch && Input::GetKeyDown(Key::Escape)) start = true;
    if (start) TogglePause();
}

// Asking also claims the frame: the first call returns false and later ones in that frame true.
// Call it only when about to act.
bool PanelKeys::HandledThisFrame() {
    const unsigned long long frame = scene().time().frameCount;
    if (frame == handledFrame_) return true;
    handledFrame_ = frame;
    return false;
}

void PanelKeys::TogglePause() {
    GameManager* gm = GameManager::Instance();
    if (!gm || HandledThisFrame()) return;
    // The pause panel is asked first, as the in-match screen may still be shown beneath it.
    if (IsShown(gm->pausePanel)) {
        if (auto* pause = dynamic_cast<PausePanel*>(gm->pausePanel.get())) pause->Resume();
    } else if (IsShown(gm->playingGamePanel)) {
        if (auto* playing = dynamic_cast<PlayingGamePanel*>(gm->playingGamePanel.get())) playing->Pause();
    }
}

void PanelKeys::Back() {
    GameManager* gm = GameManager::Instance();
    if (!gm || (consent && consent->activeInHierarchy())) return;
    // This branch comes before the HandledThisFrame call below: TogglePause claims the frame
    // itself and would do nothing if it were already claimed.
    if (IsShown(gm->pausePanel) || IsShown(gm->playingGamePanel)) {
        TogglePause();
        return;
    }
    if (HandledThisFrame()) return;
    // One press closes one panel, the first shown in this order.
    if (IsShown(gm->settingPanel)) {
        gm->settingPanel->Hide(nullptr);
    } else if (IsShown(gm->shopPanel)) {
        gm->shopPanel->Hide(nullptr);
    } else if (IsShown(gm->playerCustomizationPanel)) {
        gm->playerCustomizationPanel->Hide(nullptr);
        gm->ShowMainMenu();
        PlayClick();
    } else if (IsShown(gm->endGamePanel)) {
        gm->ShowMainMenu();
        PlayClick();
    }
}

} // namespace game
