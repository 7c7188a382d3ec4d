#pragma once
// The root of a user interface: lays out, draws and routes input to the widgets below its object.
//
// Every frame (Update, unscaled: the interface keeps working while the game is paused) the canvas
// lays out its widgets, routes each finger (touch, or the mouse as a finger) and the menu keys,
// and in the immediate-mode pass draws them in hierarchy order.
//
// Fingers: each finger is routed on its own, so several can act at once. A finger that goes down
// on an interactive widget belongs to that widget until it is lifted; nothing else hears it (a
// thumb on a joystick never presses a button under the other thumb, and a button is clicked only
// by the finger that pressed it). A finger that starts on a button inside a scroll view and then
// drags is handed to the scroll view, and the button is not clicked.
//
// The mouse wheel scrolls the scroll view under the pointer.
//
// Keys and gamepads: arrows / d-pad / left stick move a visible focus between the selectable
// widgets (those after the last shown modal widget), Return / Enter / gamepad A submits the
// focused one, Escape / gamepad B raises onBack. The first navigation key with nothing focused
// focuses the first selectable widget. While focus scopes are shown, the focus keeps inside them.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/widget.h"

namespace engine {

class Canvas : public Component {
public:
    // 0 scales the reference canvas with the screen's width, 1 with its height (phones in
    // landscape: the height stays 1080 reference units and wider screens get more width).
    float matchWidthOrHeight = 1.0f;
    // Margins kept free of controls on screens wider than 16:9 (the notch and rounded corners
    // of long phones), reference units, and how much wider than 16:9 a screen must be for them.
    float longScreenSideMargin = 72.0f;
    float longScreenAspect = 2.0f;
    // Draw layer (Draw2D) of this canvas.
    int layer = 0;
    // Finger travel (reference units) after which a scroll view takes a finger from a button.
    float dragThreshold = 24.0f;
    // Whether arrows, Return and Escape drive the focus (off while the keys steer fighters).
    bool keyNavigation = true;
    Color focusColor{1.0f, 0.85f, 0.2f, 1.0f};

    // Escape or gamepad B.
    Event<> onBack;

    // Plays a named sound for widgets that have one (buttons' clickSound); the game sets it.
    static std::function<void(const std::string&)>& soundPlayer();
    static void PlaySound(const std::string& name);

    // The whole screen and the part of it controls keep to, reference units.
    Rect screenRect() const;
    Rect safeArea() const;

    Widget* focused() const { return focus_.get(); }
    void SetFocus(Widget* widget);
    // The widgets keys can reach now, in drawing order.
    std::vector<Widget*> NavigableWidgets();
    // Topmost widget at a point that takes pointers (interactive or raycastTarget), or none.
    Widget* HitTest(const Vec2& point);

    // Lays out every visible widget now (the canvas does this itself every frame).
    void Layout();

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnDisable() override;

private:
    struct Finger {
        Handle<Widget> widget;
        Vec2 press{0}, last{0};
        bool dragging = false;
    };
    void Collect(Transform& t, std::vector<Widget*>& out);
    void LayoutTree(Transform& t, const Rect& parent, float parentScale, float parentAlpha, const Rect& clip);
    void DrawTree(Transform& t);
    void RoutePointers();
    void RouteWheel();
    void RouteKeys();
    void Move(const Vec2& direction);
    size_t ModalStart(const std::vector<Widget*>& widgets) const;
    void DrawFocus();

    std::vector<Widget*> order_; // visible widgets in drawing order, from the last layout
    std::unordered_map<long long, Finger> fingers_;
    Handle<Widget> focus_;
    bool stickCentred_ = true;
};

} // namespace engine
