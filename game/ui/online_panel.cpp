#include "game/ui/online_panel.h"

#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/gameflow/game_manager.h"
#include "game/ui/menu_panels.h"

namespace game {

namespace {
template <class F>
void Wire(const engine::Handle<engine::Button>& button, F action) {
    if (engine::Button* b = button.get()) b->onClick += [action] {
        action();
        PlayClick();
    };
}
} // namespace

void OnlinePanel::Start() {
    Wire(createButton, [this] { Create(); });
    Wire(joinRoomButton, [this] { ShowEntry(); });
    Wire(backButton, [this] { Back(); });
    Wire(eraseButton, [this] { Erase(); });
    Wire(joinButton, [this] { Join(); });
    Wire(entryBackButton, [this] { Back(); });
    Refresh();
}

bool OnlinePanel::entering() const {
    const engine::GameObject* e = entry.get();
    return isShown() && e && e->activeSelf();
}

void OnlinePanel::Show(std::function<void()> onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    if (engine::GameObject* c = choice.get()) c->SetActive(true);
    if (engine::GameObject* e = entry.get()) e->SetActive(false);
}

void OnlinePanel::ShowEntry() {
    code_.clear();
    if (engine::GameObject* c = choice.get()) c->SetActive(false);
    if (engine::GameObject* e = entry.get()) e->SetActive(true);
    Refresh();
}

void OnlinePanel::Type(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool fits = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!fits || code_.size() >= kCodeLength) return;
    code_ += c;
    Refresh();
}

void OnlinePanel::Erase() {
    if (!code_.empty()) code_.pop_back();
    Refresh();
}

void OnlinePanel::Create() {
    if (onlineHost) onlineHost(std::string());
}

void OnlinePanel::Join() {
    if (code_.size() != kCodeLength || !onlineHost) return;
    onlineHost(code_);
}

void OnlinePanel::Back() {
    if (entering()) {
        Show(nullptr);
        return;
    }
    Hide(nullptr);
    if (GameManager* gm = GameManager::Instance()) gm->ShowMainMenu();
}

void OnlinePanel::Refresh() {
    for (int i = 0; i < kCodeLength; ++i)
        if (engine::Text* t = slots[i].get()) t->text = i < static_cast<int>(code_.size()) ? std::string(1, code_[i]) : "_";
    if (engine::Button* b = joinButton.get()) b->interactable = code_.size() == kCodeLength;
}

void OnlinePanel::Update() {
    using engine::Input;
    using engine::Key;
    if (isShown() && Input::GetKeyDown(Key::Escape)) { // back, as on the other screens
        Back();
        PlayClick();
        return;
    }
    if (!entering()) return;
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Z); ++k)
        if (Input::GetKeyDown(static_cast<Key>(k))) Type(static_cast<char>('A' + k - static_cast<int>(Key::A)));
    for (int k = static_cast<int>(Key::Num0); k <= static_cast<int>(Key::Num9); ++k)
        if (Input::GetKeyDown(static_cast<Key>(k))) Type(static_cast<char>('0' + k - static_cast<int>(Key::Num0)));
    if (Input::GetKeyDown(Key::Backspace)) Erase();
    if (Input::GetKeyDown(Key::Return)) Join();
}

} // namespace game
