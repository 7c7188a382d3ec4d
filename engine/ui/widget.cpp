/*
 * Offers shorthands that fill in a widget's layout fields, and queries on the last layout's
 * result. Place and Stretch leave the stored rectangle alone, so rect() and touchRect() keep their
 * old answers until the next layout pass.
 */
#include "engine/ui/widget.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void Widget::Place(const Vec2& anchor, const Vec2& offset, const Vec2& widgetSize) {
    Place(anchor, offset, widgetSize, anchor);
}

void Widget::Place(const Vec2& anchor, const Vec2& offset, const Vec2& widgetSize, const Vec2& widgetPivot) {
    anchorMin = anchorMax = anchor;
    pivot = widgetPivot;
    position = offset;
    size = widgetSize;
}

void Widget::Stretch(float left, float top, float right, float bottom) {
    anchorMin = Vec2(0, 0);
    anchorMax = Vec2(1, 1);
    pivot = Vec2(0.5f, 0.5f);
    // Margins of 10 left and 30 right give size -40 and position -10: a parent 200 wide leaves
    // 160, from 10 to 170.
    size = Vec2(-(left + right), -(top + bottom));
    position = Vec2((left - right) * 0.5f, (top - bottom) * 0.5f);
}

Rect Widget::touchRect() const {
    Rect r = rect_;
    // Each axis grows on its own: 40 wide with a least size of 100 at scale 1 becomes 100,
    // starting 30 further left.
    const float w = std::max(r.width, minTouchSize.x * scale_), h = std::max(r.height, minTouchSize.y * scale_);
    r.x -= (w - r.width) * 0.5f;
    r.y -= (h - r.height) * 0.5f;
    r.width = w;
    r.height = h;
    return r;
}

Canvas* Widget::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

bool Widget::focused() const {
    const Canvas* c = canvas();
    return c && c->focused() == this;
}

} // namespace engine
