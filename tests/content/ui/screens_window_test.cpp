// Every screen in the real window, driven through SDL's own event queue: once by pointer taps and
// once by keys only, from a first start to a match and back, then a second start that keeps what
// the first one chose and bought. A third test puts two fingers on the two sticks of a
// two-player match; a fourth kills the game right after a volume change and starts it again.
// With BRAWLORA_SHOTS_DIR set, a screenshot of every screen goes there.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/material.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/joystick.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/camera_controller.h"
#include "game/progress/catalogs.h"
#include "game/savestorage/save_system.h"
#include "game/ui/match_screens.h"
#include "game/ui/menu_panels.h"
#include "game/ui/player_customization_panel.h"
#include "game/ui/store_item_buttons.h"
#include "game/ui/welcome_panel.h"
#include "tests/support/hidden_window.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kLime = 3;             // a skin of 100 coins: what a first start's 100 coins buy
constexpr int kDagger = 5;           // an owned weapon
constexpr int kLandingFrames = 150;  // fighters start above the ground and are on their feet by then
constexpr int kPopFrames = 20;       // a dialog's pop-in animation has ended by then
// After the final blow: its slow motion (0.75 s of game time at half speed) and the 2.5 s banner
// naming the winner come before the end screen.
constexpr int kKnockOutFrames = 90, kResultBannerFrames = 150;

// A script of steps run one per frame after their waits, inside the window loop.
class Script {
public:
    using Action = std::function<void()>;
    // `frames`: frames to let pass before `action` runs.
    Script& Then(int frames, Action action) {
        steps_.push_back({frames, std::move(action)});
        return *this;
    }
    bool Advance() {
        if (steps_.empty()) return false;
        if (waited_ < steps_.front().frames) {
            ++waited_;
            return true;
        }
        Action a = std::move(steps_.front().action);
        steps_.pop_front();
        waited_ = 0;
        a();
        return !steps_.empty() && !::testing::Test::HasFatalFailure();
    }
    // Inserts steps to run next (a step that discovers what to do).
    void Next(int frames, Action action) { steps_.push_front({frames, std::move(action)}); }

private:
    struct Step {
        int frames;
        Action action;
    };
    std::deque<Step> steps_;
    int waited_ = 0;
};

// What the second start must find.
struct Kept {
    float sfx = -1, music = -1;
    int coins = -1;
};

class ScreensWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
        dataDir = brawlora_testing::MakeTempDir("brawlora-screens");
        Paths::SetUserDataDir(dataDir);
        SaveSystem::ResetSettings();
        RenderSettings::Reset();
        Random::InitState(11);
        Input::Reset();
        Time::SetTimeScale(1);
        content::RegisterAllContent();
        if (const char* dir = std::getenv("BRAWLORA_SHOTS_DIR")) shotsDir = dir;
    }
    void TearDown() override {
        scene.reset();
        window.reset();
        SaveSystem::ResetSettings();
        Paths::SetUserDataDir("");
        brawlora_testing::RemoveUserData(dataDir);
        Time::SetTimeScale(1);
    }

    void Open(int width = 1280, int height = 720) {
        window = testsupport::OpenHiddenWindow(width, height);
        ASSERT_TRUE(window) << "no GL window on this display";
    }
    // Starts the game as the program does and runs `script` to its end (at most `limit` frames).
    void Play(Script& script, long long limit = 6000) {
        scene.reset();
        scene = std::make_unique<Scene>();
        scene->Instantiate(content::kGameScene);
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        WindowLoopOptions loop;
        loop.maxFrames = limit;
        loop.fixedFrameSeconds = 1.0 / 60.0;
        loop.pauseWhenInactive = false;
        RunWindowed(*scene, *window, loop, [&](Scene&) { return script.Advance(); });
    }

    // ---- Looking ----
    template <class P>
    P* PanelOf(const Handle<GenericPanel>& h) const {
        return dynamic_cast<P*>(h.get());
    }
    static bool Shown(const Handle<GenericPanel>& p) { return p && p->isShown(); }
    WelcomePanel* Consent() const {
        for (const auto& o : scene->objects())
            if (auto* w = o->GetComponent<WelcomePanel>()) return w;
        return nullptr;
    }
    Canvas* TheCanvas() const {
        for (const auto& o : scene->objects())
            if (auto* c = o->GetComponent<Canvas>()) return c;
        return nullptr;
    }
    template <class T>
    T* Entry(PlayerId player, int id) const {
        auto* panel = PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel);
        for (const auto& w : panel->itemButtons())
            if (T* b = w ? w->gameObject().template GetComponent<T>() : nullptr)
                if (b->playerId() == player && b->definition() && b->definition()->ID == id) return b;
        return nullptr;
    }
    void Shot(const std::string& name) {
        if (shotsDir.empty()) return;
        std::filesystem::create_directories(shotsDir);
        window->renderer().SaveScreenshot(shotsDir + "/" + name + "-" + std::to_string(window->width()) + "x" +
                                          std::to_string(window->height()) + ".png");
    }

    // ---- Injected input, through SDL's queue as the devices deliver it ----
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    Vec2 WindowPoint(const Vec2& reference) const {
        const Vec2 px = Screen::ReferenceToScreen(reference);
        int ww = window->width(), wh = window->height();
        SDL_GetWindowSize(static_cast<SDL_Window*>(window->sdlWindow()), &ww, &wh);
        return {px.x * ww / window->width(), px.y * wh / window->height()};
    }
    void Mouse(Uint32 type, const Vec2& reference) const {
        const Vec2 p = WindowPoint(reference);
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->sdlWindow()));
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
        Push(e);
    }
    // A tap on a widget's centre: down now, up two frames later.
    void Tap(Script& s, std::function<Widget*()> target, const char* what) {
        s.Then(2, [this, target, what] {
            Widget* w = target();
            if (!w || !w->visible()) {
                ADD_FAILURE() << "nothing to tap: " << what;
                return;
            }
            tapAt_ = w->rect().center();
            Mouse(SDL_MOUSEBUTTONDOWN, tapAt_);
        });
        s.Then(2, [this] { Mouse(SDL_MOUSEBUTTONUP, tapAt_); });
    }
    // A tap at a fraction along a slider's track.
    void TapSlider(Script& s, std::function<Slider*()> target, float fraction) {
        s.Then(2, [this, target, fraction] {
            Slider* sl = target();
            ASSERT_NE(sl, nullptr);
            const Rect r = sl->rect();
            const float inset = r.height * 0.5f;
            tapAt_ = Vec2(r.x + inset + (r.width - 2 * inset) * fraction, r.center().y);
            Mouse(SDL_MOUSEBUTTONDOWN, tapAt_);
        });
        s.Then(2, [this] { Mouse(SDL_MOUSEBUTTONUP, tapAt_); });
    }
    static void KeyEvent(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        Push(e);
    }
    void Key(Script& s, SDL_Keycode key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            s.Then(1, [key] { KeyEvent(key, true); });
            s.Then(1, [key] { KeyEvent(key, false); });
        }
    }
    // Moves the focus with the arrow keys until `target` has it, then presses Return.
    void Choose(Script& s, std::function<Widget*()> target, const char* what, bool submit = true) {
        auto tries = std::make_shared<int>(0);
        auto step = std::make_shared<std::function<void()>>();
        *step = [this, &s, target, what, tries, step, submit] {
            Widget* t = target();
            Canvas* c = TheCanvas();
            if (!t || !c) {
                ADD_FAILURE() << "nothing to focus: " << what;
                *step = nullptr;  // the chain ends: let go of the step that holds itself
                return;
            }
            Widget* f = c->focused();
            if (f == t) {
                if (submit) {
                    s.Next(1, [] { KeyEvent(SDLK_RETURN, false); });
                    s.Next(1, [] { KeyEvent(SDLK_RETURN, true); });
                }
                *step = nullptr;
                return;
            }
            if (++*tries > 40) {
                ADD_FAILURE() << "the keys never reach " << what;
                *step = nullptr;
                return;
            }
            SDL_Keycode key = SDLK_DOWN;
            if (f) {
                const Vec2 d = t->rect().center() - f->rect().center();
                // Try the longer way first; every other attempt the shorter one, so a row or a
                // column that does not line up is still left.
                const bool horizontal = (std::abs(d.x) > std::abs(d.y)) != (*tries % 3 == 2);
                key = horizontal ? (d.x > 0 ? SDLK_RIGHT : SDLK_LEFT) : (d.y > 0 ? SDLK_DOWN : SDLK_UP);
                if (horizontal ? d.x == 0 : d.y == 0)
                    key = d.x != 0 ? (d.x > 0 ? SDLK_RIGHT : SDLK_LEFT) : (d.y > 0 ? SDLK_DOWN : SDLK_UP);
            }
            s.Next(1, *step);
            s.Next(1, [key] { KeyEvent(key, false); });
            s.Next(1, [key] { KeyEvent(key, true); });
        };
        s.Then(1, *step);
    }
    // The opponent defeated, the knock-out as the player sees it: the blow in slow motion, the
    // banner naming the winner, the end screen with the coins the match end paid.
    void KnockOutToTheEndScreen(Script& s, const char* winnerText, bool shots) {
        s.Then(1, [&] {
            coinsBeforeEnd_ = gm->gameData()->coinAmount;
            DefeatOpponent();
        });
        s.Then(kKnockOutFrames / 2, [&, shots] {
            EXPECT_TRUE(gm->cameraController->isSlowMotion) << "the final blow in slow motion";
            if (shots) Shot("knock-out");
        });
        s.Then(kKnockOutFrames / 2 + kPopFrames, [&, winnerText, shots] {
            ASSERT_TRUE(Shown(gm->matchResultPanel)) << "the banner after the slow motion";
            EXPECT_EQ(PanelOf<MatchResultPanel>(gm->matchResultPanel)->resultText->text, winnerText);
            EXPECT_FALSE(Shown(gm->endGamePanel));
            if (shots) Shot("result");
        });
        s.Then(kResultBannerFrames, [&, shots] {
            ASSERT_TRUE(Shown(gm->endGamePanel)) << "the end screen after the banner";
            EXPECT_FALSE(Shown(gm->matchResultPanel));
            const int paid = gm->gameData()->coinAmount - coinsBeforeEnd_;
            EXPECT_EQ(PanelOf<EndGamePanel>(gm->endGamePanel)->endGameRewardAmounText->text,
                      "+" + std::to_string(paid));
            if (shots) Shot("end");
        });
    }
    // ---- The stretches both ways through the screens share ----
    // How a test works the screens: pointer taps, or the keys only.
    enum class By { Taps, Keys };
    // Presses `target` as `by` says: a tap on it, or the focus moved to it and Return.
    void Press(Script& s, By by, std::function<Widget*()> target, const char* what) {
        if (by == By::Taps) Tap(s, std::move(target), what);
        else Choose(s, std::move(target), what);
    }
    // From the main menu of a first start to a one-player match: the dagger chosen, the lime skin
    // bought with the 100 coins of a first start and chosen. Screenshots on the taps' way only.
    void ToAMatchWithTheDaggerAndTheLimeSkin(Script& s, By by) {
        auto shot = [this, by](const char* name) {
            if (by == By::Taps) Shot(name);
        };
        auto custom = [this] { return PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel); };
        Press(
            s, by, [this] { return PanelOf<MainMenuPanel>(gm->mainMenuPanel)->onePlayerModeButton.get(); },
            "one player");
        s.Then(10, [this, shot] {
            ASSERT_TRUE(Shown(gm->playerCustomizationPanel));
            EXPECT_EQ(gm->gameMode, GameMode::ONE_PLAYER);
            shot("customization");
        });
        Press(
            s, by, [custom] { return custom()->left.openWeaponListButton.get(); }, "weapon list");
        s.Then(3, [shot] { shot("weapon-list"); });
        Press(
            s, by, [this] { return Entry<WeaponSelectionButton>(PlayerId::PLAYER_1, kDagger)->selectButton.get(); },
            "dagger");
        s.Then(2, [custom] {
            EXPECT_EQ(WeaponManager::Instance()->selectedWeapon_1, kDagger);
            EXPECT_FALSE(custom()->left.weaponList->activeSelf()) << "choosing closes the list";
        });
        Press(
            s, by, [custom] { return custom()->left.openSkinListButton.get(); }, "skin list");
        s.Then(3, [this, shot] {
            EXPECT_EQ(gm->gameData()->coinAmount, 100);
            shot("skin-list");
        });
        Press(
            s, by, [this] { return Entry<SkinSelectionButton>(PlayerId::PLAYER_1, kLime)->buyButton.get(); },
            "buy lime");
        s.Then(2, [this, shot] {
            EXPECT_EQ(gm->gameData()->coinAmount, 0);
            EXPECT_TRUE(SkinManager::Instance()->IsSkinUnlocked(kLime));
            shot("purchase");
        });
        Press(
            s, by, [this] { return Entry<SkinSelectionButton>(PlayerId::PLAYER_1, kLime)->selectButton.get(); },
            "choose lime");
        s.Then(2, [this] { EXPECT_EQ(gm->gameData()->selectedSkinId_1, kLime); });
        Press(
            s, by, [custom] { return custom()->fightButton.get(); }, "fight");
        s.Then(90, [this, shot] {
            ASSERT_TRUE(Shown(gm->playingGamePanel));
            EXPECT_EQ(gm->gameState, GameManager::GameState::PLAYING);
            shot("match");
        });
    }
    // From the end screen: the match played again and won, then home to the main menu.
    void ReplayWinAndGoHome(Script& s, By by) {
        Press(
            s, by, [this] { return PanelOf<EndGamePanel>(gm->endGamePanel)->replayGameButton.get(); }, "replay");
        // The new fighters dropping in, nothing of the last match.
        s.Then(1, [this, by] {
            if (by == By::Taps) Shot("replay");
        });
        s.Then(29, [this] { EXPECT_TRUE(Shown(gm->playingGamePanel)); });
        KnockOutToTheEndScreen(s, "YOU WIN", false);
        Press(
            s, by, [this] { return PanelOf<EndGamePanel>(gm->endGamePanel)->homeGameButton.get(); }, "home");
        s.Then(3, [this] { EXPECT_TRUE(Shown(gm->mainMenuPanel)); });
    }
    // The settings closed, the window closes as the player closes it; `kept` takes the coins.
    void CloseTheWindow(Script& s, Kept& kept) {
        s.Then(2, [this, &kept] {
            EXPECT_FALSE(Shown(gm->settingPanel));
            kept.coins = gm->gameData()->coinAmount;
            EXPECT_GT(kept.coins, 0) << "two match rewards";
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            Push(quit);
        });
        s.Then(5, [] { ADD_FAILURE() << "the window did not close"; });
    }
    // A second start finds no consent screen, and the volumes, the coins and the skin kept.
    void NextStartKeeps(const Kept& kept) {
        Script again;
        again.Then(5, [&] {
            EXPECT_FALSE(Consent()->content->activeSelf());
            EXPECT_TRUE(Shown(gm->mainMenuPanel));
            EXPECT_NEAR(AudioManager::Instance()->sfxVolume(), kept.sfx, 1e-4f);
            EXPECT_NEAR(AudioManager::Instance()->musicVolume(), kept.music, 1e-4f);
            EXPECT_EQ(gm->gameData()->coinAmount, kept.coins);
            EXPECT_TRUE(SkinManager::Instance()->IsSkinUnlocked(kLime));
            EXPECT_EQ(gm->gameData()->selectedSkinId_1, kLime);
        });
        Play(again, 50);
    }

    // The opponent is defeated as a hit would: the match ends.
    void DefeatOpponent() {
        ASSERT_GE(gm->players().size(), 2u);
        Player* p2 = gm->players()[1].get();
        ASSERT_NE(p2, nullptr);
        const HealthModifier blow(-100000, ModifierOperationType::Additive, {}, false, {});
        p2->TakeDamage(blow);
    }
    float HipX(int i) const {
        Player* p = gm->players()[static_cast<size_t>(i)].get();
        MovementController* mc = p ? p->movementController.get() : nullptr;
        return mc && mc->hip() ? mc->hip()->transform().position().x : 0;
    }

    std::string dataDir, shotsDir;
    std::unique_ptr<Window> window;
    std::unique_ptr<Scene> scene;
    GameManager* gm = nullptr;
    Vec2 tapAt_{0};
    float hipStart_ = 0;
    int coinsBeforeEnd_ = 0;
};

}  // namespace

