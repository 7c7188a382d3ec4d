#pragma once
// A button: an image that a finger, the mouse or the focus keys click.
//
// A click is the finger that pressed the button being lifted over it, or Return / gamepad A while
// it has the focus, or Click() from code. A click does nothing while the button is not
// interactable or not shown, and at most one click per button is taken in a frame (two fingers,
// or a finger and a key, landing together act once: a purchase is never paid twice).
#include <string>

#include "engine/core/event.h"
#include "engine/ui/image.h"

namespace engine {

class Button : public Image {
public:
    Event<> onClick;
    bool interactable = true;
    // Reachable by the focus keys (off for buttons whose keys are elsewhere, like the in-match
    // pause button behind Escape).
    bool navigable = true;
    // Tints over `color` in each state, and the press look: slightly darker and smaller.
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.55f};
    float pressedScale = 0.95f;
    // Played through Canvas::PlaySound on every click ("": none; the game's handlers mostly play
    // their own sound after their action).
    std::string clickSound;

    // Clicks from code: the same rules as a tap.
    void Click();
    bool isPressed() const { return pressed_; }

    void Draw() override;
    bool interactive() const override { return true; }
    bool selectable() const override { return navigable && interactable; }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&, bool inside) override;
    void OnPointerCancel() override { pressed_ = false; }
    void OnSubmit() override { Click(); }
    void OnDisable() override { pressed_ = false; }

protected:
    // What a click does besides raising onClick (toggles flip).
    virtual void Clicked() {}
    // The rectangle the press look draws in.
    Rect PressedRect() const;

private:
    bool pressed_ = false;
    unsigned long long lastClickFrame_ = ~0ull;
};

// A button that flips between on and off, drawn as a box with a check mark.
class Toggle : public Button {
public:
    bool isOn = false;
    Event<bool> onValueChanged;
    Color checkColor{0.2f, 0.8f, 0.35f, 1.0f};

    void SetIsOnWithoutNotify(bool on) { isOn = on; }
    void DrawOverChildren() override;

protected:
    void Clicked() override;
};

} // namespace engine
