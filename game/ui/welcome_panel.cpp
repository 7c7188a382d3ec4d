/*
 * Shows the consent content until acceptance is stored in the preferences, and opens links inside
 * text labels. WelcomePanel reads the stored flag once in Start; Accept hides the content, then
 * writes the age and the flag together. ClickableText works on its own: it polls the first touch
 * every frame, converts a lifted one to reference units and opens the link found there.
 */
#include "game/ui/welcome_panel.h"

#include <charconv>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/gameflow/game_manager.h"

namespace game {

void WelcomePanel::Start() {
    // A key never written reads as 0, which means not accepted.
    const bool accepted = engine::PlayerPrefs::GetInt(TOS_KEY, 0) != 0;
    // A game started straight into a match for testing (no main menu) asks at its next start.
    const GameManager* gm = GameManager::Instance();
    const bool skipForTesting = gm && gm->testing && !askWhileTesting;
    // Only the content is hidden, and the listeners below are added in either case.
    if (engine::GameObject* c = content.get()) c->SetActive(!accepted && !skipForTesting);
    if (engine::Button* b = acceptButton.get()) b->onClick += [this] { Accept(); };
    if (engine::Slider* s = yearOldSlider.get()) s->onValueChanged += [this](float) { OnYearOldSliderChangeValue(); };
}

void WelcomePanel::OnYearOldSliderChangeValue() {
    engine::Slider* s = yearOldSlider.get();
    engine::Text* t = yearOldText.get();
    if (!s || !t) return;
    // Rounded down, so 17.9 shows as 17 and nobody appears older than the slider says.
    t->text = std::to_string(static_cast<long long>(std::floor(s->value())));
}

void WelcomePanel::Accept() {
    if (engine::GameObject* c = content.get()) c->SetActive(false);
    // The age comes from the slider itself (the label only shows it): rounded down as the label
    // does. Without a slider the label's whole number is used.
    int age = -1;
    if (engine::Slider* s = yearOldSlider.get()) {
        age = static_cast<int>(std::floor(s->value()));
    } else if (engine::Text* t = yearOldText.get()) {
        const std::string& text = t->text;
        int parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole label must be a number: "18" gives 18, while "18+" stops at the plus sign and
        // leaves the age at -1.
        if (error == std::errc() && end == text.data() + text.size()) age = parsed;
        else engine::Log::Warning(name() + ": the age \"" + text + "\" is no whole number; none stored");
    }
    // An unread or negative age is not stored, yet the acceptance below still is.
    if (age >= 0) engine::PlayerPrefs::SetInt(USER_AGE_KEY, age);
    engine::PlayerPrefs::SetInt(TOS_KEY, 1);
    // One save after both values, so that they are written out together.
    engine::PlayerPrefs::Save();
}

void ClickableText::Start() { text_ = gameObject().GetComponent<engine::Text>(); }

bool ClickableText::CheckForInteraction(engine::Vec2& inputPosition) const {
    // Zero is what the caller gets when no touch was lifted; after a lift outside the label it
    // holds that position although the result is false.
    inputPosition = engine::Vec2(0);
    if (engine::Input::touchCount() == 0) return false;
    const engine::Touch& t = engine::Input::GetTouch(0);
    if (t.phase != engine::TouchPhase::Ended) return false;
    inputPosition = engine::Screen::ScreenToReference(t.position);
    const engine::Text* label = text_.get();
    // The clip rectangle is tested too, so a part of the label that is cut off from view does not
    // react.
    return label && label->visible() && label->rect().Contains(inputPosition) &&
           label->clipRect().Contains(inputPosition);
}

void ClickableText::Update() {
    // The toolkit's pointer-click notification: a finger lifted this frame.
    if (engine::Input::touchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended)
        OnPointerClick();
}

void ClickableText::OnPointerClick() {
    engine::Vec2 at;
    if (!CheckForInteraction(at)) return;
    // Cannot be null here: CheckForInteraction returns true only with a label.
    const engine::Text* label = text_.get();
    const int index = label->FindLinkAt(at);
    // The finger was on the label but not on a link.
    if (index < 0) return;
    // The link's id is itself the address to open.
    const std::string id = label->links()[static_cast<size_t>(index)].id;
    engine::Log::Info("OpenURL => " + id);
    engine::Application::OpenURL(id.c_str());
}

} // namespace game
