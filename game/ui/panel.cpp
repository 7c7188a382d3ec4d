/*
 * Shows and hides a panel by switching its content object, if it has one; hiding a panel that is
 * not shown skips even the callback.
 */
#include "game/ui/panel.h"

#include "engine/core/game_object.h"

namespace game {

void GenericPanel::Show(std::function<void()> onCompleted) {
    if (engine::GameObject* c = content.get()) c->SetActive(true);
    _IsShown = true;
    if (onCompleted) onCompleted();
}

void GenericPanel::Hide(std::function<void()> onCompleted) {
    if (!_IsShown) return;
    if (engine::GameObject* c = content.get()) c->SetActive(false);
    if (onCompleted) onCompleted();
    _IsShown = false;
}

} // namespace game