TEST_F(ScreensWindow, ByTapsFromTheFirstStartToAMatchAndBackAndTheNextStartKeepsItAll) {
    Open();
    Script s;
    Kept kept;
    auto menu = [this] { return PanelOf<MainMenuPanel>(gm->mainMenuPanel); };
    s.Then(5, [&] {
        ASSERT_NE(Consent(), nullptr);
        EXPECT_TRUE(Consent()->content->activeSelf()) << "first start: the consent screen";
        EXPECT_TRUE(Shown(gm->mainMenuPanel));
        Shot("consent");
    });
    TapSlider(
        s, [&] { return Consent()->yearOldSlider.get(); }, 0.25f);
    s.Then(1, [&] {
        EXPECT_EQ(Consent()->yearOldText->text, std::to_string(static_cast<int>(Consent()->yearOldSlider->value())));
    });
    Tap(
        s, [&] { return Consent()->acceptButton.get(); }, "accept");
    s.Then(2, [&] {
        EXPECT_FALSE(Consent()->content->activeSelf());
        EXPECT_EQ(PlayerPrefs::GetInt(WelcomePanel::TOS_KEY, 0), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(WelcomePanel::USER_AGE_KEY, 0),
                  static_cast<int>(Consent()->yearOldSlider->value()));
        Shot("menu");
    });
    ToAMatchWithTheDaggerAndTheLimeSkin(s, By::Taps);
    Tap(
        s, [&] { return PanelOf<PlayingGamePanel>(gm->playingGamePanel)->pauseButton.get(); }, "pause");
    s.Then(kPopFrames, [&] {
        EXPECT_TRUE(Shown(gm->pausePanel));
        EXPECT_EQ(Time::timeScale(), 0.0f);
        Shot("pause");
    });
    Tap(
        s, [&] { return PanelOf<PausePanel>(gm->pausePanel)->resumeButton.get(); }, "resume");
    s.Then(2, [&] {
        EXPECT_FALSE(Shown(gm->pausePanel));
        EXPECT_EQ(Time::timeScale(), 1.0f);
    });
    KnockOutToTheEndScreen(s, "YOU WIN", true);
    ReplayWinAndGoHome(s, By::Taps);
    Tap(
        s, [&] { return menu()->settingButton.get(); }, "settings");
    s.Then(kPopFrames, [&] {
        EXPECT_TRUE(Shown(gm->settingPanel));
        Shot("settings");
    });
    TapSlider(
        s, [&] { return PanelOf<SettingPanel>(gm->settingPanel)->sfxVolumeSlider.get(); }, 0.3f);
    TapSlider(
        s, [&] { return PanelOf<SettingPanel>(gm->settingPanel)->musicVolumeSlider.get(); }, 0.7f);
    s.Then(2, [&] {
        kept.sfx = AudioManager::Instance()->sfxVolume();
        kept.music = AudioManager::Instance()->musicVolume();
        EXPECT_NEAR(kept.sfx, 0.3f, 0.02f);
        EXPECT_NEAR(kept.music, 0.7f, 0.02f);
    });
    Tap(
        s, [&] { return gm->settingPanel->closeButton.get(); }, "close settings");
    CloseTheWindow(s, kept);
    Play(s);
    NextStartKeeps(kept);
}

