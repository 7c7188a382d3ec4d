#pragma once
// A scroll view: a clipped viewport over a content widget whose children it arranges in a grid
// (a list is one column). A finger drags the content; let go, it glides on and slows down, and
// past either end it springs back. Focus moving onto an item scrolls it into view.
#include "engine/core/object.h"
#include "engine/ui/widget.h"

namespace engine {

class ScrollView : public Widget {
public:
    Handle<Widget> content;        // its active children are the items
    bool vertical = true;          // scrolls up and down (else left and right, one row)
    int columns = 1;               // items per row (vertical views)
    Vec2 cellSize{300, 120};       // reference units; width 0 in a vertical view: fill the columns
    float spacing = 16;            // between items
    float padding = 16;            // around the items
    float decelerationRate = 0.135f; // share of the glide speed kept after one second
    float springTime = 0.12f;        // seconds to spring back inside the ends
    Color background = Color::Clear();
    float cornerRadius = 0;

    // How far the content is scrolled (0: the first item at the start), reference units.
    float scrollOffset() const { return offset_; }
    float maxOffset() const;
    void SetScrollOffset(float offset);
    float velocity() const { return velocity_; }
    void ScrollIntoView(const Widget& item);
    // Moves the content by `units` (reference units, + towards the end), kept inside the ends.
    void ScrollBy(float units);
    // How far one wheel click scrolls, reference units.
    float wheelStep = 120;

    ScrollView() { clipChildren = true; }
    void ArrangeChildren() override;
    void Update() override;
    void Draw() override;
    bool interactive() const override { return true; }
    bool wantsDrag() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent&, bool) override { dragging_ = false; }
    void OnPointerCancel() override { dragging_ = false; }

private:
    Vec2 CellSize() const;
    float contentLength_ = 0;
    float offset_ = 0, velocity_ = 0;
    bool dragging_ = false;
};

} // namespace engine
