#pragma once
// The user-interface toolkit's base: a Widget is a component with a rectangle laid out inside its
// parent widget's rectangle (or the canvas's safe area), drawn by the Canvas above it in hierarchy
// order (parents before children, earlier siblings below later ones).
//
// Layout, in reference units with y down (see Screen): the anchors pick a box inside the parent
// rectangle as fractions of it (equal anchors: a point); the widget's rectangle is that box grown
// by `size` and moved so that its `pivot` (a fraction of the widget's own rectangle) sits at the
// anchor box's pivot point plus `position`. The object's transform is the animator's handle on a
// widget: its local position (x, y in reference units) is added to `position`, its local scale
// (x) scales the widget and everything under it about the pivot, so pop and slide tweens need no
// widget code.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw2d.h"

namespace engine {

class Canvas;

// One finger (or the mouse) as the canvas routes it, in reference units.
struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0};
    Vec2 pressPosition{0};
    Vec2 delta{0}; // since the last event of this pointer
};

class Widget : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0}; // reference units from the anchor box's pivot point
    Vec2 size{100, 100}; // reference units added to the anchor box's size
    float alpha = 1;     // multiplies the opacity of this widget and everything under it
    // Takes pointer hits even when it does nothing with them (a backdrop stops taps meant for
    // whatever is drawn behind it).
    bool raycastTarget = false;
    // While shown, widgets drawn before it get no focus and no pointer hits (dialogs, pop-overs).
    bool modal = false;
    // While shown, the focus keys stay among the widgets under it (and under any other shown
    // scope); fingers still reach everything (an open list beside the other player's half).
    bool focusScope = false;
    // Children are clipped to this widget's rectangle (and so are their pointer hits).
    bool clipChildren = false;
    // Laid out on the whole screen instead of inside its parent (full-screen backgrounds and
    // dimmers, which must also cover the safe area's margins).
    bool ignoreSafeArea = false;
    // The least size of the area that takes this widget's fingers, reference units: a widget drawn
    // smaller still takes a finger this far around its centre (a fingertip is wider than a small
    // button). Drawing and the focus keep to the rectangle.
    Vec2 minTouchSize{0, 0};

    // Layout shorthands.
    // Anchored at one point (fractions of the parent) with the pivot there too.
    void Place(const Vec2& anchor, const Vec2& offset, const Vec2& widgetSize);
    void Place(const Vec2& anchor, const Vec2& offset, const Vec2& widgetSize, const Vec2& widgetPivot);
    // Fills the parent with margins (reference units) on each side.
    void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    // The rectangle of the last layout pass, reference units, y down.
    const Rect& rect() const { return rect_; }
    // The rectangle grown about its centre to at least minTouchSize (scaled like the widget).
    Rect touchRect() const;
    // Product of the local scales from the canvas down to this widget.
    float scale() const { return scale_; }
    float drawAlpha() const { return alpha_; }
    // The rectangle this widget's pointer hits are clipped to (the screen, or clipping ancestors).
    const Rect& clipRect() const { return clip_; }
    bool visible() const { return isActiveAndEnabled(); }
    Canvas* canvas() const;
    bool focused() const;

    // Look: drawn before the children and over them.
    virtual void Draw() {}
    virtual void DrawOverChildren() {}
    // Sets the children's layout fields once this widget is placed, before they are (lists, grids).
    virtual void ArrangeChildren() {}

    // Pointer handling. `interactive` widgets take a finger that goes down on them and hear the
    // rest of its gesture; a widget that wants drags (a scroll view) takes over a finger from an
    // interactive widget below it once the finger has moved far enough.
    virtual bool interactive() const { return false; }
    virtual bool wantsDrag() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    // `inside`: the finger was lifted over the widget.
    virtual void OnPointerUp(const PointerEvent&, bool /*inside*/) {}
    // The gesture was taken away (by a scroll, the widget hiding, or the finger cancelled).
    virtual void OnPointerCancel() {}

    // Keyboard and gamepad focus.
    virtual bool selectable() const { return false; }
    virtual void OnSubmit() {}
    // Arrow or d-pad while focused; true when used (a slider moves) so focus stays.
    virtual bool OnNavigate(const Vec2& /*direction*/) { return false; }

private:
    friend class Canvas;
    Rect rect_;
    Rect clip_{-1e9f, -1e9f, 2e9f, 2e9f};
    float scale_ = 1;
    float alpha_ = 1;
};

} // namespace engine
