#pragma once
// The main menu's ONLINE panel: create a room, or enter the code of one to join, on the keyboard
// or on the panel's own keypad (a phone has no keyboard). The duel itself is the app's: the panel
// hands the choice to `onlineHost`, and the app hands back why a room could not be made or joined
// with `ShowError`.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/net/protocol.h"
#include "game/gameflow/panel.h"

namespace engine {
class Button;
class Text;
}

namespace game {

class OnlinePanel : public GenericPanel {
public:
    static constexpr int kCodeLength = static_cast<int>(engine::net::kRoomCodeLength);
    // The letters and digits a room code is made of: one keypad key each, in this order.
    static constexpr std::string_view kCodeAlphabet = engine::net::kRoomCodeAlphabet;
    static constexpr int kKeyCount = static_cast<int>(kCodeAlphabet.size());

    // Set by the app: starts the online duel, creating a room (an empty code) or joining the room
    // of the code. Without it the menu has no ONLINE button.
    static inline std::function<void(const std::string& code)> onlineHost;

    // Called by the app when creating or joining failed, with the session's message ("no room
    // has this code"). A panel on screen shows it at once; otherwise the next panel to come up
    // opens over the main menu with it, at the step that failed (the entry keeps the code).
    // Call it on the game's thread; the panel picks it up in its next frame.
    static void ShowError(std::string message);

    engine::Handle<engine::GameObject> choice, entry; // the two steps, one shown at a time
    engine::Handle<engine::Button> createButton, joinRoomButton, backButton;
    engine::Handle<engine::Button> eraseButton, joinButton, entryBackButton;
    engine::Handle<engine::Button> keys[kKeyCount]; // optional; key i types kCodeAlphabet[i]
    engine::Handle<engine::Text> slots[kCodeLength];
    // Optional, one on each step: the last error; the entry's shows its authored hint otherwise.
    engine::Handle<engine::Text> choiceMessage, entryMessage;
    engine::Color errorColor{1.0f, 0.55f, 0.5f};

    const std::string& code() const { return code_; }
    const std::string& error() const { return error_; }
    bool entering() const;
    // Whether the code typed so far names a room: complete, and of the alphabet only.
    bool codeComplete() const;

    void Show(std::function<void()> onCompleted = nullptr) override; // at the choice
    void ShowEntry();
    // A letter or digit of the alphabet at the end of the code (lower case counts as upper; any
    // other character, or one past the code's length, is refused), or the last one removed.
    void Type(char c);
    void Erase();
    void Create();
    void Join(); // nothing until the code is complete
    void Back(); // from the entry to the choice, from the choice to the main menu (also Escape)

protected:
    void Start() override;
    void Update() override;

private:
    void Refresh();
    void TakePendingError();
    std::string code_;
    std::string error_;
    std::string entryHint_;
    engine::Color entryHintColor_;

    // The last code handed to the app (empty: a new room), and the error it handed back that no
    // panel has shown yet: the app may have built the menus' scene anew meanwhile.
    static inline std::string asked_;
    static inline std::optional<std::string> pendingError_;
};

} // namespace game
