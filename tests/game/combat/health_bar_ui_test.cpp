/*
 * Checks a floating health bar against a real character. The fixture builds a fighter with 100
 * health and wires a bar to it, then runs one frame so that the bar subscribes to the character
 * and shows its values. From there, damage reaches the bar through the character's events, while
 * position, facing, text size and colours are checked after a further tick. Disabling or
 * destroying the bar must remove its subscriptions, since the character goes on raising events
 * without it.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/text_label.h"
#include "game/combat/combatable_character.h"
#include "game/combat/health_bar_ui.h"
#include "game/combat/stats.h"

using namespace engine;
using namespace game;

namespace {

HealthModifier Hit(int damage) { return HealthModifier(-damage, ModifierOperationType::Additive, {}, false, {}); }

// A character with 100 health and a bar that shows it, both built in one go (as a template would).
struct BarFixture {
    Scene scene;
    CombatableCharacter* character = nullptr;
    HealthBarUI* bar = nullptr;
    GameObject* content = nullptr;
    GameObject* fill = nullptr;
    TextLabel* label = nullptr;
    GameObject* head = nullptr;

    // The bar's references are assigned after AddComponent, so the whole setup sits between
    // BeginBuild and EndBuild and is complete before the first tick. With ownerIsDamageable false
    // the fighter gets stats but no CombatableCharacter, and character stays null, so such a test
    // must not use it.
    explicit BarFixture(bool ownerIsDamageable = true) {
        scene.BeginBuild();
        GameObject* fighter = scene.CreateGameObject("Player_1");
        auto* stats = fighter->AddComponent<StatController>();
        auto db = std::make_shared<StatDatabase>();
        db->stats.push_back(std::make_shared<StatDefinition>("Health", 100));
        stats->SetStatDatabase(db);
        if (ownerIsDamageable) character = fighter->AddComponent<CombatableCharacter>();
        GameObject* barGo = scene.CreateGameObject("HealthBar");
        content = scene.CreateGameObject("Content", &barGo->transform());
        // Starts hidden, so finding it active later proves that the bar switched it on.
        content->SetActive(false);
        fill = scene.CreateGameObject("Fill", &content->transform());
        label = scene.CreateGameObject("Text", &content->transform())->AddComponent<TextLabel>();
        head = scene.CreateGameObject("Head", &fighter->transform());
        head->transform().SetLocalPosition({0, 1.8f, 0});
        // The tilt gives the head a rotation of its own, which lets a test tell whether the bar
        // copies the head or the camera.
        head->transform().SetLocalRotation(Euler(0, 0, 40));
        bar = barGo->AddComponent<HealthBarUI>();
        bar->m_Owner = fighter;
        bar->content = content;
        bar->bar = fill;
        bar->healthTextLabel = label;
        bar->followTarget = head;
        bar->offset = {0, 0.5f, 0};
        scene.EndBuild();
        scene.Tick(0.016f);
    }
};

}  // namespace

TEST(HealthBarUI, FillIsTheClampedFractionAndTextIsCurrentSlashMax) {
    // Only the fill is clamped, to the range 0 to 1; the text shows the raw numbers. So 150 of 100
    // fills 1.0 but reads "150/100", and -5 of 100 fills 0 but reads "-5/100". A maximum of 0
    // gives a fill of 0 whatever the current value, so 7 of 0 must not turn into a division by
    // zero.
    struct Case {
        int current, max;
        float fill;
        const char* text;
    };
    Scene scene;
    // This bar has no owner, fill object or label, so UpdateUI has to work without them, and the
    // results are read back from the bar itself.
    auto* bar = scene.CreateGameObject("Bar")->AddComponent<HealthBarUI>();
    for (const Case c : {Case{75, 100, 0.75f, "75/100"}, Case{0, 100, 0.0f, "0/100"}, Case{150, 100, 1.0f, "150/100"},
                         Case{-5, 100, 0.0f, "-5/100"}, Case{0, 0, 0.0f, "0/0"}, Case{7, 0, 0.0f, "7/0"}}) {
        bar->UpdateUI(c.current, c.max);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.fill) << c.text;
        EXPECT_EQ(bar->healthText(), c.text);
    }
}

TEST(HealthBarUI, FollowsHealthAndHidesAtDefeat) {
    BarFixture f;
    EXPECT_TRUE(f.content->activeSelf());  // shown at start
    EXPECT_EQ(f.bar->healthText(), "100/100");
    f.character->TakeDamage(Hit(25));
    EXPECT_EQ(f.bar->healthText(), "75/100");
    EXPECT_FLOAT_EQ(f.bar->fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(f.fill->transform().localScale().x, 0.75f);
    EXPECT_EQ(f.label->text, "75/100");
    // 75 minus 80 is clamped to 0 by the stat, so the text reads "0/100" and not "-5/100". The
    // same hit defeats the character, which hides the content.
    f.character->TakeDamage(Hit(80));
    EXPECT_EQ(f.bar->healthText(), "0/100");
    EXPECT_FALSE(f.content->activeSelf());
}

TEST(HealthBarUI, FloatsAboveTheHeadFacingTheCamera) {
    BarFixture f;
    GameObject* cam = f.scene.CreateGameObject("Camera");
    cam->AddComponent<Camera>();
    cam->transform().SetRotation(Euler(10, 0, 0));
    f.head->transform().SetPosition({3, 2, 0});
    f.scene.Tick(0.016f);
    const Transform& t = f.bar->transform();
    // The offset is added in world space: (3, 2, 0) plus (0, 0.5, 0) is (3, 2.5, 0). Were it
    // turned with the head's 40 degrees, the bar would sit about 0.32 to the side.
    EXPECT_NEAR(glm::distance(t.position(), Vec3(3, 2.5f, 0)), 0.0f, 1e-4f);
    EXPECT_LT(Angle(t.rotation(), Euler(10, 0, 0)), 0.01f);  // turned like the camera, not the head
}

TEST(HealthBarUI, WithdrawsEverySubscriptionWhenDisabledOrDestroyed) {
    BarFixture f;
    // The fixture adds no handlers to these events, so the sum counts the bar's own subscriptions,
    // and 0 means that none is left behind.
    const auto counts = [&] {
        return f.character->healthChanged.Count() + f.character->maxHealthChanged.Count() +
               f.character->initialized.Count() + f.character->willUninitialize.Count() +
               f.character->onDefeated.Count();
    };
    EXPECT_EQ(counts(), 5u);
    f.bar->SetEnabled(false);
    EXPECT_EQ(counts(), 0u);
    f.character->TakeDamage(Hit(30));
    // The character is at 70 by now, but the disabled bar keeps its last text.
    EXPECT_EQ(f.bar->healthText(), "100/100");

    f.bar->SetEnabled(true);  // catches up at once
    EXPECT_EQ(f.bar->healthText(), "70/100");
    EXPECT_EQ(counts(), 5u);

    f.scene.Destroy(&f.bar->gameObject());
    f.scene.Tick(0.016f);
    EXPECT_EQ(counts(), 0u);
    // The character outlives the bar here, so a handler left behind would be called on a destroyed
    // component.
    f.character->TakeDamage(Hit(100));  // nobody left to call
    EXPECT_TRUE(f.character->isDefeated());
}

TEST(HealthBarUI, AnOwnerThatCannotBeDamagedLeavesTheBarAsAuthored) {
    BarFixture f(/*ownerIsDamageable=*/false);
    EXPECT_EQ(f.bar->healthText(), "");
    // The fixture built the content inactive, so the bar shows it even for an owner without a
    // CombatableCharacter; only the text remains unset.
    EXPECT_TRUE(f.content->activeSelf());
}