TEST_F(ScreensWindow, ByKeysOnlyEveryScreenIsReachedAndTheNextStartKeepsItAll) {
    Open();
    Script s;
    Kept kept;
    auto menu = [this] { return PanelOf<MainMenuPanel>(gm->mainMenuPanel); };
    s.Then(5, [&] { EXPECT_TRUE(Consent()->content->activeSelf()); });
    Choose(
        s, [&] { return Consent()->yearOldSlider.get(); }, "age slider", false);
    Key(s, SDLK_RIGHT, 3);
    s.Then(1, [&] { EXPECT_EQ(Consent()->yearOldText->text, "21"); });
    Choose(
        s, [&] { return Consent()->acceptButton.get(); }, "accept");
    s.Then(2, [&] {
        EXPECT_FALSE(Consent()->content->activeSelf());
        EXPECT_EQ(PlayerPrefs::GetInt(WelcomePanel::USER_AGE_KEY, 0), 21);
    });
    ToAMatchWithTheDaggerAndTheLimeSkin(s, By::Keys);
    s.Then(kLandingFrames - 90, [&] {
        hipStart_ = HipX(0);
        KeyEvent(SDLK_d, true);  // player 1 runs right on the keys
    });
    s.Then(90, [&] {
        KeyEvent(SDLK_d, false);
        EXPECT_GT(HipX(0), hipStart_ + 0.3f) << "D runs player 1 to the right";
    });
    Key(s, SDLK_ESCAPE);
    s.Then(2, [&] {
        EXPECT_TRUE(Shown(gm->pausePanel));
        EXPECT_EQ(Time::timeScale(), 0.0f);
    });
    Key(s, SDLK_ESCAPE);
    s.Then(2, [&] {
        EXPECT_FALSE(Shown(gm->pausePanel));
        EXPECT_EQ(Time::timeScale(), 1.0f);
    });
    KnockOutToTheEndScreen(s, "YOU WIN", false);
    ReplayWinAndGoHome(s, By::Keys);
    Choose(
        s, [&] { return menu()->settingButton.get(); }, "settings");
    Choose(
        s, [&] { return PanelOf<SettingPanel>(gm->settingPanel)->sfxVolumeSlider.get(); }, "sfx", false);
    Key(s, SDLK_LEFT, 4);
    Choose(
        s, [&] { return PanelOf<SettingPanel>(gm->settingPanel)->musicVolumeSlider.get(); }, "music", false);
    Key(s, SDLK_LEFT, 2);
    s.Then(1, [&] {
        kept.sfx = AudioManager::Instance()->sfxVolume();
        kept.music = AudioManager::Instance()->musicVolume();
        EXPECT_LT(kept.sfx, kept.music) << "four steps down against two";
    });
    Key(s, SDLK_ESCAPE);  // Escape goes back
    CloseTheWindow(s, kept);
    Play(s);
    NextStartKeeps(kept);
}

