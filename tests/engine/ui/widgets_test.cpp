// Widgets: text links and fitting, sliders, images' fill, the immediate-mode depth order.
#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

using namespace engine;
using namespace engine::test;

// These tests set up one widget at a time and compare what it reports or draws with values worked
// out by hand. Text and slider checks query the widget after a layout has given it a rectangle,
// while the drawing checks inspect the commands recorded in Draw2D. That command list is shared by
// all drawing, so the tests that record by hand clear it before they end.
TEST_F(UiTest, ALinkIsFoundUnderThePointAndPlainTextIsNoLink) {
    auto* label = Add<Text>("Terms");
    label->Place(Vec2(0, 0), Vec2(0), Vec2(1200, 200), Vec2(0, 0));
    label->alignment = TextAlign::Left;
    label->verticalAlignment = VerticalAlign::Top;
    label->fontSize = 40;
    // One id is quoted and the other is not; both must come out as the bare address.
    label->text = "Read our <link=\"https://example.org/privacy\">Privacy Policy</link> and the "
                  "<link=https://example.org/terms>Terms</link>.";
    canvas->Layout();
    const auto links = label->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id, "https://example.org/privacy");
    EXPECT_EQ(links[1].id, "https://example.org/terms");
    EXPECT_EQ(links[1].text, "Terms");

    const float readWidth = Draw2D::MeasureText("Read our ", 40).x;
    const float policyWidth = Draw2D::MeasureText("Privacy Policy", 40).x;
    // The label starts at x 0 and is left-aligned, so measured widths serve directly as positions.
    // The result is an index into links(), or -1 for none; y 120 is still inside the 200-unit
    // label but below its single 40-unit line.
    EXPECT_EQ(label->FindLinkAt(Vec2(readWidth + policyWidth * 0.5f, 20)), 0);
    EXPECT_EQ(label->FindLinkAt(Vec2(readWidth * 0.5f, 20)), -1);
    EXPECT_EQ(label->FindLinkAt(Vec2(readWidth + policyWidth * 0.5f, 120)), -1) << "below the line";
}

TEST_F(UiTest, TextWrapsToItsWidthAndShrinksWhenAskedTo) {
    auto* label = Add<Text>("Body");
    label->Place(Vec2(0, 0), Vec2(0), Vec2(300, 400), Vec2(0, 0));
    label->fontSize = 40;
    label->text = "one two three four five six seven";
    label->wrap = true;
    canvas->Layout();
    const Vec2 wrapped = label->PreferredSize();
    EXPECT_LE(wrapped.x, 300.5f);
    EXPECT_GE(wrapped.y, 3 * 40.0f);

    label->wrap = false;
    label->shrinkToFit = true;
    // No new layout is needed: the size is worked out from the current settings and the rectangle
    // the earlier Layout left.
    const Vec2 shrunk = label->PreferredSize();
    EXPECT_NEAR(shrunk.x, 300, 1.0f);
    EXPECT_LT(shrunk.y, 40.0f);
}

TEST_F(UiTest, SliderValuesAreClampedRoundedAndAnnouncedOnChangeOnly) {
    auto* s = Add<Slider>("Age");
    s->minValue = 1;
    s->maxValue = 99;
    std::vector<float> heard;
    s->onValueChanged += [&](float v) { heard.push_back(v); };
    s->SetValue(12.7f);
    s->SetValue(200);
    s->SetValue(200);
    s->SetValue(std::nanf(""));
    // The first 200 is clamped to 99, the second changes nothing and stays silent, and NaN ends up
    // as the minimum, 1.
    EXPECT_EQ(heard, (std::vector<float>{12.7f, 99, 1}));
    s->wholeNumbers = true;
    s->SetValue(12.7f);
    EXPECT_EQ(s->value(), 13);

    // A finger sets the value where it touches the track.
    s->wholeNumbers = false;
    s->minValue = 0;
    s->maxValue = 1;
    // Insets of 30 at both ends make the track run from x 130 to 630, so a touch at 380 gives (380
    // - 130) / 500 = 0.5.
    s->Place(Vec2(0, 0), Vec2(100, 100), Vec2(560, 60), Vec2(0, 0));
    canvas->Layout();
    Tap(1, Vec2(100 + 30 + 250, 130)); // a quarter along the 500-unit track inside the handle insets
    EXPECT_NEAR(s->value(), 0.5f, 0.01f);
}

TEST_F(UiTest, ImmediateDrawingSitsOverTheCanvasByDepth) {
    auto* image = Add<Image>("Panel");
    image->Stretch();
    image->color = Color(0, 0, 1);
    struct Overlay : Component {
        void OnGUI() override {
            // A lower depth lies nearer the viewer, so the label at 2 covers the texture at 5.
            GUI::SetDepth(5);
            GUI::DrawTexture({0, 0, 10, 10}, GUI::greyTexture()); // behind the depth-2 label
            GUI::SetDepth(2);
            GUI::Label({0, 0, 200, 50}, "fps: 60", 40);
        }
    };
    scene.CreateGameObject("Overlay")->AddComponent<Overlay>();
    // The overlay records its drawing before the canvas does; layers still put it on top.
    Input::BeginFrame();
    scene.Tick(1.0f / 60.0f);
    // The renderer forgot the frame; record one again by hand to look at the order.
    for (const auto& go : scene.objects())
        for (Component* c : go->GetComponents<Component>()) c->OnGUI();
    const auto& cmds = Draw2D::commands();
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds.front().kind, Draw2D::Command::Kind::Rect) << "the canvas's panel first";
    // The overlay's two commands must be the last ones, the deeper first, whatever the order in
    // which the objects recorded them.
    EXPECT_EQ(cmds[cmds.size() - 2].texture, GUI::greyTexture());
    EXPECT_EQ(cmds.back().kind, Draw2D::Command::Kind::Text);
    EXPECT_EQ(cmds.back().text, "fps: 60");
    Draw2D::Clear();
}

TEST_F(UiTest, AnImageFillsFromTheLeftAndRoundsItsCorners) {
    auto* bar = Add<Image>("Bar");
    bar->Place(Vec2(0, 0), Vec2(0), Vec2(400, 40), Vec2(0, 0));
    bar->fillAmount = 0.25f;
    canvas->Layout();
    bar->Draw();
    ASSERT_EQ(Draw2D::commands().size(), 1u);
    // A quarter of the 400-unit width is 100.
    EXPECT_NEAR(Draw2D::commands()[0].rect.width, 100, 1e-3f);
    // Clearing between draws keeps each count to a single Draw call.
    Draw2D::Clear();
    bar->cornerRadius = 10;
    bar->Draw();
    EXPECT_EQ(Draw2D::commands().size(), 7u) << "four corner pieces and three bands";
    Draw2D::Clear();
    bar->fillAmount = 0;
    bar->Draw();
    // With nothing filled, the corner radius still set must not leave corner pieces behind.
    EXPECT_TRUE(Draw2D::commands().empty());
}
