/*
 * Plays a recorded match inside a second scene, the stage, and draws that scene's world behind a
 * bar of controls. Opening a replay builds the stage; each update then turns the speed into a
 * whole number of fixed-length stage frames and ticks them. Work on the stage goes through
 * OnStage, which makes it the current scene for the call and then gives that place back to the
 * viewer's. Going back means building the stage anew. The user data folder is switched before the
 * first stage exists and restored after the last one is gone.
 */
#include "content/replay_viewer/replay_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_replay.h"
#include "content/ui/ui_kit.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/presentation/camera_controller.h"
#include "game/ui/keys.h"

namespace content {

using namespace engine;
using namespace content::ui;

namespace {

// The stage is ticked by this constant and not by the time that really passed, so the viewer's own
// frame rate does not alter the match.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// The most stage frames one viewer frame plays while playing (2× plays two; a stall plays no
// more than this, so the viewer slows rather than freezes).
constexpr float kMostFramesAtOnce = 8;

std::string ClockText(std::uint32_t frames) {
    char text[32];
    // Six frames make a tenth of a second at 60 a second. So 3725 frames give 620 tenths, shown as
    // 1:02.0; the remainder of 5 frames is dropped.
    const int tenths = static_cast<int>(frames / 6);
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

// The stage's own screens are not drawn (only its world is), and they must not hear the
// player's keys or fingers: a click or Escape would change the match being watched.
void SilenceScreens(Scene& stage) {
    // Disabling the canvases and key components leaves their objects in place, so game code that
    // refers to them still finds them.
    for (Canvas* canvas : stage.FindObjectsOfType<Canvas>(true)) canvas->SetEnabled(false);
    for (game::PanelKeys* keys : stage.FindObjectsOfType<game::PanelKeys>(true)) keys->SetEnabled(false);
    for (game::JoystickKeys* keys : stage.FindObjectsOfType<game::JoystickKeys>(true)) keys->SetEnabled(false);
    // The camera frames the fighters above the viewer's bar (380 of the canvas's 1080 units).
    for (game::CameraController* rig : stage.FindObjectsOfType<game::CameraController>(true)) rig->safeBottom = 0.3f;
}

} // namespace

template <class F>
void ReplayViewer::OnStage(F&& work) {
    Scene* stage = stage_.get();
    if (!stage) return;
    // Code run by the work may look up the current scene, so the stage has to be it for that long.
    // Without a stage the work is skipped.
    stage->MakeCurrent();
    work(*stage);
    scene().MakeCurrent();
}

void ReplayViewer::Open(game::Replay replay) {
    replay_ = std::move(replay);
    paused_ = false;
    speed_ = 1;
    BuildStage();
}

void ReplayViewer::BuildStage() {
    // The old stage goes first, while the folder it was using still exists.
    DeleteStage();
    // Runs for the first stage alone. On a rebuild the user data folder is already the stage's,
    // and reading it again would lose the player's path.
    if (stageDataDir_.empty()) {
        playerDataDir_ = Paths::UserDataDir();
        std::error_code ec;
        // The process id keeps two viewers running at once out of each other's folder.
        stageDataDir_ =
            (std::filesystem::temp_directory_path(ec) / ("brawlora-viewer-" + std::to_string(::getpid()))).string();
    }
    std::error_code ec;
    // Emptied for each build, so a stage does not start from what the one before it saved, and a
    // replay played again begins from the same state.
    std::filesystem::remove_all(stageDataDir_, ec);
    std::filesystem::create_directories(stageDataDir_, ec);
    // Set before the scene is created, so that the game in it loads from and saves to the stage's
    // folder from the start.
    Paths::SetUserDataDir(stageDataDir_);
    stage_ = std::make_unique<Scene>();
    scene().MakeCurrent();
    OnStage([this](Scene& stage) {
        if (!stage.Instantiate(kGameScene)) return;
        MatchOptions options;
        options.mode = static_cast<game::GameMode>(replay_.mode);
        // With no human seat in the recording, the computer has both fighters, as it did then.
        options.computerDrivesEveryFighter = !replay_.HasHumanSeat();
        StartMatchAtOnce(stage, options);
        const auto recorders = stage.FindObjectsOfType<MatchReplay>(true);
        recorder_ = recorders.empty() ? nullptr : recorders.front();
        // The recorder belongs to the stage's own game scene, so it is found after that is
        // instantiated, and it takes over once the match has been started.
        if (MatchReplay* r = recorder_.get()) r->Play(replay_);
        SilenceScreens(stage);
    });
    scene().ShowWorldOf(stage_.get());
}

void ReplayViewer::DeleteStage() {
    if (!stage_) return;
    // The viewer lets go of the stage's world before that scene is destroyed, or it would be left
    // drawing something gone.
    scene().ShowWorldOf(nullptr);
    recorder_ = nullptr;
    // The stage is current while it is torn down, so clean-up code in its components that asks for
    // the current scene gets its own.
    stage_->MakeCurrent();
    stage_.reset();
    scene().MakeCurrent();
}

std::uint32_t ReplayViewer::frame() const {
    const MatchReplay* r = recorder_.get();
    return r ? r->frame() : 0;
}

const MatchReplay* ReplayViewer::playback() const { return recorder_.get(); }

void ReplayViewer::PlayFrames(std::uint32_t n) {
    OnStage([&](Scene& stage) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const MatchReplay* r = recorder_.get();
            // Asked before each tick, so a request for more frames than are left stops at the end
            // of the recording.
            if (!r || r->playbackEnded()) break;
            stage.Tick(kFrameSeconds, false);
        }
    });
}

