/*
 * Copies the coin and gem balances from the game manager's data into text labels, and measures and
 * draws a frame rate. Each label is filled once at Start and again on the manager's change event.
 * The frame rate takes two paths that share `count`: a coroutine samples it, and OnGUI formats and
 * draws the latest sample.
 */
#include "game/ui/hud.h"

#include <cfenv>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/gui.h"
#include "engine/ui/text.h"
#include "game/gameflow/game_manager.h"

namespace game {

void CoinAmountUI::Start() {
    if (GameManager* gm = GameManager::Instance()) gm->onGameDataChanged.Add(this, &CoinAmountUI::UpdateCoinUI);
    // The event tells of later changes only, so the balance as it stands now is fetched here.
    UpdateCoinUI();
}

void CoinAmountUI::UpdateCoinUI() {
    engine::Log::Info(name() + " => OnCointAmountChanged");
    engine::Text* label = coinAmountText.get();
    const GameManager* gm = GameManager::Instance();
    if (!label || !gm || !gm->gameData()) return;
    label->text = std::to_string(gm->gameData()->coinAmount);
}

void GemAmountUI::Awake() {
    if (amountText) amountText = gameObject().GetComponent<engine::Text>();
}

void GemAmountUI::Start() {
    if (GameManager* gm = GameManager::Instance()) gm->onGameDataChanged.Add(this, &GemAmountUI::UpdateUI);
    UpdateUI();
}

void GemAmountUI::UpdateUI() {
    engine::Text* label = amountText.get();
    const GameManager* gm = GameManager::Instance();
    if (!label || !gm || !gm->gameData()) return;
    label->text = std::to_string(gm->gameData()->gemAmount);
}

std::string FPSCounter::Format(float count) {
    // nearbyint rounds in the current mode; the default one sends halves to the even neighbour.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // llrint has no defined result for infinity or NaN, so these show as 0. With the mode set
    // above, 2.5 gives 2 and 3.5 gives 4.
    const long long shown = std::isfinite(count) ? std::llrint(count) : 0;
    std::fesetround(previous);
    return "fps: " + std::to_string(shown);
}

void FPSCounter::Start() { StartCoroutine(CalculateFPS()); }

engine::Routine FPSCounter::CalculateFPS() {
    engine::GUI::SetDepth(2);
    for (;;) {
        // Unscaled time keeps the rate true while the time scale is 0 in a pause. A frame of 0.02
        // s gives 50.
        const float dt = scene().time().unscaledDeltaTime;
        count = dt > 0 ? 1.0f / dt : 0.0f;
        co_await engine::WaitForSeconds{0.1f};
    }
}

void FPSCounter::OnGUI() {
    const engine::Rect r{position.x, position.y, size.x, size.y};
    engine::GUI::DrawTexture(r, engine::GUI::greyTexture());
    engine::GUI::SetColor(engine::Color::White());
    engine::GUI::Label(r, Format(count), fontSize);
}

} // namespace game
