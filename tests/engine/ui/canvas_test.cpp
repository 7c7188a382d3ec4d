// The canvas: layout on 16:9 and long screens, fingers routed one by one, focus keys.
#include "tests/engine/ui/ui_fixture.h"

#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/joystick_view.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"

using namespace engine;
using namespace engine::test;

namespace {

// Allows half a unit of error on each number; the label tells which rectangle failed, since
// several are checked for each screen.
void ExpectRect(const Rect& r, const Rect& want, const char* what) {
    EXPECT_NEAR(r.x, want.x, 0.5f) << what;
    EXPECT_NEAR(r.y, want.y, 0.5f) << what;
    EXPECT_NEAR(r.width, want.width, 0.5f) << what;
    EXPECT_NEAR(r.height, want.height, 0.5f) << what;
}

} // namespace

TEST_F(UiTest, LayoutFollowsAnchorsOnSixteenByNineAndLongScreens) {
    auto* corner = Add<Widget>("TopRight");
    // The right edge sits 20 units inside the safe area and the widget is 200 wide, so x is the
    // safe right side minus 220. On the longest screen that is 2340 - 72 - 220 = 2048.
    corner->Place(Vec2(1, 0), Vec2(-20, 20), Vec2(200, 100));
    auto* panel = Add<Widget>("Panel");
    // The insets count from the safe area as well. At 2340 wide the panel starts at 72 + 100 = 172
    // and is 2340 - 144 - 200 = 1996 wide; its height is 1080 - 50 - 50 = 980.
    panel->Stretch(100, 50, 100, 50);
    auto* child = Add<Widget>("Child", &panel->gameObject());
    // Hangs from the panel's bottom edge, which lies at 50 + 980 = 1030. Ten units up and 80 tall
    // puts its top at 940.
    child->Place(Vec2(0.5f, 1), Vec2(0, -10), Vec2(300, 80));
    auto* backdrop = Add<Widget>("Backdrop");
    backdrop->Stretch();
    backdrop->ignoreSafeArea = true;

    struct Case {
        int w, h;
        float width;  // reference width (the height is always 1080)
        float margin; // safe side margin
    };
    // The first two sizes differ in pixels but give the same reference canvas. The third is longer
    // than 16:9, so the canvas grows in width, and it alone has a safe margin.
    for (const Case& c : {Case{1280, 720, 1920, 0}, Case{1920, 1080, 1920, 0}, Case{2340, 1080, 2340, 72}}) {
        Screen::SetSize(c.w, c.h);
        // The layout is run again for each size before any rect is read, so the checks see the new
        // screen and not the previous one.
        canvas->Layout();
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(Screen::referenceSize().y, 1080, 0.5f);
        ExpectRect(corner->rect(), {c.width - c.margin - 220, 20, 200, 100}, "corner keeps to the safe area");
        ExpectRect(panel->rect(), {c.margin + 100, 50, c.width - 2 * c.margin - 200, 980}, "stretched panel");
        ExpectRect(child->rect(), {c.width * 0.5f - 150, 1030 - 90, 300, 80}, "child anchored to the panel's bottom");
        ExpectRect(backdrop->rect(), {0, 0, c.width, 1080}, "backdrop covers the whole screen");
    }
}

TEST_F(UiTest, LocalScaleAndPositionTweenAWidgetAndItsChildren) {
    auto* w = Add<Widget>("Pop");
    w->Place(Vec2(0.5f, 0.5f), Vec2(0), Vec2(400, 200));
    auto* inner = Add<Widget>("Inner", &w->gameObject());
    inner->Place(Vec2(0, 0), Vec2(0), Vec2(100, 50), Vec2(0, 0));
    w->transform().SetLocalScale(Vec3(0.5f));
    // A local position shifts the widget on top of its placement, with y pointing down. The centre
    // goes from (960, 540) to (960, 640), and the halved 200x100 box around it starts at (860,
    // 590).
    w->transform().SetLocalPosition(Vec3(0, 100, 0));
    canvas->Layout();
    ExpectRect(w->rect(), {860, 590, 200, 100}, "scaled about the pivot, moved down");
    ExpectRect(inner->rect(), {860, 590, 50, 25}, "children scale with it");
    EXPECT_NEAR(inner->scale(), 0.5f, 1e-5f);
}

