#pragma once
// The consent screen shown over the main menu until its accept button is clicked once, and the
// text-link opener it (and the menu) use.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/gameflow/panel.h"

namespace engine {
class Button;
class Slider;
class Text;
}

namespace game {

class WelcomePanel : public GenericPanel {
public:
    static constexpr const char* TOS_KEY = "TOS_Privacy_Brawlora_Gravewake"; // 1 once accepted
    static constexpr const char* USER_AGE_KEY = "userAge";

    engine::Handle<engine::Text> yearOldText;     // shows the chosen age (a whole number)
    engine::Handle<engine::Slider> yearOldSlider; // optional
    engine::Handle<engine::Button> acceptButton;  // required
    // Whether the screen also shows when the game manager starts a match at once for testing
    // (no main menu); by default it waits for a start that opens the menu.
    bool askWhileTesting = false;

    // The age label follows the slider, rounded down.
    void OnYearOldSliderChangeValue();
    void Accept();

protected:
    void Start() override;
};

// Opens the web links inside the text label on the same object when a finger lifted on one.
class ClickableText : public engine::Component {
public:
    // Whether the first touch has just been lifted inside the label; its position (reference
    // units) in `inputPosition`.
    bool CheckForInteraction(engine::Vec2& inputPosition) const;
    // The label's pointer-click notification.
    void OnPointerClick();

    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::Text> text_;
};

} // namespace game
