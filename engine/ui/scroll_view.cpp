/*
 * Lays out the content's active children in a grid and slides the content by an offset that drags,
 * glides and steps change. ArrangeChildren measures the content length, which maxOffset depends
 * on, and turns the offset into the content's position, so a new offset shows only after the next
 * arrangement. While a finger is down, Update stands aside and the drag handler moves the offset
 * and builds up a velocity. After release, Update glides on that velocity or eases back from
 * beyond an end.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
constexpr float kStopSpeed = 1.0f; // reference units per second below which a glide ends
}

Vec2 ScrollView::CellSize() const {
    Vec2 cell = cellSize;
    const int cols = std::max(1, columns);
    // The width left after padding and gaps is shared by the columns: 640 wide at scale 1 with 2
    // columns and the default 16s gives (640 - 32 - 16) / 2 = 296.
    if (vertical && cell.x <= 0)
        cell.x = std::max(1.0f, (rect().width / std::max(scale(), 1e-3f) - 2 * padding - spacing * (cols - 1)) / cols);
    return cell;
}

float ScrollView::maxOffset() const {
    // The rectangle already includes the scale while contentLength_ does not, so the view is
    // divided back. The floor avoids a division by zero when a tween shrinks the widget to
    // nothing.
    const float view = (vertical ? rect().height : rect().width) / std::max(scale(), 1e-3f);
    return std::max(0.0f, contentLength_ - view);
}

void ScrollView::SetScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, maxOffset());
    velocity_ = 0;
}

void ScrollView::ArrangeChildren() {
    Widget* c = content.get();
    if (!c) return;
    const Vec2 cell = CellSize();
    const int cols = vertical ? std::max(1, columns) : 1 << 30;
    int index = 0;
    for (Transform* t : c->transform().children()) {
        if (!t->gameObject().activeSelf()) continue;
        Widget* item = t->gameObject().GetComponent<Widget>();
        if (!item) continue;
        const int row = vertical ? index / cols : 0, col = vertical ? index % cols : index;
        item->Place(Vec2(0, 0), Vec2(padding + col * (cell.x + spacing), padding + row * (cell.y + spacing)), cell,
                    Vec2(0, 0));
        ++index;
    }
    // Rounds up so that a part-filled last row counts: 7 items in 3 columns make 3 lines.
    const int lines = vertical ? (index + cols - 1) / cols : index;
    const float step = vertical ? cell.y : cell.x;
    contentLength_ = lines == 0 ? 0 : 2 * padding + lines * step + (lines - 1) * spacing;
    // The content fills the viewport across and runs on along the scrolling direction.
    c->anchorMin = Vec2(0, 0);
    c->pivot = Vec2(0, 0);
    if (vertical) {
        c->anchorMax = Vec2(1, 0);
        c->size = Vec2(0, contentLength_);
        c->position = Vec2(0, -offset_);
    } else {
        c->anchorMax = Vec2(0, 1);
        c->size = Vec2(contentLength_, 0);
        c->position = Vec2(-offset_, 0);
    }
}

void ScrollView::Update() {
    if (dragging_) return;
    const float dt = scene().time().unscaledDeltaTime;
    if (dt <= 0) return;
    const float hi = maxOffset();
    if (offset_ < 0 || offset_ > hi) {
        // Past an end: ease back to it.
        const float target = offset_ < 0 ? 0.0f : hi;
        // Exponential easing leaves about 37% of the distance after each springTime, whatever the
        // frame rate. It never quite arrives, hence the snap below half a unit.
        offset_ = target + (offset_ - target) * std::exp(-dt / springTime);
        if (std::abs(offset_ - target) < 0.5f) offset_ = target;
        velocity_ = 0;
        return;
    }
    if (std::abs(velocity_) < kStopSpeed) {
        velocity_ = 0;
        return;
    }
    offset_ += velocity_ * dt;
    // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a speed of
    // 1000 is 135 one second later.
    velocity_ *= std::pow(decelerationRate, dt);
    if (offset_ < 0 || offset_ > hi) velocity_ *= 0.5f; // ran into an end: the spring takes over
}

void ScrollView::OnPointerDown(const PointerEvent&) {
    dragging_ = true;
    velocity_ = 0;
}

void ScrollView::OnPointerDrag(const PointerEvent& e) {
    if (!dragging_) return;
    const float along = (vertical ? e.delta.y : e.delta.x) / std::max(scale(), 1e-3f);
    // Past an end the content follows the finger at half speed.
    const bool outside = offset_ < 0 || offset_ > maxOffset();
    // A finger moving up has a negative delta, which increases the offset and carries the content
    // up with it.
    offset_ -= outside ? along * 0.5f : along;
    const float dt = scene().time().unscaledDeltaTime;
    // Blending evens out jerky events. At a steady 500 units per second the velocity climbs 200,
    // 320, 392 from rest.
    if (dt > 0) velocity_ = 0.6f * velocity_ + 0.4f * (-along / dt);
}

void ScrollView::ScrollBy(float units) {
    if (dragging_) return; // the finger holding the content decides
    SetScrollOffset(offset_ + units);
}

void ScrollView::ScrollIntoView(const Widget& item) {
    const Rect view = rect(), r = item.rect();
    const float s = std::max(scale(), 1e-3f);
    if (vertical) {
        // Uses the rectangles of the last layout. An item 30 units above the view at scale 1
        // lowers the offset by 46, padding included, and SetScrollOffset clamps the result and
        // ends a glide.
        if (r.y < view.y) SetScrollOffset(offset_ - (view.y - r.y) / s - padding);
        else if (r.yMax() > view.yMax()) SetScrollOffset(offset_ + (r.yMax() - view.yMax()) / s + padding);
    } else {
        if (r.x < view.x) SetScrollOffset(offset_ - (view.x - r.x) / s - padding);
        else if (r.xMax() > view.xMax()) SetScrollOffset(offset_ + (r.xMax() - view.xMax()) / s + padding);
    }
}

void ScrollView::Draw() {
    if (background.a <= 0) return;
    Color c = background;
    c.a *= drawAlpha();
    Draw2D::RoundedRect(rect(), cornerRadius * scale(), c);
}

} // namespace engine