TEST_F(UiTest, AThumbOnTheJoystickNeverClicksAButtonUnderTheOtherThumb) {
    auto* pad = Add<JoystickView>("Pad");
    pad->Place(Vec2(0, 1), Vec2(100, -100), Vec2(300, 300), Vec2(0, 1));
    auto* stick = pad->gameObject().AddComponent<Joystick>();
    auto* button = Add<Button>("Pause");
    button->Place(Vec2(0.5f, 0), Vec2(0, 20), Vec2(200, 100), Vec2(0.5f, 0));
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    canvas->Layout();
    // The centres are taken after Layout, because the touches below are aimed at where the widgets
    // ended up.
    const Vec2 padCentre = pad->rect().center(), buttonCentre = button->rect().center();

    // Thumb 1 presses the pad and pushes right; thumb 2 taps the button meanwhile.
    Frame([&] { Input::TouchDown(1, Px(padCentre)); });
    Frame([&] {
        Input::TouchMove(1, Px(padCentre + Vec2(120, 0)));
        Input::TouchDown(2, Px(buttonCentre));
    });
    EXPECT_GT(stick->Direction().x, 0.9f);
    Frame([&] { Input::TouchUp(2, Px(buttonCentre)); });
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(stick->isHeld()) << "the other thumb's tap leaves the stick held";

    // Thumb 1 slides from the pad onto the button and lifts there: still no click.
    Frame([&] { Input::TouchMove(1, Px(buttonCentre)); });
    Frame([&] { Input::TouchUp(1, Px(buttonCentre)); });
    // One more empty frame, so that a click delivered a frame late would be counted too.
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(stick->isHeld());
}

TEST_F(UiTest, AButtonActsOnceAFrameAndNeverWhileHiddenOrOff) {
    auto* panel = Add<Widget>("Panel");
    panel->Stretch();
    auto* close = Add<Button>("Close", &panel->gameObject());
    close->Place(Vec2(0.5f, 0.5f), Vec2(-200, 0), Vec2(200, 100));
    auto* buy = Add<Button>("Buy", &panel->gameObject());
    buy->Place(Vec2(0.5f, 0.5f), Vec2(200, 0), Vec2(200, 100));
    int closes = 0, buys = 0;
    close->onClick += [&] {
        ++closes;
        // This runs while the frame's lifted fingers are still being handed out, so the buttons
        // after this one must notice that their panel has become inactive.
        panel->gameObject().SetActive(false); // the panel hides itself
    };
    buy->onClick += [&] { ++buys; };
    canvas->Layout();

    // Two fingers and the code click the buy button in one frame: it acts once.
    Frame([&] {
        Input::TouchDown(1, Px(buy->rect().center()));
        // The second finger lands 30 units to the right, still within the 200-unit-wide button, so
        // both fingers press the same widget.
        Input::TouchDown(2, Px(buy->rect().center() + Vec2(30, 0)));
    });
    Frame([&] {
        Input::TouchUp(1, Px(buy->rect().center()));
        Input::TouchUp(2, Px(buy->rect().center() + Vec2(30, 0)));
    });
    // No frame has passed since the two fingers lifted, so this third click falls in the same
    // frame and must be swallowed as well.
    buy->Click();
    EXPECT_EQ(buys, 1);

    // Close and buy lifted in the same frame: the panel is gone before buy's turn.
    Frame([&] {
        // Close is pressed by the finger handled first. Its handler hides the panel, and buy,
        // though properly pressed and lifted, must not act.
        Input::TouchDown(1, Px(close->rect().center()));
        Input::TouchDown(2, Px(buy->rect().center()));
    });
    Frame([&] {
        Input::TouchUp(1, Px(close->rect().center()));
        Input::TouchUp(2, Px(buy->rect().center()));
    });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(buys, 1);
    buy->Click();
    EXPECT_EQ(buys, 1) << "a hidden button ignores clicks from code too";

    panel->gameObject().SetActive(true);
    // The panel is shown again first, so being switched off is the one thing left that stops the
    // tap and the click from code.
    buy->interactable = false;
    Tap(3, buy->rect().center());
    buy->Click();
    EXPECT_EQ(buys, 1);
}