TEST(HealthBarUI, TextKeepsAPhonesReadableSizeAtAnyZoomAndTheFillGoesFromGreenToRed) {
    BarFixture f;
    // Meshes as the fighter's bar has them: the frame in the content, the fill's mesh under `bar`.
    auto* frame = f.scene.CreateGameObject("Frame", &f.content->transform())->AddComponent<MeshRenderer>(nullptr);
    auto* fillMesh = f.scene.CreateGameObject("FillMesh", &f.fill->transform())->AddComponent<MeshRenderer>(nullptr);
    f.bar->Awake();  // finds the meshes added after the fixture's build
    f.label->characterSize = 0.16f;
    GameObject* cam = f.scene.CreateGameObject("Camera");
    auto* camera = cam->AddComponent<Camera>();
    Screen::SetSize(2340, 1080);
    // The camera is moved back along z from the head, and each distance gets its own tick so that
    // the bar can adapt its scale before it is measured.
    for (float distance : {8.0f, 40.0f, 200.0f}) {
        cam->transform().SetPosition(f.head->transform().position() + Vec3(0, 0, -distance));
        f.scene.Tick(0.016f);
        // The height on screen is the label's size, times the bar's scale, times the pixels one
        // unit covers at the bar's position. As that last factor shrinks with distance, the bar's
        // scale has to grow to make up for it.
        const float pixels = f.label->characterSize * f.bar->screenScale() *
                             camera->PixelsPerUnitAt(f.bar->transform().position(), 1080);
        EXPECT_GE(pixels, 42.0f - 0.01f) << distance;  // 12 CSS px type where 1080 px are 360 CSS px
    }
    // The size is set through a static call and is not tied to the fixture's scene, so it would
    // otherwise stay at the value used above.
    Screen::SetSize(1920, 1080);
    EXPECT_EQ(fillMesh->color(), f.bar->fullColor) << "full health";
    EXPECT_EQ(frame->color(), f.bar->teamColors[0]) << "the frame is the team's";
    f.character->TakeDamage(Hit(50));
    // The colours are read after a tick: 50 of 100 gives the half colour, and 0 of 100 the low
    // colour.
    f.scene.Tick(0.016f);
    EXPECT_EQ(fillMesh->color(), f.bar->halfColor);
    f.character->TakeDamage(Hit(50));
    f.scene.Tick(0.016f);
    EXPECT_EQ(fillMesh->color(), f.bar->lowColor);
}
