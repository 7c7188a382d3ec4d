// The panel contract and the screens outside a match: main menu, settings, pause, consent screen
// and its links.
#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/presentation/audio_manager.h"
#include "game/ui/match_screens.h"
#include "game/ui/menu_panels.h"
#include "game/ui/welcome_panel.h"
#include "tests/game/ui/game_ui_fixture.h"

using namespace engine;
using namespace game;
using uitest::GameUiTest;

namespace {
// A free function cannot carry state of its own, so the addresses go into this list. It outlives a
// single test and has to be cleared before use.
std::vector<std::string> g_opened;
// Takes the place of the real opener, so a tap in a test starts no browser. The address is copied
// into a string, so the list does not depend on how long the pointer stays valid.
bool RecordOpen(const char* url) {
    g_opened.emplace_back(url);
    return true;
}
} // namespace

TEST_F(GameUiTest, ShowRunsItsCallbackEveryTimeHideOnlyWhileShownAndCloseOnAHiddenPanelDoesNothing) {
    Build();
    GenericPanel* settings = gm->settingPanel.get();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isShown());
    EXPECT_FALSE(settings->content->activeSelf()) << "every panel starts hidden";
    int shown = 0, hidden = 0;
    bool sawShownInCallback = false;
    // Show does not ask whether the panel is already up: two calls in a row give two callbacks.
    // Hide differs, and the second Hide below must leave its count at 1.
    settings->Show([&] { ++shown; });
    settings->Show([&] { ++shown; });
    EXPECT_EQ(shown, 2);
    settings->Hide([&] {
        ++hidden;
        // The flag has to be read inside the callback, because after Hide returns it is already
        // false and the order could no longer be seen.
        sawShownInCallback = settings->isShown();
    });
    settings->Hide([&] { ++hidden; });
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(sawShownInCallback);
    EXPECT_FALSE(settings->content->activeSelf());

    // The close button of the hidden panel: nothing happens, not even a click on it.
    Button* close = settings->closeButton.get();
    ASSERT_NE(close, nullptr);
    close->Click();
    Frame();
    EXPECT_FALSE(settings->isShown());
    // The same button closes the panel once it is shown, so the earlier click did nothing because
    // the panel was hidden, not because the button was unconnected.
    settings->Show();
    Click(close);
    EXPECT_FALSE(settings->isShown());
}

TEST_F(GameUiTest, TheMainMenuLeadsToEachModeTheShopAndTheSettingsAndTheChatButtonOnlyClicks) {
    Build();
    auto* menu = PanelOf<MainMenuPanel>(gm->mainMenuPanel);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isShown());

    // Kept so that the chat button can be shown to change neither the mode nor the visible panels.
    const GameMode before = gm->gameMode;
    LogCapture log;
    Click(menu->discordButton.get());
    EXPECT_EQ(gm->gameMode, before);
    EXPECT_TRUE(menu->isShown());
    EXPECT_FALSE(Shown(gm->playerCustomizationPanel));
    EXPECT_FALSE(Shown(gm->shopPanel));

    Click(menu->shopButton.get());
    EXPECT_TRUE(Shown(gm->shopPanel));
    EXPECT_TRUE(menu->isShown()) << "the shop opens over the menu";
    // The shop lies over the menu, so it is closed before the next menu button is tapped.
    gm->shopPanel->Hide();
    Click(menu->settingButton.get());
    EXPECT_TRUE(Shown(gm->settingPanel));
    gm->settingPanel->Hide();

    const std::pair<Button*, GameMode> modes[] = {{menu->survivalModeButton.get(), GameMode::SURVIVAL},
                                                  {menu->twoPlayerModeButton.get(), GameMode::TWO_PLAYER},
                                                  {menu->onePlayerModeButton.get(), GameMode::ONE_PLAYER}};
    for (auto [button, mode] : modes) {
        // Choosing a mode hides the menu, so each round has to bring it back before its button can
        // be tapped.
        gm->ShowMainMenu();
        Click(button);
        EXPECT_EQ(gm->gameMode, mode);
        EXPECT_FALSE(menu->isShown());
        EXPECT_TRUE(Shown(gm->playerCustomizationPanel));
    }
}