TEST_F(ScreensWindow, TwoFingersOnTheTwoSticksMoveBothFightersAtOnce) {
    Open();
    PlayerPrefs::SetInt(WelcomePanel::TOS_KEY, 1);
    Script s;
    float start[2] = {0, 0};
    auto finger = [this](Uint32 type, SDL_FingerID id, const Vec2& reference) {
        const Vec2 px = Screen::ReferenceToScreen(reference);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = px.x / static_cast<float>(window->width());
        e.tfinger.y = px.y / static_cast<float>(window->height());
        Push(e);
    };
    Widget *leftPad = nullptr, *rightPad = nullptr;
    s.Then(3, [&] {
        gm->gameMode = GameMode::TWO_PLAYER;
        gm->HideAllPanel();
        gm->StartGame();
    });
    s.Then(kLandingFrames, [&] {
        auto* playing = PanelOf<PlayingGamePanel>(gm->playingGamePanel);
        leftPad = playing->leftJoystick()->gameObject().GetComponent<Widget>();
        rightPad = playing->rightJoystick()->gameObject().GetComponent<Widget>();
        ASSERT_TRUE(leftPad && rightPad && leftPad->visible() && rightPad->visible());
        start[0] = HipX(0);
        start[1] = HipX(1);
        // Player 1 (left stick) runs right, player 2 (right stick) runs left, both held at once.
        finger(SDL_FINGERDOWN, 1, leftPad->rect().center());
        finger(SDL_FINGERDOWN, 2, rightPad->rect().center());
    });
    s.Then(2, [&] {
        finger(SDL_FINGERMOTION, 1, leftPad->rect().center() + Vec2(120, 0));
        finger(SDL_FINGERMOTION, 2, rightPad->rect().center() - Vec2(120, 0));
    });
    s.Then(2, [&] {
        auto* playing = PanelOf<PlayingGamePanel>(gm->playingGamePanel);
        EXPECT_GT(playing->leftJoystick()->Direction().x, 0.8f);
        EXPECT_LT(playing->rightJoystick()->Direction().x, -0.8f);
        Shot("two-sticks");
    });
    s.Then(90, [&] {
        EXPECT_GT(HipX(0), start[0] + 0.3f) << "player 1 ran right";
        EXPECT_LT(HipX(1), start[1] - 0.3f) << "player 2 ran left";
        finger(SDL_FINGERUP, 1, leftPad->rect().center());
        finger(SDL_FINGERUP, 2, rightPad->rect().center());
    });
    s.Then(2, [] {});
    Play(s, 600);
}