TEST_F(UiTest, ADragOnAListScrollsGlidesAndSpringsBackWithoutClicking) {
    auto* view = Add<ScrollView>("List");
    view->Place(Vec2(0, 0), Vec2(100, 100), Vec2(400, 500), Vec2(0, 0));
    // With cells 100 high and no spacing or padding, item i starts at 100 + 100 * i. The 20 items
    // take 2000 units, of which the view shows 500, leaving 1500 to scroll.
    view->cellSize = Vec2(0, 100);
    view->spacing = 0;
    view->padding = 0;
    auto* content = Add<Widget>("Content", &view->gameObject());
    view->content = content;
    std::vector<Button*> items;
    int clicks = 0;
    for (int i = 0; i < 20; ++i) {
        items.push_back(Add<Button>("Item", &content->gameObject()));
        items.back()->onClick += [&] { ++clicks; };
    }
    canvas->Layout();
    EXPECT_NEAR(view->maxOffset(), 20 * 100 - 500, 0.5f);
    EXPECT_NEAR(items[1]->rect().y, 200, 0.5f);
    // Unclipped, y = 650 would fall on item 5, which spans 600 to 700, but the view ends at 600.
    EXPECT_EQ(canvas->HitTest(Vec2(300, 650)), nullptr) << "an item clipped off the view takes no taps";

    // A finger pressed on item 2 drags up 300 units over a few frames, then lets go.
    Vec2 at(300, 450);
    Frame([&] { Input::TouchDown(1, Px(at)); });
    // Six moves of 50 units make 300. Each has its own frame, so the list can also work out the
    // speed it keeps after the finger lifts.
    for (int i = 0; i < 6; ++i) {
        at.y -= 50;
        Frame([&] { Input::TouchMove(1, Px(at)); });
    }
    const float released = view->scrollOffset();
    EXPECT_NEAR(released, 300, 1.0f) << "the content follows the finger";
    Frame([&] { Input::TouchUp(1, Px(at)); });
    EXPECT_EQ(clicks, 0) << "a drag is no tap";
    for (int i = 0; i < 30; ++i) Frame();
    const float glided = view->scrollOffset();
    EXPECT_GT(glided, released + 50) << "the list glides on after the finger leaves";
    // Long enough for the glide to die out. The velocity must reach exactly zero and not just
    // become small, and the offset must be back within the range.
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_EQ(view->velocity(), 0.0f);
    EXPECT_LE(view->scrollOffset(), view->maxOffset() + 0.5f) << "never left past the end";

    // Pulled past the top, it springs back to 0.
    view->SetScrollOffset(0);
    at = Vec2(300, 200);
    Frame([&] { Input::TouchDown(2, Px(at)); });
    // The finger goes down 240 units from offset 0, where there is nothing above to show. The
    // check asks for more than 50 units of overshoot and leaves the exact pull open.
    for (int i = 0; i < 4; ++i) {
        at.y += 60;
        Frame([&] { Input::TouchMove(2, Px(at)); });
    }
    Frame([&] { Input::TouchUp(2, Px(at)); });
    EXPECT_LT(view->scrollOffset(), -50);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(view->scrollOffset(), 0, 0.5f);

    // A plain tap still clicks.
    Tap(3, items[0]->rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, KeysMoveAVisibleFocusSubmitAndGoBackWithinTheTopDialog) {
    // A menu of three buttons in a column and, beside the last, a slider.
    Button* b[3];
    int clicked = -1;
    for (int i = 0; i < 3; ++i) {
        b[i] = Add<Button>("Item");
        // The column has its tops at 200, 350 and 500. The slider shares the last row, 400 units
        // to the right of the buttons' centre, so Right from the last button leads to it.
        b[i]->Place(Vec2(0.5f, 0), Vec2(0, 200.0f + 150 * i), Vec2(300, 100), Vec2(0.5f, 0));
        // The index is captured by value, as each handler needs its own i after the loop has
        // ended.
        b[i]->onClick += [&clicked, i] { clicked = i; };
    }
    auto* slider = Add<Slider>("Volume");
    slider->Place(Vec2(0.5f, 0), Vec2(400, 500), Vec2(300, 60), Vec2(0.5f, 0));
    slider->SetValueWithoutNotify(0.5f);
    int backs = 0;
    canvas->onBack += [&] { ++backs; };
    Frame();

    // This press just takes the focus, so the two after it move from the first button to the
    // third.
    Key(Key::Down); // nothing focused: the first one gets the focus
    EXPECT_EQ(canvas->focused(), b[0]);
    Key(Key::Down);
    Key(Key::Down);
    EXPECT_EQ(canvas->focused(), b[2]);
    Key(Key::Return);
    EXPECT_EQ(clicked, 2);
    Key(Key::Right);
    EXPECT_EQ(canvas->focused(), slider);
    // The same key that moved the focus a moment ago now changes the value, since a slider uses
    // left and right itself: one step takes 0.5 to 0.55.
    Key(Key::Right);
    EXPECT_NEAR(slider->value(), 0.55f, 1e-4f) << "left and right move a focused slider";
    Key(Key::Escape);
    EXPECT_EQ(backs, 1);

    // A dialog opens over the menu: only its button can be reached.
    auto* dialog = Add<Widget>("Dialog");
    dialog->Stretch();
    dialog->modal = true;
    // Lets the dialog's own surface take touches. The tap at the end misses the Ok button, so
    // without this nothing of the dialog would lie under the finger.
    dialog->raycastTarget = true;
    auto* ok = Add<Button>("Ok", &dialog->gameObject());
    ok->Place(Vec2(0.5f, 0.5f), Vec2(0), Vec2(200, 100));
    Frame();
    // The focus was on the slider, now behind the dialog. The key has to bring it inside, and the
    // next press has nowhere else to go.
    Key(Key::Up);
    EXPECT_EQ(canvas->focused(), ok);
    Key(Key::Up);
    EXPECT_EQ(canvas->focused(), ok);
    Tap(1, b[0]->rect().center());
    EXPECT_EQ(clicked, 2) << "the dialog stops taps on the menu behind it";
}

TEST_F(UiTest, ASmallButtonTakesFingersInItsTouchAreaAndTheWheelScrollsTheListUnderThePointer) {
    auto* buy = Add<Button>("Buy");
    buy->Place(Vec2(0, 0), Vec2(400, 400), Vec2(200, 60), Vec2(0, 0));
    // The height of 60 grows to 132, 36 units on each side, so the touch area runs from 364 to
    // 496. The tap at 370 is inside and the one at 360 is outside.
    buy->minTouchSize = Vec2(132, 132);
    int buys = 0;
    buy->onClick += [&] { ++buys; };
    canvas->Layout();
    const Rect area = buy->touchRect();
    EXPECT_NEAR(area.width, 200, 0.01f) << "a side already long enough is kept";
    EXPECT_NEAR(area.height, 132, 0.01f);
    EXPECT_NEAR(area.center().y, buy->rect().center().y, 0.01f) << "grown about the centre";
    Tap(1, Vec2(500, 400 - 30)); // 30 units above the drawn button, inside its touch area
    EXPECT_EQ(buys, 1);
    Tap(2, Vec2(500, 400 - 40)); // beyond it
    EXPECT_EQ(buys, 1);

    auto* view = Add<ScrollView>("List");
    view->Place(Vec2(0, 0), Vec2(1000, 100), Vec2(400, 500), Vec2(0, 0));
    view->cellSize = Vec2(0, 100);
    auto* content = Add<Widget>("Content", &view->gameObject());
    view->content = content;
    for (int i = 0; i < 20; ++i) Add<Button>("Item", &content->gameObject());
    canvas->Layout();
    // The pointer moves and the wheel turns within one frame, so the list is chosen by the
    // pointer's new place.
    auto wheel = [&](const Vec2& at, float clicks) {
        Frame([&] {
            Input::MouseMove(Px(at));
            Input::MouseWheel(Vec2(0, clicks));
        });
    };
    wheel(Vec2(1200, 300), -2); // towards the user: on down the list
    EXPECT_NEAR(view->scrollOffset(), 2 * view->wheelStep, 0.5f);
    // Five clicks back against two forward would overshoot the top, so the offset stops at 0.
    wheel(Vec2(1200, 300), 5);
    EXPECT_NEAR(view->scrollOffset(), 0, 0.5f) << "never past the top";
    wheel(Vec2(500, 300), -2);
    EXPECT_NEAR(view->scrollOffset(), 0, 0.5f) << "a wheel beside the list leaves it alone";
}

TEST_F(UiTest, ASliderReportsTheEndOfAChangeOnceTheFingerLetsGoOrAKeyStepsIt) {
    auto* slider = Add<Slider>("Volume");
    slider->Place(Vec2(0, 0), Vec2(100, 100), Vec2(600, 80), Vec2(0, 0));
    int changes = 0;
    std::vector<float> released;
    slider->onValueChanged += [&](float) { ++changes; };
    slider->onRelease += [&](float v) { released.push_back(v); };
    canvas->Layout();
    // Starts inside the slider, which spans 100 to 700, and ends at x = 440, so every move changes
    // the value and none is lost at an end.
    Vec2 at(200, 140);
    Frame([&] { Input::TouchDown(1, Px(at)); });
    for (int i = 0; i < 4; ++i) {
        at.x += 60;
        Frame([&] { Input::TouchMove(1, Px(at)); });
    }
    EXPECT_GE(changes, 4);
    EXPECT_TRUE(released.empty()) << "nothing is over while the finger is down";
    Frame([&] { Input::TouchUp(1, Px(at)); });
    ASSERT_EQ(released.size(), 1u);
    EXPECT_FLOAT_EQ(released[0], slider->value());
    // Keys go to the focused widget. A key step has no finger to wait for, so it counts as a
    // finished change and reports its end at once.
    canvas->SetFocus(slider);
    Key(engine::Key::Right);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_FLOAT_EQ(released[1], slider->value());
}
