/*
 * Lays out a tree of widgets, routes input to it and draws it. Layout walks the hierarchy, writes
 * each enabled widget's rectangle, scale, alpha and clip into the widget, and lists the widgets in
 * order_ as it goes. Hit tests, key navigation and the focus ring all read that list, so a layout
 * has to come before them. Update lays out and then routes fingers, wheel and keys; OnGUI lays out
 * again before drawing, so what the handlers changed is already in the picture.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/render/screen.h"
#include "engine/ui/scroll_view.h"

namespace engine {

namespace {
constexpr float kStickNavigate = 0.6f;  // gamepad stick deflection that moves the focus
constexpr float kFocusRing = 5.0f;      // reference units
} // namespace

// Returned by reference so that assigning to the result installs the player. The static is one
// player for every canvas, and it starts empty, which PlaySound checks for.
std::function<void(const std::string&)>& Canvas::soundPlayer() {
    static std::function<void(const std::string&)> player;
    return player;
}

void Canvas::PlaySound(const std::string& name) {
    if (!name.empty() && soundPlayer()) soundPlayer()(name);
}

Rect Canvas::screenRect() const {
    const Vec2 s = Screen::referenceSize();
    return {0, 0, s.x, s.y};
}

Rect Canvas::safeArea() const {
    Rect r = screenRect();
    // With the default values a 2340×1080 canvas (ratio 2.17) gives x 72 and width 2196, while
    // 1920×1080 (1.78) stays whole. The height test keeps a zero-sized screen out of the division.
    if (r.height > 0 && r.width / r.height > longScreenAspect) {
        r.x += longScreenSideMargin;
        r.width -= 2 * longScreenSideMargin;
    }
    return r;
}

void Canvas::Awake() { Screen::SetMatchWidthOrHeight(matchWidthOrHeight); }

void Canvas::OnDisable() {
    for (auto& [id, f] : fingers_)
        if (Widget* w = f.widget.get()) w->OnPointerCancel();
    fingers_.clear();
}

void Canvas::SetFocus(Widget* widget) { focus_ = widget; }

void Canvas::Layout() {
    // The match value is global to Screen, so each canvas sets its own again before it reads the
    // reference size through screenRect().
    Screen::SetMatchWidthOrHeight(matchWidthOrHeight);
    order_.clear();
    const Rect screen = screenRect();
    for (Transform* child : transform().children()) LayoutTree(*child, safeArea(), 1.0f, 1.0f, screen);
}

// An inactive object drops its whole subtree. An object with no enabled widget only passes its
// parent's rectangle, scale, alpha and clip on to its children.
void Canvas::LayoutTree(Transform& t, const Rect& parent, float parentScale, float parentAlpha, const Rect& clip) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    Widget* w = go.GetComponent<Widget>();
    Rect own = parent;
    float scale = parentScale, alpha = parentAlpha;
    Rect childClip = clip;
    if (w && w->enabled()) {
        const Rect p = w->ignoreSafeArea ? screenRect() : parent;
        const Vec3 lp = t.localPosition();
        const float ls = t.localScale().x;
        const Vec2 boxMin(p.x + w->anchorMin.x * p.width, p.y + w->anchorMin.y * p.height);
        const Vec2 boxMax(p.x + w->anchorMax.x * p.width, p.y + w->anchorMax.y * p.height);
        // The size adds to the anchor box: in a parent 1000 wide, anchors 0 and 1 with size -40
        // give 960. Both anchors at 0.5, size 200, pivot 0.5 and position 10 put the pivot at 510
        // and the left edge at 410. The local scale is left out of `at`, so a widget grows about
        // its pivot.
        const Vec2 sz = ((boxMax - boxMin) + w->size * parentScale) * ls;
        const Vec2 at = boxMin + (boxMax - boxMin) * w->pivot + (w->position + Vec2(lp.x, lp.y)) * parentScale;
        own = {at.x - w->pivot.x * sz.x, at.y - w->pivot.y * sz.y, sz.x, sz.y};
        scale = parentScale * ls;
        alpha = parentAlpha * w->alpha;
        w->rect_ = own;
        w->scale_ = scale;
        w->alpha_ = alpha;
        // A widget keeps its ancestors' clip; its own rectangle narrows the clip for its children
        // alone.
        w->clip_ = clip;
        if (w->clipChildren) childClip = own.Intersect(clip);
        order_.push_back(w);
        // Runs once this widget's rectangle is stored and before the children are visited, so
        // children moved here are laid out in the same pass.
        w->ArrangeChildren();
    }
    for (Transform* child : t.children()) LayoutTree(*child, own, scale, alpha, childClip);
}

void Canvas::Collect(Transform& t, std::vector<Widget*>& out) {
    if (!t.gameObject().activeInHierarchy()) return;
    if (Widget* w = t.gameObject().GetComponent<Widget>(); w && w->enabled()) out.push_back(w);
    for (Transform* child : t.children()) Collect(*child, out);
}

// Index of the last modal widget in drawing order, or 0 when there is none. Callers ignore
// everything before it; the modal itself and whatever is drawn after it stay reachable.
size_t Canvas::ModalStart(const std::vector<Widget*>& widgets) const {
    for (size_t i = widgets.size(); i-- > 0;)
        if (widgets[i]->modal) return i;
    return 0;
}

Widget* Canvas::HitTest(const Vec2& point) {
    const size_t first = ModalStart(order_);
    // Goes backwards because later widgets are drawn on top. A raycastTarget that is not
    // interactive is returned too, and so shields what lies beneath it.
    for (size_t i = order_.size(); i-- > first;) {
        Widget* w = order_[i];
        if (!w->visible() || !(w->interactive() || w->raycastTarget)) continue;
        if (w->touchRect().Contains(point) && w->clipRect().Contains(point)) return w;
    }
    return nullptr;
}

std::vector<Widget*> Canvas::NavigableWidgets() {
    std::vector<Widget*> out;
    const size_t first = ModalStart(order_);
    std::vector<const Transform*> scopes;
    for (size_t i = first; i < order_.size(); ++i)
        if (order_[i]->focusScope && order_[i]->visible()) scopes.push_back(&order_[i]->transform());
    // Walks up from the widget's own transform, so a scope contains itself as well as its
    // descendants. With several scopes shown, being inside one of them is enough.
    auto inScope = [&scopes](const Widget& w) {
        if (scopes.empty()) return true;
        for (const Transform* t = &w.transform(); t; t = t->parent())
            if (std::find(scopes.begin(), scopes.end(), t) != scopes.end()) return true;
        return false;
    };
    for (size_t i = first; i < order_.size(); ++i)
        if (order_[i]->visible() && order_[i]->selectable() && inScope(*order_[i])) out.push_back(order_[i]);
    return out;
}

void Canvas::Update() {
    Layout();
    RoutePointers();
    RouteWheel();
    if (keyNavigation) RouteKeys();
}

void Canvas::RoutePointers() {
    for (const Touch& t : Input::touches()) {
        PointerEvent e;
        // The mask keeps the low 31 bits, so the id handed to widgets is never negative; fingers_
        // is keyed by the full id.
        e.pointerId = static_cast<int>(t.fingerId & 0x7fffffff);
        e.position = Screen::ScreenToReference(t.position);
        e.pressPosition = Screen::ScreenToReference(t.startPosition);
        auto it = fingers_.find(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (it != fingers_.end()) continue;
            Finger f;
            f.press = f.last = e.position;
            Widget* hit = HitTest(e.position);
            if (hit && hit->interactive()) {
                f.widget = hit;
                hit->OnPointerDown(e);
            }
            fingers_[t.fingerId] = f; // a finger on nothing is remembered too: it never clicks later
            continue;
        }
        // A finger whose start this canvas did not see, or forgot in OnDisable, is ignored until
        // it goes down again.
        if (it == fingers_.end()) continue;
        Finger& f = it->second;
        e.pressPosition = f.press;
        e.delta = e.position - f.last;
        f.last = e.position;
        Widget* w = f.widget.get();
        // A widget hidden while held loses the finger for good: the entry stays without a widget,
        // so the same finger cannot act on anything else before it is lifted.
        if (w && !w->visible()) {
            w->OnPointerCancel();
            f.widget = nullptr;
            w = nullptr;
        }
        switch (t.phase) {
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (!w) break;
            if (!w->wantsDrag() && glm::length(e.position - f.press) > dragThreshold) {
                // A drag that starts on a button inside a scroll view scrolls instead.
                ScrollView* scroll = w->transform().parent()
                                         ? w->transform().parent()->gameObject().GetComponentInParent<ScrollView>()
                                         : nullptr;
                if (scroll && scroll->visible()) {
                    w->OnPointerCancel();
                    f.widget = scroll;
                    // The scroll view is told of a press at the original point, and the drag call
                    // below then gives it the current position in the same pass.
                    PointerEvent start = e;
                    start.position = f.press;
                    start.delta = Vec2(0);
                    scroll->OnPointerDown(start);
                    w = scroll;
                }
            }
            w->OnPointerDrag(e);
            break;
        case TouchPhase::Ended:
            // Lifting counts as inside only where the widget can also be seen, so a part scrolled
            // out of its clip does not take the click.
            if (w) w->OnPointerUp(e, w->touchRect().Contains(e.position) && w->clipRect().Contains(e.position));
            fingers_.erase(it);
            break;
        case TouchPhase::Canceled:
            if (w) w->OnPointerCancel();
            fingers_.erase(it);
            break;
        default: break;
        }
    }
    // Fingers the input no longer knows (focus lost, devices reset) are cancelled.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        if (Input::FindTouch(it->first)) {
            ++it;
            continue;
        }
        if (Widget* w = it->second.widget.get()) w->OnPointerCancel();
        it = fingers_.erase(it);
    }
}

void Canvas::RouteWheel() {
    const float clicks = Input::mouseWheel().y;
    if (clicks == 0) return;
    // The same hit test as for fingers, so a modal widget also keeps the wheel from lists behind
    // it.
    Widget* hit = HitTest(Screen::ScreenToReference(Input::mousePosition()));
    if (!hit) return;
    // The wheel scrolls the list under the pointer (a wheel turned away from the user goes back up).
    if (ScrollView* scroll = hit->gameObject().GetComponentInParent<ScrollView>(); scroll && scroll->visible())
        scroll->ScrollBy(-clicks * scroll->wheelStep);
}

void Canvas::RouteKeys() {
    // One direction at most is taken per frame, and a later check overwrites an earlier one.
    // Reference y points down, so up is -1.
    Vec2 direction(0);
    if (Input::GetKeyDown(Key::Left)) direction = Vec2(-1, 0);
    if (Input::GetKeyDown(Key::Right)) direction = Vec2(1, 0);
    if (Input::GetKeyDown(Key::Up)) direction = Vec2(0, -1);
    if (Input::GetKeyDown(Key::Down)) direction = Vec2(0, 1);
    bool submit = Input::GetKeyDown(Key::Return);
    bool back = Input::GetKeyDown(Key::Escape);
    bool stickNow = false;
    for (int pad : Input::gamepads()) {
        if (Input::GetButtonDown(pad, GamepadButton::DpadLeft)) direction = Vec2(-1, 0);
        if (Input::GetButtonDown(pad, GamepadButton::DpadRight)) direction = Vec2(1, 0);
        if (Input::GetButtonDown(pad, GamepadButton::DpadUp)) direction = Vec2(0, -1);
        if (Input::GetButtonDown(pad, GamepadButton::DpadDown)) direction = Vec2(0, 1);
        submit |= Input::GetButtonDown(pad, GamepadButton::A);
        back |= Input::GetButtonDown(pad, GamepadButton::B);
        // The stick moves the focus once per push.
        const Vec2 stick(Input::GetAxis(pad, GamepadAxis::LeftX), Input::GetAxis(pad, GamepadAxis::LeftY));
        if (std::max(std::abs(stick.x), std::abs(stick.y)) > kStickNavigate) {
            stickNow = true;
            // Shared by all gamepads: after a push the focus moves again only once a frame has
            // found every stick at 0.6 or less. An exact diagonal counts as vertical.
            if (stickCentred_)
                direction = std::abs(stick.x) > std::abs(stick.y) ? Vec2(stick.x > 0 ? 1 : -1, 0)
                                                                  : Vec2(0, stick.y > 0 ? 1 : -1);
        }
    }
    stickCentred_ = !stickNow;

    if (direction != Vec2(0)) Move(direction);
    // Handled after the move, so a direction and a submit in one frame act on the newly focused
    // widget. If the focus is not reachable, submit only focuses the first widget.
    if (submit) {
        Widget* f = focus_.get();
        const std::vector<Widget*> reachable = NavigableWidgets();
        if (f && std::find(reachable.begin(), reachable.end(), f) != reachable.end()) f->OnSubmit();
        else if (!reachable.empty()) focus_ = reachable.front();
    }
    if (back) onBack.Invoke();
}

void Canvas::Move(const Vec2& d) {
    const std::vector<Widget*> reachable = NavigableWidgets();
    if (reachable.empty()) return;
    Widget* from = focus_.get();
    if (!from || std::find(reachable.begin(), reachable.end(), from) == reachable.end()) {
        focus_ = reachable.front();
        return;
    }
    // The focused widget is asked first; returning true uses up the key and the focus stays.
    if (from->OnNavigate(d)) return;
    // The nearest widget in that direction, preferring ones in line with the focused one.
    const Vec2 c = from->rect().center();
    Widget* best = nullptr;
    float bestScore = 1e30f;
    for (Widget* w : reachable) {
        if (w == from) continue;
        const Rect& r = w->rect();
        const Vec2 v = r.center() - c;
        const float along = v.x * d.x + v.y * d.y;
        // Drops widgets behind or level with the focused one, measured between centres.
        if (along <= 1.0f) continue;
        const float across = std::abs(v.x * d.y - v.y * d.x);
        // Overlap along the cross axis counts as in line.
        const Rect& fr = from->rect();
        const bool inLine = d.x != 0 ? (r.y < fr.yMax() && fr.y < r.yMax()) : (r.x < fr.xMax() && fr.x < r.xMax());
        const float score = along + (inLine ? 0.0f : 2.0f * across + 200.0f);
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    if (!best) return;
    focus_ = best;
    if (auto* scroll = best->transform().parent()
                           ? best->transform().parent()->gameObject().GetComponentInParent<ScrollView>()
                           : nullptr)
        scroll->ScrollIntoView(*best);
}

void Canvas::OnGUI() {
    const int previous = Draw2D::layer();
    Draw2D::SetLayer(layer);
    Layout();
    for (Transform* child : transform().children()) DrawTree(*child);
    DrawFocus();
    Draw2D::SetLayer(previous);
}

// Visits objects in the same order as LayoutTree, which is why the last match in order_ is the
// topmost one. DrawOverChildren comes after PopClip, so it is not cut by the widget's own clip.
void Canvas::DrawTree(Transform& t) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    Widget* w = go.GetComponent<Widget>();
    if (w && !w->enabled()) w = nullptr;
    if (w) w->Draw();
    const bool clip = w && w->clipChildren;
    if (clip) Draw2D::PushClip(w->rect());
    for (Transform* child : t.children()) DrawTree(*child);
    if (clip) Draw2D::PopClip();
    if (w) w->DrawOverChildren();
}

void Canvas::DrawFocus() {
    Widget* f = focus_.get();
    if (!f || !f->visible()) return;
    const std::vector<Widget*> reachable = NavigableWidgets();
    // A focus left behind a modal widget or outside the shown scopes is kept but gets no ring.
    if (std::find(reachable.begin(), reachable.end(), f) == reachable.end()) return;
    const Rect r = f->rect();
    const float k = kFocusRing;
    const Rect clip = f->clipRect();
    Draw2D::PushClip(clip.width > 1e8f ? screenRect() : clip);
    // The top and bottom strips include the corners and the side strips span just the height, so
    // no two overlap and a translucent focus colour stays even.
    Draw2D::FillRect({r.x - k, r.y - k, r.width + 2 * k, k}, focusColor);
    Draw2D::FillRect({r.x - k, r.yMax(), r.width + 2 * k, k}, focusColor);
    Draw2D::FillRect({r.x - k, r.y, k, r.height}, focusColor);
    Draw2D::FillRect({r.xMax(), r.y, k, r.height}, focusColor);
    Draw2D::PopClip();
}

} // namespace engine
