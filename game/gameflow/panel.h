#pragma once
// Every screen is a panel: its visible contents hang under one scene object, `content`, which is
// active exactly while the panel is shown. Panels live for the whole run and are only shown and
// hidden; the game manager routes the main ones.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

class IPanel {
public:
    virtual ~IPanel() = default;
    // `onCompleted` may be empty.
    virtual void Show(std::function<void()> onCompleted) = 0;
    virtual void Hide(std::function<void()> onCompleted) = 0;
};

class GenericPanel : public engine::Component, public IPanel {
public:
    std::string _Id;                             // authored; nothing reads it
    engine::Handle<engine::GameObject> content;  // root of what the panel shows
    engine::Handle<engine::Button> closeButton;  // optional: hides the panel when clicked

    const std::string& ID() const { return _Id; }
    bool isShown() const { return _IsShown; }

    // Activates `content` (again, when already shown) and calls `onCompleted`.
    void Show(std::function<void()> onCompleted = nullptr) override;
    // Nothing when hidden. Otherwise deactivates `content`, calls `onCompleted` (which still sees
    // the panel as shown), then marks it hidden.
    void Hide(std::function<void()> onCompleted = nullptr) override;

protected:
    // Every panel starts hidden, whatever the authored scene says; the close button calls the
    // most-derived Hide. Derived panels that override this run it first.
    void Awake() override;

    bool _IsShown = false;
};

}  // namespace game