TEST_F(ScreensWindow, EveryScreenAtTheLongPhoneSize) {
    if (!std::getenv("BRAWLORA_SHOTS_DIR")) GTEST_SKIP() << "only for screenshots";
    Open(2340, 1080);
    Script s;
    s.Then(5, [&] { Shot("consent"); });
    s.Then(1, [&] {
        Consent()->Accept();
        Shot("menu");
        gm->gameMode = GameMode::TWO_PLAYER;
        gm->HideAllPanel();
        gm->playerCustomizationPanel->Show();
    });
    s.Then(5, [&] {
        // A weapon in each hand, both players in one skin.
        auto* panel = PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel);
        WeaponManager* weapons = WeaponManager::Instance();
        panel->OnWeaponSelectionButtonClick(PlayerId::PLAYER_1, weapons->GetWeaponDefinitionById(1));
        panel->OnWeaponSelectionButtonClick(PlayerId::PLAYER_2, weapons->GetWeaponDefinitionById(kDagger));
        SkinDefinitionPtr skin = SkinManager::Instance()->GetSelectedSkinDefinitionByPlayerId(PlayerId::PLAYER_1);
        panel->OnSkinSelectionButtonClick(PlayerId::PLAYER_2, skin);
    });
    s.Then(5, [&] {
        Shot("customization");
        PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel)->ShowSkinList(PlayerId::PLAYER_1);
        PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel)->ShowWeaponList(PlayerId::PLAYER_2);
    });
    s.Then(3, [&] {
        Shot("lists");
        PanelOf<PlayerCustomizationPanel>(gm->playerCustomizationPanel)->Hide();
        gm->gameMode = GameMode::SURVIVAL;
        gm->playerCustomizationPanel->Show();
    });
    s.Then(3, [&] {
        Shot("survival-customization");
        gm->playerCustomizationPanel->Hide();
        gm->StartGame();
    });
    s.Then(60, [&] {
        Shot("survival-match");
        gm->ShowPausePanel();
    });
    s.Then(3, [&] {
        Shot("pause");
        gm->pausePanel->Hide();
        gm->EndGame();
    });
    s.Then(kKnockOutFrames + kPopFrames, [&] { Shot("result"); });
    s.Then(kResultBannerFrames, [&] {
        Shot("end");
        gm->ShowMainMenu();
        gm->ShowShopPanel();
    });
    s.Then(3, [&] {
        Shot("shop");
        gm->shopPanel->Hide();
    });
    auto waited = std::make_shared<int>(0);
    auto untilLoaded = std::make_shared<std::function<void()>>();
    *untilLoaded = [&, waited, untilLoaded] {  // the shop again once a video has loaded
        if (!AdsManager::Instance()->IsRewardedAdsLoaded() && ++*waited < 3000) return s.Next(1, *untilLoaded);
        *untilLoaded = nullptr;
        gm->ShowShopPanel();
    };
    s.Then(1, *untilLoaded);
    s.Then(3, [&] {
        EXPECT_TRUE(PanelOf<ShopPanel>(gm->shopPanel)->watchAdsGO->activeSelf());
        Shot("shop-with-video");
        gm->shopPanel->Hide();
        gm->ShowSettingPanel();
    });
    s.Then(3, [&] { Shot("settings"); });
    Play(s, 4700);
}

