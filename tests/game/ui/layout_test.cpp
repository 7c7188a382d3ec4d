// The screens' layout on the phones the game is made for: every control large enough for a
// fingertip on the narrowest screen, every control's touch area clear of the others'.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/ui/match_screens.h"
#include "game/ui/online_panel.h"
#include "game/ui/player_customization_panel.h"
#include "game/ui/welcome_panel.h"
#include "content/game_scene/match_replay.h"
#include "content/replay_viewer/replay_viewer.h"
#include "tests/game/ui/game_ui_fixture.h"

using namespace engine;
using namespace game;
using uitest::GameUiTest;

namespace {

// 44 CSS px on a phone of 780×360 CSS px in landscape, whose 360 px are the canvas's 1080 units.
constexpr float kUnitsPerCssPx = 1080.0f / 360.0f;
constexpr float kMinTarget = 44 * kUnitsPerCssPx;
// 12 CSS px type on that phone: DejaVu Sans's line is 1.164 of its size.
constexpr float kMinLine = 12 * 1.164f * kUnitsPerCssPx;

struct Target {
    std::string name;
    Rect area;   // the whole touch area
    Rect reach;  // the part of it fingers reach (a list clips its items)
};

std::string PathOf(const Transform& t) {
    std::string path = t.gameObject().name();
    for (const Transform* p = t.parent(); p && p->parent(); p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

// The controls a finger can use now under `root`: every shown interactive widget but the scroll
// views themselves (their items are the controls), each with the area that takes its fingers.
void Collect(Transform& root, std::vector<Target>& out) {
    if (!root.gameObject().activeInHierarchy()) return;
    Widget* w = root.gameObject().GetComponent<Widget>();
    if (w && w->visible() && w->interactive() && !dynamic_cast<ScrollView*>(w)) {
        const Rect reach = w->clipRect().Intersect(w->touchRect());
        if (reach.width > 0 && reach.height > 0) out.push_back({PathOf(root), w->touchRect(), reach});
    }
    for (Transform* child : root.children()) Collect(*child, out);
}

// The shown labels under `root` with something to read.
void CollectTexts(Transform& root, std::vector<Text*>& out) {
    if (!root.gameObject().activeInHierarchy()) return;
    if (Text* t = root.gameObject().GetComponent<Text>();
        t && t->visible() && !t->text.empty() && t->drawAlpha() > 0.05f) {
        const Rect seen = t->clipRect().Intersect(t->rect());
        if (seen.width > 0 && seen.height > 0) out.push_back(t);
    }
    for (Transform* child : root.children()) CollectTexts(*child, out);
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
           inner.yMax() <= outer.yMax() + 0.5f;
}

} // namespace

class TouchTargetTest : public GameUiTest {
protected:
    using Checker = std::function<void(const std::string& screen, Transform& root)>;
    Checker check;

    // Lays out the screen now shown and checks what is under `root`.
    void Check(const std::string& screen, Transform& root) {
        Seconds(0.5f); // dialogs have popped in to their full size
        scene->FindObjectOfType<Canvas>()->Layout();
        check(screen, root);
    }

    void CheckTargets(const std::string& screen, Transform& root) {
        std::vector<Target> targets;
        Collect(root, targets);
        if (targets.empty()) return; // a board to read, nothing to touch
        const Target* smallest = &targets[0];
        for (const Target& t : targets) {
            if (std::min(t.area.width, t.area.height) < std::min(smallest->area.width, smallest->area.height))
                smallest = &t;
            EXPECT_GE(t.area.width, kMinTarget - 0.5f) << screen << ": " << t.name;
            EXPECT_GE(t.area.height, kMinTarget - 0.5f) << screen << ": " << t.name;
        }
        // Two controls never share a patch of screen, unless one sits on the other (a card's
        // buy button), where the one on top takes the finger.
        for (size_t i = 0; i < targets.size(); ++i)
            for (size_t j = i + 1; j < targets.size(); ++j) {
                const Rect o = targets[i].reach.Intersect(targets[j].reach);
                if (o.width <= 0.5f || o.height <= 0.5f) continue;
                if (Inside(targets[j].reach, targets[i].reach) || Inside(targets[i].reach, targets[j].reach)) continue;
                ADD_FAILURE() << screen << ": " << targets[i].name << " and " << targets[j].name << " overlap by "
                              << o.width << " x " << o.height;
            }
        std::printf("  %-26s %6.0f x %-6.0f %5.1f x %-5.1f css px  %s\n", screen.c_str(), smallest->area.width,
                    smallest->area.height, smallest->area.width / kUnitsPerCssPx,
                    smallest->area.height / kUnitsPerCssPx, smallest->name.c_str());
    }
    void CheckTexts(const std::string& screen, Transform& root) {
        std::vector<Text*> texts;
        CollectTexts(root, texts);
        for (Text* t : texts) {
            const std::string what = screen + ": \"" + t->text + "\" at " + PathOf(t->transform());
            EXPECT_GE(t->drawnSize(), kMinLine - 0.5f) << what;
            // Grown to be read, it still fits where it was placed.
            const Vec2 used = t->PreferredSize();
            EXPECT_LE(used.x, t->rect().width + 1) << what;
            EXPECT_LE(used.y, t->rect().height * 1.05f + 1) << what;
        }
    }
    Transform& ContentOf(const Handle<GenericPanel>& panel) { return panel->content->transform(); }

    void CheckEveryScreen() {
        Build(false);
        auto* consent = scene->FindObjectOfType<WelcomePanel>();
        ASSERT_NE(consent, nullptr);
        Check("consent", consent->content->transform());
        consent->content->SetActive(false);

        Check("main menu", ContentOf(gm->mainMenuPanel));
        if (auto* online = scene->FindObjectOfType<game::OnlinePanel>()) {
            gm->HideAllPanel();
            online->Show();
            Frame();
            Check("online", online->content->transform());
            online->ShowEntry();
            for (char c : std::string("AB12CD")) online->Type(c);
            Frame();
            Check("online code entry", online->content->transform());
            online->Hide();
            gm->ShowMainMenu();
            Frame();
        }
        gm->ShowSettingPanel();
        Frame();
        Check("settings", ContentOf(gm->settingPanel));
        gm->settingPanel->Hide();
        gm->ShowShopPanel();
        auto* shop = PanelOf<ShopPanel>(gm->shopPanel);
        shop->watchAdsGO->SetActive(true); // as with a video loaded
        Frame();
        Check("shop", ContentOf(gm->shopPanel));
        gm->shopPanel->Hide();

        gm->gameMode = GameMode::TWO_PLAYER;
        gm->HideAllPanel();
        auto* custom = PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel);
        custom->Show();
        Frame();
        Check("customization", ContentOf(gm->playerCustomizationPanel));
        using Open = void (PlayerCustomizationPanel::*)(PlayerId);
        const std::pair<const char*, Open> lists[] = {
            {"customization weapons", &PlayerCustomizationPanel::ShowWeaponList},
            {"customization hair", &PlayerCustomizationPanel::ShowHairStyleList},
            {"customization skins", &PlayerCustomizationPanel::ShowSkinList}};
        for (auto [name, open] : lists) {
            (custom->*open)(PlayerId::PLAYER_1);
            (custom->*open)(PlayerId::PLAYER_2);
            Frame();
            Check(name, ContentOf(gm->playerCustomizationPanel));
            custom->ResetToDefault();
        }

        custom->Hide();
        gm->gameMode = GameMode::SURVIVAL; // the match's screens with the score box and board
        gm->StartGame();
        Frame();
        Check("in match", ContentOf(gm->playingGamePanel));
        gm->ShowPausePanel();
        Frame();
        Check("pause", ContentOf(gm->pausePanel));
        gm->pausePanel->Hide();
        Time::SetTimeScale(1);

        gm->playingGamePanel->Hide();
        auto* end = PanelOf<EndGamePanel>(gm->endGamePanel);
        end->Show();
        end->watchAdsButton->gameObject().SetActive(true); // as with a video loaded
        Frame();
        Check("end of match", ContentOf(gm->endGamePanel));
        auto* board = scene->FindObjectOfType<SurvivalScorePanel>();
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(board->isShown()) << "the survival board beside the end screen";
        Check("survival board", board->content->transform());

        // The replay viewer, playing the survival match just left.
        gm->ShowMainMenu();
        Frame();
        auto* recorder = scene->FindObjectOfType<content::MatchReplay>();
        ASSERT_TRUE(recorder && recorder->lastRecording());
        const game::Replay replay = *recorder->lastRecording();
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        scene->AddOwnedSystem<engine::NullRenderer>();
        scene->Instantiate(content::kReplayViewerScene);
        content::ViewerOf(*scene)->Open(replay);
        Check("replay viewer", scene->FindObjectOfType<Canvas>()->transform());
    }
    // The screens as the programs build them: WATCH REPLAY on the end screen (window and browser),
    // DOWNLOAD there and OPEN REPLAY on the main menu (browser).
    void SetUp() override {
        GameUiTest::SetUp();
        content::watchReplayHost = [](const std::string&) {};
        content::downloadReplayHost = [](const std::string&) {};
        content::openReplayHost = [] {};
        game::OnlinePanel::onlineHost = [](const std::string&) {};
    }
    void TearDown() override {
        content::watchReplayHost = nullptr;
        content::downloadReplayHost = nullptr;
        content::openReplayHost = nullptr;
        game::OnlinePanel::onlineHost = nullptr;
        GameUiTest::TearDown();
    }
};

TEST_F(TouchTargetTest, EveryControlOfEveryScreenTakesAFingertipAndNoTwoShareOneSpotOnPhones) {
    check = [this](const std::string& screen, Transform& root) { CheckTargets(screen, root); };
    for (auto [w, h] : {std::pair{780, 360}, std::pair{2340, 1080}}) {
        std::printf("smallest touch target per screen at %dx%d (canvas units, and css px at 780x360):\n", w, h);
        Screen::SetSize(w, h);
        CheckEveryScreen();
        if (HasFatalFailure()) return;
    }
}

TEST_F(TouchTargetTest, EveryTextOfEveryScreenIsAtLeastTwelveCssPxOnTheNarrowestPhone) {
    check = [this](const std::string& screen, Transform& root) { CheckTexts(screen, root); };
    Screen::SetSize(780, 360);
    CheckEveryScreen();
}
