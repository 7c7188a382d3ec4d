// The "ui-gallery" scene: the render-test scene behind one of each widget, for screenshots of the
// toolkit at any screen size.
#include "content/render_test/render_test_scene.h"

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick_view.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace content {

using namespace engine;

namespace {

// Creates a named child of the parent with one component of type W and returns that component. The
// parent is taken by reference, so a widget made here has one.
template <class W>
W* Add(Scene& scene, Transform& parent, const char* name) {
    return scene.CreateGameObject(name, &parent)->AddComponent<W>();
}

// The text fills its parent by default, which suits a button's caption. Callers that want a box of
// its own call Place afterwards.
Text* Label(Scene& scene, Transform& parent, const std::string& text, float size) {
    auto* t = Add<Text>(scene, parent, "Label");
    t->Stretch();
    t->text = text;
    t->fontSize = size;
    return t;
}

GameObject* BuildGallery(Scene& scene) {
    // The render-test template has to be registered by now; RegisterUiGalleryScene sees to that.
    // Its root becomes the gallery's root, so both go together.
    GameObject* root = scene.Instantiate("render-test");
    auto* canvas = scene.CreateGameObject("Canvas", &root->transform())->AddComponent<Canvas>();
    Transform& c = canvas->transform();

    auto* title = Label(scene, c, "BRAWLORA", 120);
    title->Place(Vec2(0.5f, 0), Vec2(0, 40), Vec2(1000, 140), Vec2(0.5f, 0));
    title->effect = Text::Outline(6);
    title->effect.shadowOffset = Vec2(0, 8);
    title->effect.shadowColor = Color(0, 0, 0, 0.5f);

    auto* panel = Add<Image>(scene, c, "Panel");
    panel->Place(Vec2(0, 0.5f), Vec2(40, 0), Vec2(560, 640), Vec2(0, 0.5f));
    panel->color = Color(0.1f, 0.12f, 0.2f, 0.85f);
    panel->cornerRadius = 32;
    const char* names[] = {"One player", "Two players", "Survival"};
    for (int i = 0; i < 3; ++i) {
        auto* b = Add<Button>(scene, panel->transform(), names[i]);
        // Buttons start at 40, 170 and 300 and are 110 high, which leaves gaps of 20. The last
        // ends at 410, 50 above the slider at 460.
        b->Place(Vec2(0.5f, 0), Vec2(0, 40.0f + 130 * i), Vec2(480, 110), Vec2(0.5f, 0));
        b->color = i == 0 ? Color(1.0f, 0.62f, 0.1f) : Color(0.2f, 0.55f, 0.95f);
        b->cornerRadius = 28;
        Label(scene, b->transform(), names[i], 52)->effect = Text::Shadow();
    }
    auto* slider = Add<Slider>(scene, panel->transform(), "Volume");
    slider->Place(Vec2(0.5f, 0), Vec2(0, 460), Vec2(480, 60), Vec2(0.5f, 0));
    // Sets the starting value without running change listeners.
    slider->SetValueWithoutNotify(0.7f);
    auto* toggle = Add<Toggle>(scene, panel->transform(), "Toggle");
    toggle->Place(Vec2(0, 0), Vec2(40, 550), Vec2(60, 60), Vec2(0, 0));
    toggle->color = Color(1, 1, 1, 0.9f);
    toggle->cornerRadius = 12;
    toggle->isOn = true;
    auto* small = Label(scene, panel->transform(), "Small text 24: the quick brown fox", 24);
    // The text's middle is at 565 + 15 = 580, level with the toggle's at 550 + 30.
    small->Place(Vec2(0, 0), Vec2(120, 565), Vec2(420, 30), Vec2(0, 0));
    small->alignment = TextAlign::Left;

    auto* list = Add<ScrollView>(scene, c, "List");
    list->Place(Vec2(1, 0.5f), Vec2(-40, 0), Vec2(520, 640), Vec2(1, 0.5f));
    list->background = Color(0, 0, 0, 0.45f);
    list->cornerRadius = 24;
    list->columns = 2;
    // Twelve items in two columns make six rows of 150, at least 900 units in a list 640 high, so
    // there is something to scroll.
    list->cellSize = Vec2(0, 150);
    auto* content = Add<Widget>(scene, list->transform(), "Content");
    // The scroll view is told which child holds the items; the loop below adds them to that child
    // and not to the view itself.
    list->content = content;
    for (int i = 0; i < 12; ++i) {
        auto* item = Add<Button>(scene, content->transform(), "Item");
        item->color = Color(0.95f, 0.95f, 0.98f);
        item->cornerRadius = 18;
        auto* t = Label(scene, item->transform(), "Item " + std::to_string(i + 1), 36);
        t->color = Color(0.15f, 0.15f, 0.2f);
    }

    // The link tag covers two words of the sentence, so plain and linked text are drawn side by
    // side in one label.
    auto* terms =
        Label(scene, c, "Read the <link=\"https://example.org/privacy\">Privacy Policy</link> and the terms.", 34);
    terms->Place(Vec2(0.5f, 1), Vec2(0, -40), Vec2(1000, 50), Vec2(0.5f, 1));
    terms->effect = Text::Outline(3);

    GameObject* pad = scene.CreateGameObject("Pad", &c);
    pad->AddComponent<Joystick>();
    // The pad's lower edge is 120 above the bottom of the screen and the terms end at 40 + 50 =
    // 90, so the two stay 30 apart.
    pad->AddComponent<JoystickView>()->Place(Vec2(0.5f, 1), Vec2(0, -120), Vec2(260, 260), Vec2(0.5f, 1));
    return root;
}

} // namespace

void RegisterUiGalleryScene() {
    // Comes first because the gallery's builder instantiates that template by name. Repeating it
    // does no harm, as it checks for itself.
    RegisterRenderTestScene();
    if (!Templates::Has("ui-gallery")) Templates::Register("ui-gallery", BuildGallery);
}

} // namespace content