void ReplayViewer::SeekTo(std::uint32_t target) {
    target = std::min(target, replay_.frameCount);
    // An earlier frame cannot be reached by ticking, so the stage is rebuilt and frame() is 0
    // again. Seeking to the present frame does not rebuild.
    if (target < frame() || !stage_) BuildStage();
    // From frame 120 to 300 this plays 180; after a rebuild it plays the whole target. The inner
    // min keeps the unsigned subtraction from wrapping if the stage is already past the target.
    PlayFrames(target - std::min(target, frame()));
}

void ReplayViewer::ShowKnockOut() {
    // The lead is 420 frames: a replay of 1000 starts again at 580, and one of 300 at 0 instead of
    // wrapping below it.
    SeekTo(replay_.frameCount - std::min(replay_.frameCount, kKnockOutLeadFrames));
    speed_ = 0.5f;
    paused_ = false;
}

void ReplayViewer::Update() {
    if (!stage_) return;
    if (!paused_) {
        // At half speed the debt goes 0.5, 1.0, so one frame is played in every second update. At
        // 2 it plays two. The fraction stays in owed_ for the next update.
        owed_ = std::min(owed_ + speed_, kMostFramesAtOnce);
        const auto whole = static_cast<std::uint32_t>(owed_);
        owed_ -= static_cast<float>(whole);
        PlayFrames(whole);
    }
    const std::uint32_t now = frame();
    // Set without notifying, because the bar's listener seeks: moving it from here would otherwise
    // start a seek. An empty replay is left out to avoid dividing by zero.
    if (Slider* bar = scrubBar.get(); bar && replay_.frameCount > 0)
        bar->SetValueWithoutNotify(static_cast<float>(now) / static_cast<float>(replay_.frameCount));
    if (Text* t = timeText.get()) {
        char speed[16];
        std::snprintf(speed, sizeof speed, "%g×", speed_);
        const MatchReplay* r = recorder_.get();
        const bool differs = r && r->mismatch();
        t->text = ClockText(now) + " / " + ClockText(replay_.frameCount) + "   " + (paused_ ? "PAUSED" : speed) +
                  (differs ? "   PLAYS DIFFERENTLY" : "");
    }
}

void ReplayViewer::OnDestroy() {
    DeleteStage();
    if (!stageDataDir_.empty()) {
        // The player's folder is put back before the stage's is deleted, so the program is not
        // left pointing at a folder that is gone.
        Paths::SetUserDataDir(playerDataDir_);
        std::error_code ec;
        std::filesystem::remove_all(stageDataDir_, ec);
    }
}

ReplayViewer* ViewerOf(Scene& scene) { return scene.FindObjectOfType<ReplayViewer>(); }