TEST_F(GameUiTest, SettingsShowTheStoredSideAndVolumesAndTheSlidersSetTheVolumes) {
    struct Case {
        std::string stored;
        bool right;
    };
    // Only the exact text "right" selects the right side. The empty string and "RIGHT" both fall
    // to the left, so the comparison heeds case and left is the default.
    for (const Case& c : {Case{"right", true}, Case{"left", false}, Case{"", false}, Case{"RIGHT", false}}) {
        // The preference is written before Build, so the whole start-up sees the stored value.
        PlayerPrefs::SetString(GameManager::JOYSTICK_POSITION_KEY, c.stored);
        Build();
        auto* settings = PanelOf<SettingPanel>(gm->settingPanel);
        settings->Show();
        EXPECT_EQ(settings->rightHandedCheckmark->gameObject().activeSelf(), c.right) << "\"" << c.stored << "\"";
        EXPECT_EQ(settings->leftHandedCheckmark->gameObject().activeSelf(), !c.right) << "\"" << c.stored << "\"";
    }
    // Fetched again after the last Build. That round stored "RIGHT", which counts as left, so the
    // click below really has to move the checkmark.
    auto* settings = PanelOf<SettingPanel>(gm->settingPanel);
    Click(settings->rightHandedButton.get());
    EXPECT_EQ(gm->joystickPositionUserConfig(), "right");
    EXPECT_TRUE(settings->rightHandedCheckmark->gameObject().activeSelf());
    EXPECT_FALSE(settings->leftHandedCheckmark->gameObject().activeSelf());

    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    settings->sfxVolumeSlider->SetValue(0.25f);
    settings->musicVolumeSlider->SetValue(0.6f);
    EXPECT_FLOAT_EQ(audio->sfxVolume(), 0.25f);
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.6f);
    // Closing and reopening the screen must not put the slider back to some default: it has to
    // come up at the 0.25 just set.
    settings->Hide();
    settings->Show();
    EXPECT_FLOAT_EQ(settings->sfxVolumeSlider->value(), 0.25f);
}

TEST_F(GameUiTest, PauseStopsTimeAndResumeAlwaysRestoresFullSpeed) {
    Build();
    gm->gameMode = GameMode::ONE_PLAYER;
    gm->HideAllPanel();
    gm->StartGame();
    Frame();
    auto* playing = PanelOf<PlayingGamePanel>(gm->playingGamePanel);
    auto* pause = PanelOf<PausePanel>(gm->pausePanel);
    // A scale other than 1 tells the two possible behaviours apart: restoring the earlier speed
    // would give 0.5, while resuming is expected to give 1.
    Time::SetTimeScale(0.5f); // slow motion when the player pauses
    Click(playing->pauseButton.get());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(pause->isShown());
    Click(pause->resumeButton.get());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(pause->isShown());
    EXPECT_TRUE(playing->isShown());

    // The main menu button is the second way out of a pause. It has to restore the time scale too,
    // or the menu would be left at scale 0.
    Click(playing->pauseButton.get());
    Click(pause->mainMenuButton.get());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(pause->isShown());
    EXPECT_TRUE(Shown(gm->mainMenuPanel));
    EXPECT_EQ(gm->gameState, GameManager::GameState::MENU);
}

