/*
 * Runs the online screen, which has two views: a choice between creating and joining a room, and
 * an entry view for the room code. Clicks and keyboard input end in the same methods, which change
 * code_ and error_ and then call Refresh to redraw the widgets from them. Requests leave through
 * the onlineHost callback, with an empty string for a new room or the code for joining one. Errors
 * come back through ShowError, wait in pendingError_ and are picked up by Update.
 */
#include "game/ui/online_panel.h"

#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/gameflow/game_manager.h"
#include "game/ui/menu_panels.h"

namespace game {

namespace {

// A key of the code's alphabet, upper case; 0 for any other.
char CodeLetter(char c) {
    // Upper-cased before the lookup, so 'b' and 'B' give the same result.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return OnlinePanel::kCodeAlphabet.find(c) == std::string_view::npos ? 0 : c;
}

// The session's message as a sentence on screen: its first letter upper case.
std::string Sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Sets the colour along with the text, because the entry message serves for both the hint and
// errors.
void SetText(const engine::Handle<engine::Text>& handle, const std::string& text, const engine::Color& color) {
    if (engine::Text* t = handle.get()) {
        t->text = text;
        t->color = color;
    }
}

} // namespace

// Only stores the message; TakePendingError shows it from Update. A second message arriving before
// that replaces the first.
void OnlinePanel::ShowError(std::string message) { pendingError_ = std::move(message); }

void OnlinePanel::Start() {
    WireClick(createButton, [this] { Create(); });
    WireClick(joinRoomButton, [this] { ShowEntry(); });
    WireClick(backButton, [this] { Back(); });
    WireClick(eraseButton, [this] { Erase(); });
    WireClick(joinButton, [this] { Join(); });
    WireClick(entryBackButton, [this] { Back(); });
    // Key i types character i of the alphabet, so the keys must be assigned in the alphabet's
    // order. The character is copied into the handler, as i is gone by the time of a click.
    for (int i = 0; i < kKeyCount; ++i) WireClick(keys[i], [this, c = kCodeAlphabet[i]] { Type(c); });
    if (engine::Text* t = entryMessage.get()) {
        // The authored hint has to be saved before the first Refresh, which writes entryHint_ back
        // into this label.
        entryHint_ = t->text;
        entryHintColor_ = t->color;
    }
    Refresh();
}

bool OnlinePanel::entering() const {
    const engine::GameObject* e = entry.get();
    return isShown() && e && e->activeSelf();
}

// The length alone is not enough: the code must also parse as a room code before Join accepts it.
bool OnlinePanel::codeComplete() const {
    engine::net::RoomCode parsed{};
    return code_.size() == kCodeLength && engine::net::ParseRoomCode(code_, parsed);
}

// Opens on the choice view with no error, even if the panel was left in the entry view.
void OnlinePanel::Show(std::function<void()> onCompleted) {
    GenericPanel::Show(std::move(onCompleted));
    error_.clear();
    if (engine::GameObject* c = choice.get()) c->SetActive(true);
    if (engine::GameObject* e = entry.get()) e->SetActive(false);
    Refresh();
}

void OnlinePanel::ShowEntry() {
    code_.clear();
    error_.clear();
    if (engine::GameObject* c = choice.get()) c->SetActive(false);
    if (engine::GameObject* e = entry.get()) e->SetActive(true);
    Refresh();
}

// Characters outside the alphabet, or beyond the full length, are dropped and leave a shown error
// in place.
void OnlinePanel::Type(char c) {
    const char letter = CodeLetter(c);
    if (!letter || code_.size() >= kCodeLength) return;
    code_ += letter;
    error_.clear(); // the player is on to something new
    Refresh();
}

void OnlinePanel::Erase() {
    if (!code_.empty()) code_.pop_back();
    error_.clear();
    Refresh();
}

void OnlinePanel::Create() {
    error_.clear();
    Refresh();
    // Forgets the last code, so an error from creating a room returns to the choice view and not
    // to the entry view.
    asked_.clear();
    if (onlineHost) onlineHost(std::string());
}

void OnlinePanel::Join() {
    // The button is disabled for an incomplete code, but the Return key comes here directly, so
    // the check is repeated.
    if (!codeComplete() || !onlineHost) return;
    error_.clear();
    Refresh();
    // Kept so that TakePendingError can put the code back if joining fails.
    asked_ = code_;
    onlineHost(code_);
}

// Goes back one step at a time: from code entry to the choice, and from the choice to the main
// menu.
void OnlinePanel::Back() {
    if (entering()) {
        Show(nullptr);
        return;
    }
    Hide(nullptr);
    if (GameManager* gm = GameManager::Instance()) gm->ShowMainMenu();
}

// Redraws everything from code_ and error_. With two characters typed, slots 0 and 1 show them and
// the rest show "_". The character keys are off while the code is full, and erase is off while it
// is empty.
void OnlinePanel::Refresh() {
    for (int i = 0; i < kCodeLength; ++i)
        if (engine::Text* t = slots[i].get())
            t->text = i < static_cast<int>(code_.size()) ? std::string(1, code_[i]) : "_";
    if (engine::Button* b = joinButton.get()) b->interactable = codeComplete();
    const bool full = code_.size() >= kCodeLength;
    for (const auto& key : keys)
        if (engine::Button* b = key.get()) b->interactable = !full;
    if (engine::Button* b = eraseButton.get()) b->interactable = !code_.empty();
    const std::string shown = Sentence(error_);
    SetText(choiceMessage, shown, errorColor);
    if (error_.empty()) SetText(entryMessage, entryHint_, entryHintColor_);
    else SetText(entryMessage, shown, errorColor);
}

// An error the app handed back: shown where the player left off. Over the main menu only: on
// another screen (the consent, a match) it waits.
void OnlinePanel::TakePendingError() {
    if (!pendingError_) return;
    GameManager* gm = GameManager::Instance();
    if (!isShown()) {
        GenericPanel* menu = gm ? gm->mainMenuPanel.get() : nullptr;
        // Returns with pendingError_ still set, so the next update tries again.
        if (!menu || !menu->isShown()) return;
        gm->HideAllPanel();
        Show(nullptr);
        // The last request was a join, so the entry view is reopened with its code. ShowEntry
        // clears code_, hence the restore after it.
        if (!asked_.empty()) {
            ShowEntry();
            code_ = asked_;
        }
    }
    // Set only now because Show and ShowEntry both clear error_. The Refresh below also draws the
    // restored code.
    error_ = std::move(*pendingError_);
    pendingError_.reset();
    Refresh();
}

void OnlinePanel::Update() {
    using engine::Input;
    using engine::Key;
    // Runs before the isShown checks, since it may be what opens the panel.
    TakePendingError();
    if (isShown() && Input::GetKeyDown(Key::Escape)) { // back, as on the other screens
        Back();
        PlayClick();
        // Stops here so that other keys pressed in the same frame are not typed after going back.
        return;
    }
    if (!entering()) return;
    // Relies on the letter keys having consecutive values: the key two after Key::A types 'C'. The
    // digits below work the same way.
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Z); ++k)
        if (Input::GetKeyDown(static_cast<Key>(k))) Type(static_cast<char>('A' + k - static_cast<int>(Key::A)));
    for (int k = static_cast<int>(Key::Num0); k <= static_cast<int>(Key::Num9); ++k)
        if (Input::GetKeyDown(static_cast<Key>(k))) Type(static_cast<char>('0' + k - static_cast<int>(Key::Num0)));
    if (Input::GetKeyDown(Key::Backspace)) Erase();
    // Handled last, so a Return pressed in the same frame as the final character submits the
    // complete code.
    if (Input::GetKeyDown(Key::Return)) Join();
}

} // namespace game
