// Matches started from the screens are recorded, and their replays play back to the same state in
// a fresh game scene, as `brawlora --replay` plays them.
#include <gtest/gtest.h>

#include "content/game_scene/game_scene.h"
#include "content/replay_viewer/replay_viewer.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "game/replay/replay_store.h"
#include "game/progress/catalogs.h"
#include "content/game_scene/match_replay.h"
#include "engine/ui/joystick.h"
#include "game/gameflow/match_panels.h"
#include "game/ui/match_screens.h"
#include "game/ui/menu_panels.h"
#include "game/ui/player_customization_panel.h"
#include "tests/game/ui/game_ui_fixture.h"

namespace {

using game::GameManager;

class MatchReplayTest : public uitest::GameUiTest {
protected:
    content::MatchReplay* Recorder() { return scene->FindObjectOfType<content::MatchReplay>(); }
    engine::Joystick* Stick(bool left) {
        auto* sticks = dynamic_cast<game::IMatchSticks*>(gm->playingGamePanel.get());
        return sticks ? (left ? sticks->leftJoystick() : sticks->rightJoystick()) : nullptr;
    }
    // Plays `replay` in a fresh game scene to its end; returns the recorder of that scene.
    content::MatchReplay* PlayBack(const game::Replay& replay) {
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        scene->AddOwnedSystem<engine::NullRenderer>();
        scene->Instantiate(content::kGameScene);
        gm = GameManager::Instance();
        content::MatchOptions options;
        options.mode = static_cast<game::GameMode>(replay.mode);
        content::StartMatchAtOnce(*scene, options);
        content::MatchReplay* recorder = Recorder();
        recorder->Play(replay);
        for (std::uint32_t i = 0; i < replay.frameCount + 5 && !recorder->playbackEnded(); ++i) Frame();
        return recorder;
    }
};

// With the program's match host (the window's), FIGHT! and REPLAY hand the match over, and the
// fresh game scene that starts it, as the window builds it, records a match that replays.
TEST_F(MatchReplayTest, MatchesAskedForFromTheScreensGoToTheHostAndPlayInAFreshScene) {
    std::vector<content::MatchOptions> asked;
    GameManager::matchHost = [&](GameManager& m) {
        asked.push_back(content::MatchAskedFor(m));
        return true;
    };
    Build();
    Click(PanelOf<game::MainMenuPanel>(gm->mainMenuPanel)->onePlayerModeButton.get());
    game::WeaponManager::Instance()->selectedWeapon_1 = 3;
    Click(PanelOf<game::PlayerCustomizationPanel>(gm->playerCustomizationPanel)->fightButton.get());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(gm->gameState, GameManager::GameState::PLAYING) << "the host took the match";
    EXPECT_EQ(asked[0].mode, game::GameMode::ONE_PLAYER);
    EXPECT_EQ(asked[0].weapon1, 3);

    // The fresh scene: the match starts there, and its own start stays there.
    scene.reset();
    scene = std::make_unique<engine::Scene>();
    scene->AddOwnedSystem<engine::NullRenderer>();
    scene->Instantiate(content::kGameScene);
    gm = GameManager::Instance();
    content::StartMatchAtOnce(*scene, asked[0]);
    Frame();
    ASSERT_EQ(gm->gameState, GameManager::GameState::PLAYING);
    ASSERT_EQ(asked.size(), 1u);
    using engine::Input;
    using engine::Key;
    Input::KeyChange(Key::D, true);
    Seconds(1.5f);
    Input::KeyChange(Key::Space, true);  // the special, while the keys still push
    Frame();
    Input::KeyChange(Key::Space, false);
    Seconds(0.5f);
    Input::KeyChange(Key::D, false);
    Input::KeyChange(Key::A, true);
    Input::KeyChange(Key::W, true);
    Seconds(0.7f);
    Input::KeyChange(Key::A, false);
    Input::KeyChange(Key::W, false);
    Seconds(2);
    gm->ReplayGame();  // REPLAY goes to the host too; the match just left ends its recording
    Frame();
    EXPECT_EQ(asked.size(), 2u);
    GameManager::matchHost = nullptr;
    const std::optional<game::Replay> recorded = Recorder()->lastRecording();
    ASSERT_TRUE(recorded);
    EXPECT_FALSE(Recorder()->lastPath().empty()) << Recorder()->lastError();
    EXPECT_EQ(recorded->seats.at(0).weapon, 3);
    EXPECT_EQ(recorded->seats.at(0).driver, game::ReplayDriver::Human);
    EXPECT_EQ(recorded->seats.at(1).driver, game::ReplayDriver::Computer);
    EXPECT_GE(recorded->inputs[0].size(), 4u);  // free, right, let go, left and up
    EXPECT_EQ(recorded->frameCount, 284u) << "every frame from the start to REPLAY, not the one it was pressed in";

    // The replay file, read back, plays in a fresh scene to the same checkpoints and end.
    const game::ReplayReadResult read = game::ReadReplayFile(Recorder()->lastPath());
    ASSERT_TRUE(read.replay) << read.error;
    content::MatchReplay* played = PlayBack(*read.replay);
    EXPECT_EQ(played->lastRecording(), std::nullopt) << "a playback records nothing";
    EXPECT_TRUE(played->playbackEnded());
    EXPECT_FALSE(played->mismatch()) << "parted after frame " << played->mismatch()->frame;
}

// WATCH REPLAY on the end screen hands the program the replay the match was just recorded into.
TEST_F(MatchReplayTest, WatchReplayOnTheEndScreenAsksForTheMatchJustRecorded) {
    std::string asked;
    content::watchReplayHost = [&](const std::string& path) { asked = path; };
    Build();
    gm->gameMode = game::GameMode::ONE_PLAYER;
    gm->HideAllPanel();
    gm->StartGame();
    Seconds(2);
    gm->EndGame();
    for (int i = 0; i < 600 && !gm->endGameRewardPaid(); ++i) Frame();
    Frame();
    ASSERT_TRUE(Shown(gm->endGamePanel));
    engine::GameObject* watch = Find("WatchReplay");
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(watch->activeInHierarchy());
    Click(watch->GetComponent<engine::Button>());
    content::watchReplayHost = nullptr;
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(asked, Recorder()->lastPath());
    EXPECT_TRUE(game::ReadReplayFile(asked).replay);
}

// The viewer: what it shows at a frame is what the match was at that frame, however it got there
// (played, scrubbed forward or back, at any speed), and its stage keeps away from the player's
// data folder.
TEST_F(MatchReplayTest, TheViewerPlaysPausesScrubsAndKeepsThePlayersFolderAsItWas) {
    // A survival match recorded as the programs start one: in a fresh game scene.
    engine::PlayerPrefs::SetInt("TOS_Privacy_Brawlora_Gravewake", 1);
    scene = std::make_unique<engine::Scene>();
    scene->AddOwnedSystem<engine::NullRenderer>();
    scene->Instantiate(content::kGameScene);
    gm = GameManager::Instance();
    content::MatchOptions survival;
    survival.mode = game::GameMode::SURVIVAL;
    content::StartMatchAtOnce(*scene, survival);
    Seconds(8);
    gm->ShowMainMenu();
    Frame();
    ASSERT_TRUE(Recorder()->lastRecording());
    const game::Replay replay = *Recorder()->lastRecording();
    ASSERT_EQ(replay.frameCount, 480u);
    const int coins = Saved().coinAmount;

    scene.reset();
    scene = std::make_unique<engine::Scene>();
    scene->AddOwnedSystem<engine::NullRenderer>();
    scene->Instantiate(content::kReplayViewerScene);
    content::ReplayViewer* viewer = content::ViewerOf(*scene);
    ASSERT_NE(viewer, nullptr);
    viewer->Open(replay);
    EXPECT_EQ(&scene->drawnWorld(), viewer->stage()) << "the match is drawn under the viewer's bar";
    const auto hash = [&] { return engine::PhysicsWorld::Of(*viewer->stage()).StateHash(); };

    Frame(60);
    EXPECT_EQ(viewer->frame(), 60u);
    ASSERT_EQ(hash(), replay.checkpoints[0]);
    viewer->SetPaused(true);
    Frame(10);
    EXPECT_EQ(viewer->frame(), 60u) << "paused";
    viewer->SetPaused(false);
    viewer->SetSpeed(0.5f);
    Frame(40);
    EXPECT_EQ(viewer->frame(), 80u) << "half speed: a frame of the match every other frame";
    viewer->SetSpeed(2);
    Frame(20);
    EXPECT_EQ(viewer->frame(), 120u);
    EXPECT_EQ(hash(), replay.checkpoints[1]);
    viewer->SeekTo(300);  // forward
    EXPECT_EQ(viewer->frame(), 300u);
    EXPECT_EQ(hash(), replay.checkpoints[4]);
    viewer->SeekTo(180);  // back: from the start again
    EXPECT_EQ(viewer->frame(), 180u);
    EXPECT_EQ(hash(), replay.checkpoints[2]);
    viewer->ShowKnockOut();
    EXPECT_EQ(viewer->frame(), replay.frameCount - content::kKnockOutLeadFrames);
    EXPECT_EQ(viewer->speed(), 0.5f);
    viewer->SetSpeed(2);
    Frame(260);  // 210 of them reach the end
    EXPECT_EQ(viewer->frame(), replay.frameCount) << "it stops at the end";
    ASSERT_NE(viewer->playback(), nullptr);
    EXPECT_TRUE(viewer->playback()->playbackEnded());
    EXPECT_FALSE(viewer->playback()->mismatch());

    bool closed = false;
    viewer->onClose = [&] { closed = true; };
    Click(Find("Close")->GetComponent<engine::Button>());
    EXPECT_TRUE(closed);
    scene.reset();
    EXPECT_EQ(engine::Paths::UserDataDir(), dataDir);
    EXPECT_EQ(Saved().coinAmount, coins) << "the watched match paid nothing into the player's record";
    EXPECT_EQ(game::ListReplays(game::ReplayFolder(dataDir)).size(), 1u) << "and recorded nothing";
}

} // namespace
