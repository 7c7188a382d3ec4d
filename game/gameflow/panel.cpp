/*
 * Shows and hides a panel by switching its content object on and off, with one flag that turns a
 * Hide of a hidden panel into nothing.
 */
#include "game/gameflow/panel.h"

#include "engine/core/game_object.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"

namespace game {

void GenericPanel::Awake() {
    // Switched off directly, since Hide would return at once here: _IsShown is still false.
    if (engine::GameObject* c = content.get()) c->SetActive(false);
    if (engine::Button* b = closeButton.get()) b->onClick += [this] { Hide(nullptr); };
}

void GenericPanel::Show(std::function<void()> onCompleted) {
    if (engine::GameObject* c = content.get()) {
        c->SetActive(true);
        // Content with an animator pops in (the authored "Show" trigger, when there is one).
        if (auto* animator = c->GetComponent<engine::Animator>(); animator && animator->HasTrigger("Show"))
            animator->SetTrigger("Show");
    }
    _IsShown = true;
    if (onCompleted) onCompleted();
}

void GenericPanel::Hide(std::function<void()> onCompleted) {
    if (!_IsShown) return;
    if (engine::GameObject* c = content.get()) c->SetActive(false);
    if (onCompleted) onCompleted();
    _IsShown = false;
}

}  // namespace game
