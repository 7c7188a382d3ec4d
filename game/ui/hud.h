#pragma once
// Small displays: the coin and gem balance labels used on several screens and the frames-per-second
// counter. They refresh themselves from the game manager's data-changed event.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}

namespace game {

class CoinAmountUI : public engine::Component {
public:
    engine::Handle<engine::Text> coinAmountText;
    void UpdateCoinUI();
    void Start() override;
};

class GemAmountUI : public engine::Component {
public:
    engine::Handle<engine::Text> amountText;
    void UpdateUI();
    // An assigned label is replaced by the one on this object (none leaves it unassigned).
    void Awake() override;
    void Start() override;
};

class FPSCounter : public engine::Component {
public:
    engine::Vec2 position{5, 5};   // screen pixels, top left of the display
    engine::Vec2 size{200, 50};    // screen pixels
    int fontSize = 40;             // pixels
    float count = 0;               // last measured frames per second

    // "fps: N" with `count` rounded to the nearest whole number, halves to the even one.
    static std::string Format(float count);

    void Start() override;
    void OnGUI() override;

private:
    engine::Routine CalculateFPS();
};

} // namespace game