TEST_F(ScreensWindow, AVolumeLetGoOfIsKeptWhenTheGameIsKilledRightAfter) {
    // The first run is a fresh process of this test (this process's windows are not for a fork to
    // reuse), killed with SIGKILL once the slider is let go: nothing of the game's own shutdown
    // runs. The second run is this process, on the same data folder.
    constexpr const char* kFirstRunDir = "BRAWLORA_KILLED_RUN_DIR";
    if (const char* dir = std::getenv(kFirstRunDir)) {
        brawlora_testing::RemoveUserData(dataDir);
        dataDir = dir;
        Paths::SetUserDataDir(dataDir);
        SettingsStore::Global().Reload();
        Open();
        Script s;
        s.Then(5, [&] {
            Consent()->Accept();
            gm->ShowSettingPanel();
        });
        TapSlider(
            s, [&] { return PanelOf<SettingPanel>(gm->settingPanel)->sfxVolumeSlider.get(); }, 0.25f);
        s.Then(2, [&] { std::ofstream(dataDir + "/released") << AudioManager::Instance()->sfxVolume(); });
        s.Then(100000, [] {});  // runs on until killed
        Play(s, 1000000);
        _exit(0);
    }
    const std::string released = dataDir + "/released";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(kFirstRunDir, dataDir.c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe",
              "--gtest_filter=ScreensWindow.AVolumeLetGoOfIsKeptWhenTheGameIsKilledRightAfter",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    float set = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline && !(std::ifstream(released) >> set)) usleep(100000);
    usleep(300000);  // the first run goes on drawing frames a moment
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the first run ended on its own";
    ASSERT_GE(set, 0.0f) << "the first run never let go of the slider";
    EXPECT_NEAR(set, 0.25f, 0.05f);

    SettingsStore::Global().Reload();  // what a new process finds on disk
    Open();
    Script s;
    s.Then(5, [&] {
        EXPECT_NEAR(AudioManager::Instance()->sfxVolume(), set, 1e-4f);
        EXPECT_NEAR(AudioManager::Instance()->musicVolume(), AudioManager::DEFAULT_VOLUME, 1e-4f);
        EXPECT_FALSE(Consent()->content->activeSelf()) << "the consent given before the kill is kept too";
    });
    Play(s, 100);
}
