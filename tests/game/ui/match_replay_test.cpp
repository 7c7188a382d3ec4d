// Matches started from the screens are recorded, and their replays play back to the same state in
// a fresh game scene, as `brawlora --replay` plays them.
#include <gtest/gtest.h>

#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_replay.h"
#include "engine/ui/joystick.h"
#include "game/ui/match_panels.h"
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

TEST_F(MatchReplayTest, AMatchStartedFromTheMenusAndPlayedWithTheStickReplaysToTheSameState) {
    Build();
    Seconds(1.3f);  // some time in the menus, the sparring backdrop drawing from its own sequence
    Click(PanelOf<game::MainMenuPanel>(gm->mainMenuPanel)->onePlayerModeButton.get());
    Click(PanelOf<game::PlayerCustomizationPanel>(gm->playerCustomizationPanel)->fightButton.get());
    ASSERT_EQ(gm->gameState, GameManager::GameState::PLAYING);
    engine::Joystick* stick = Stick(true);
    ASSERT_NE(stick, nullptr);
    stick->SetAxis({1, 0});
    Seconds(1.5f);
    stick->ReleasePushedOut();  // the special, while the keys still push
    Seconds(0.5f);
    stick->SetAxis({-0.4f, 0.95f});
    Seconds(0.7f);
    stick->SetAxis({0, 0});
    Seconds(4);
    gm->ShowMainMenu();  // leaving the match ends its recording
    Frame();
    const std::optional<game::Replay> recorded = Recorder()->lastRecording();
    ASSERT_TRUE(recorded);
    EXPECT_FALSE(Recorder()->lastPath().empty()) << Recorder()->lastError();
    EXPECT_EQ(recorded->seats.at(0).driver, game::ReplayDriver::Human);
    EXPECT_EQ(recorded->seats.at(1).driver, game::ReplayDriver::Computer);
    EXPECT_GE(recorded->inputs[0].size(), 4u);
    ASSERT_GE(recorded->checkpoints.size(), 7u);

    // The replay file, read back, plays in a fresh scene to the same checkpoints and end.
    const game::ReplayReadResult read = game::ReadReplayFile(Recorder()->lastPath());
    ASSERT_TRUE(read.replay) << read.error;
    content::MatchReplay* played = PlayBack(*read.replay);
    EXPECT_TRUE(played->playbackEnded());
    EXPECT_FALSE(played->mismatch()) << "parted after frame " << played->mismatch()->frame;
    EXPECT_EQ(played->lastRecording(), std::nullopt) << "a playback records nothing";
}

TEST_F(MatchReplayTest, APlayAgainIsRecordedAsAMatchOfItsOwn) {
    Build();
    Click(PanelOf<game::MainMenuPanel>(gm->mainMenuPanel)->onePlayerModeButton.get());
    Click(PanelOf<game::PlayerCustomizationPanel>(gm->playerCustomizationPanel)->fightButton.get());
    Stick(true)->SetAxis({-1, 0});
    Seconds(3);
    const std::uint32_t firstSeed = gm->matchSeed();
    gm->ReplayGame();
    Frame();
    ASSERT_TRUE(Recorder()->lastRecording());
    EXPECT_EQ(Recorder()->lastRecording()->seed, firstSeed);
    EXPECT_NE(gm->matchSeed(), firstSeed) << "a new match, a new seed";
    Stick(true)->SetAxis({1, 0});
    Seconds(3);
    gm->ShowMainMenu();
    Frame();
    const std::optional<game::Replay> second = Recorder()->lastRecording();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->seed, gm->matchSeed());
    content::MatchReplay* played = PlayBack(*second);
    EXPECT_TRUE(played->playbackEnded());
    EXPECT_FALSE(played->mismatch()) << "parted after frame " << played->mismatch()->frame;
}

} // namespace