namespace {

GameObject* BuildViewerScene(Scene& scene) {
    GameObject* root = scene.CreateGameObject("ReplayViewer");
    auto* viewer = root->AddComponent<ReplayViewer>();
    GameObject* canvasGO = scene.CreateGameObject("Canvas", &root->transform());
    auto* canvas = canvasGO->AddComponent<Canvas>();
    Transform& c = canvasGO->transform();
    // Buttons keep this handle and test it at each use, so a click after the viewer is destroyed
    // does not reach a dead pointer.
    const Handle<ReplayViewer> self(viewer);
    const auto close = [self] {
        ReplayViewer* v = self.get();
        if (v && v->onClose) v->onClose();
        else Application::Quit();
    };
    canvas->onBack.Add(close);

    // The bar along the bottom of the screen, out of the fight: the controls, the scrub bar, the time.
    auto* bar = Panel(scene, c, "Bar", Color(0.05f, 0.06f, 0.12f, 0.8f), 0);
    bar->Place(Vec2(0.5f, 1), Vec2(0, 0), Vec2(1920, 380), Vec2(0.5f, 1));
    Transform& b = bar->transform();
    auto* title = Label(scene, b, "REPLAY", kMinReadable + 6, palette::kGold);
    title->Place(Vec2(0, 1), Vec2(40, -20), Vec2(300, 60), Vec2(0, 1));
    title->alignment = TextAlign::Left;
    auto* time = Label(scene, b, "0:00.0 / 0:00.0", kMinReadable + 6);
    time->Place(Vec2(1, 1), Vec2(-40, -20), Vec2(1100, 60), Vec2(1, 1));
    time->alignment = TextAlign::Right;
    viewer->timeText = time;

    auto* scrub = Add<Slider>(scene, b, "Scrub");
    scrub->Place(Vec2(0.5f, 1), Vec2(0, -120), Vec2(1800, 60), Vec2(0.5f, 1));
    scrub->minTouchSize = Vec2(0, kMinTouch);
    viewer->scrubBar = scrub;
    // The slider's position is a share of the replay: 0.25 of 1800 frames seeks to frame 450.
    // Rounding picks the nearest frame where truncation would lean backwards.
    scrub->onValueChanged.Add([self](float) {
        if (ReplayViewer* v = self.get()) v->SeekTo(static_cast<std::uint32_t>(
                                              std::lround(v->scrubBar->value() * static_cast<float>(v->frameCount()))));
    });

    struct Control {
        const char* name;
        const char* label;
        Color color;
        std::function<void(ReplayViewer&)> act;
    };
    const Control controls[] = {
        {"Pause", "PAUSE", palette::kOrange, [](ReplayViewer& v) { v.SetPaused(!v.paused()); }},
        {"Half", "0.5×", palette::kBlue, [](ReplayViewer& v) { v.SetSpeed(0.5f), v.SetPaused(false); }},
        {"Normal", "1×", palette::kBlue, [](ReplayViewer& v) { v.SetSpeed(1), v.SetPaused(false); }},
        {"Double", "2×", palette::kBlue, [](ReplayViewer& v) { v.SetSpeed(2), v.SetPaused(false); }},
        {"KnockOut", "KO", palette::kRed, [](ReplayViewer& v) { v.ShowKnockOut(); }},
        {"Restart", "START", palette::kGrey, [](ReplayViewer& v) { v.SeekTo(0), v.SetPaused(false); }},
    };
    float x = 40;
    for (const Control& control : controls) {
        Button* button = MakeButton(scene, b, control.name, control.label, control.color, 44);
        button->Place(Vec2(0, 0), Vec2(x, 30), Vec2(230, 110), Vec2(0, 0));
        // Copied out for the closure, since the table of controls is local and gone by the time a
        // button is clicked.
        const auto act = control.act;
        button->onClick.Add([self, act] {
            if (ReplayViewer* v = self.get()) act(*v);
        });
        // Six buttons 230 wide in steps of 260 end at 40 + 1300 + 230 = 1570. CLOSE starts at 1920
        // - 40 - 260 = 1620, so a seventh would not fit.
        x += 260;
    }
    Button* closeButton = MakeButton(scene, b, "Close", "CLOSE", palette::kGrey, 44);
    closeButton->Place(Vec2(1, 0), Vec2(-40, 30), Vec2(260, 110), Vec2(1, 0));
    closeButton->onClick.Add(close);
    return root;
}

} // namespace

void RegisterReplayViewer() {
    // The lookup lets this be called again without registering twice.
    if (!Templates::Has(kReplayViewerScene))
        Templates::Register(kReplayViewerScene, [](Scene& s) { return BuildViewerScene(s); });
}

} // namespace content
