#pragma once
// The main menu's ONLINE panel: create a room or type the code of one to join. The duel itself is
// the app's: the panel hands the choice to `onlineHost`.
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "game/gameflow/panel.h"

namespace engine {
class Button;
class Text;
}

namespace game {

class OnlinePanel : public GenericPanel {
public:
    static constexpr int kCodeLength = 6;
    // Set by the app: starts the online duel, creating a room (an empty code) or joining the room
    // of the code. Without it the menu has no ONLINE button.
    static inline std::function<void(const std::string& code)> onlineHost;

    engine::Handle<engine::GameObject> choice, entry; // the two steps, one shown at a time
    engine::Handle<engine::Button> createButton, joinRoomButton, backButton;
    engine::Handle<engine::Button> eraseButton, joinButton, entryBackButton;
    engine::Handle<engine::Text> slots[kCodeLength];

    const std::string& code() const { return code_; }
    bool entering() const;

    void Show(std::function<void()> onCompleted = nullptr) override; // at the choice
    void ShowEntry();
    // A letter or digit at the end of the code (others are ignored), or the last one removed.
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
    std::string code_;
};

} // namespace game