TEST_F(GameUiTest, TheConsentScreenShowsUntilAcceptedAndStoresTheSlidersWholeAge) {
    // Build(false) leaves the stored consent as it finds it: none here, the accepted value at the
    // second call, and an explicit 0 at the third.
    Build(false);
    GameObject* consent = Find("WelcomePanel");
    ASSERT_NE(consent, nullptr);
    auto* welcome = consent->GetComponent<WelcomePanel>();
    EXPECT_TRUE(welcome->content->activeSelf()) << "no consent stored: shown";
    EXPECT_TRUE(Shown(gm->mainMenuPanel)) << "the menu runs beneath it";

    // With whole numbers off the slider can hold 12.7. The age is cut, not rounded, so both the
    // label and the stored value must be 12, where rounding would give 13.
    welcome->yearOldSlider->wholeNumbers = false;
    welcome->yearOldSlider->SetValue(12.7f);
    EXPECT_EQ(welcome->yearOldText->text, "12");
    welcome->yearOldText->text = "40"; // what the label shows is not what is stored
    Click(welcome->acceptButton.get());
    EXPECT_FALSE(welcome->content->activeSelf());
    // The fallback of -1 differs from the expected age, so a key that was never written cannot
    // pass.
    EXPECT_EQ(PlayerPrefs::GetInt(WelcomePanel::USER_AGE_KEY, -1), 12);
    EXPECT_EQ(PlayerPrefs::GetInt(WelcomePanel::TOS_KEY, 0), 1);

    Build(false); // consent is now stored
    EXPECT_FALSE(Find("WelcomePanel")->GetComponent<WelcomePanel>()->content->activeSelf());
    // The key exists but holds 0, so the screen must go by the value and not by whether the key is
    // there.
    PlayerPrefs::SetInt(WelcomePanel::TOS_KEY, 0);
    Build(false);
    EXPECT_TRUE(Find("WelcomePanel")->GetComponent<WelcomePanel>()->content->activeSelf()) << "0 counts as not given";
}

TEST_F(GameUiTest, ATapOnALinkOpensExactlyItsAddressAndATapBesideItOpensNothing) {
    Build(false);
    g_opened.clear();
    Application::SetUrlOpener(RecordOpen);
    auto* welcome = Find("WelcomePanel")->GetComponent<WelcomePanel>();
    Text* body = nullptr; // the label that carries the link opener
    // Several labels sit under the content; the one wanted is the label whose object also has a
    // ClickableText.
    for (auto* label : welcome->content->GetComponentsInChildren<Text>())
        if (label->gameObject().GetComponent<ClickableText>()) body = label;
    ASSERT_NE(body, nullptr);
    const auto links = body->links();
    ASSERT_EQ(links.size(), 2u);

    // Find a point on the first link and one on plain text by probing the label's rectangle.
    Vec2 onLink(-1), onText(-1);
    const Rect r = body->rect();
    // Probes a grid with steps of 10, starting 5 inside the edges. The outer loop stops once both
    // points are known, though the row in progress is finished first.
    for (float y = r.y + 5; y < r.yMax() && (onLink.x < 0 || onText.x < 0); y += 10)
        for (float x = r.x + 5; x < r.xMax(); x += 10) {
            const int i = body->FindLinkAt(Vec2(x, y));
            // FindLinkAt gives the link's index, so 0 is the first link and a negative result
            // means plain text or nothing there. The first hit is kept.
            if (i == 0 && onLink.x < 0) onLink = Vec2(x, y);
            if (i < 0 && onText.x < 0 && x > r.x + 100) onText = Vec2(x, y);
        }
    ASSERT_GE(onLink.x, 0);
    // Press and release go into separate frames with the same finger id, so the scene sees a touch
    // begin and then end. The point is converted first because the label is probed in reference
    // units while touches arrive in screen pixels.
    auto tap = [&](const Vec2& at) {
        const Vec2 px = Screen::ReferenceToScreen(at);
        Input::BeginFrame();
        Input::TouchDown(1, px);
        scene->Tick(1.0f / 60.0f);
        Input::BeginFrame();
        Input::TouchUp(1, px);
        scene->Tick(1.0f / 60.0f);
        Frame();
    };
    LogCapture log;
    // The plain text is tapped first, while the list is still empty, so an address opened by
    // mistake cannot be confused with the link's own.
    tap(onText);
    EXPECT_TRUE(g_opened.empty());
    tap(onLink);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], links[0].id);
    EXPECT_TRUE(log.Contains("OpenURL => " + links[0].id));
    // The opener is shared by the whole program, so the recorder is taken out again before other
    // tests run.
    Application::SetUrlOpener(nullptr);
}
