// Matches started from the screens are recorded, and their replays play back to the same state in
// a fresh game scene, as `brawlora --replay` plays them.
#include <gtest/gtest.h>

#include "content/game_scene/game_scene.h"
#include "engine/platform/input.h"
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

} // namespace
