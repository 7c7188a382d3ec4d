// The sparring duel behind the main menu: there while the menu is, gone with every body before a
// match, and leaving that match as it would have been without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/menu/menu_backdrop.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/ai/ai_controller.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/presentation/camera_controller.h"
#include "game/ui/menu_panels.h"
#include "game/ui/player_customization_panel.h"
#include "tests/game/ui/game_ui_fixture.h"

namespace {

using game::GameManager;

class MenuBackdropTest : public uitest::GameUiTest {
protected:
    content::MenuBackdrop* Backdrop() { return scene->FindObjectOfType<content::MenuBackdrop>(); }
    static int Bodies(engine::Scene& s) {
        int n = 0;
        for (engine::Rigidbody* b : s.FindObjectsOfType<engine::Rigidbody>())
            if (b->gameObject().activeInHierarchy() && !b->gameObject().destroyRequested()) ++n;
        return n;
    }
    // From the main menu through the customization screen to FIGHT!.
    void StartOnePlayerMatch() {
        Click(PanelOf<game::MainMenuPanel>(gm->mainMenuPanel)->onePlayerModeButton.get());
        Click(PanelOf<game::PlayerCustomizationPanel>(gm->playerCustomizationPanel)->fightButton.get());
        ASSERT_EQ(gm->gameState, GameManager::GameState::PLAYING);
    }
    // The world and the random sequence after a one-player match of `matchSeconds` started from a
    // menu shown for `menuSeconds`, with or without the backdrop.
    std::uint64_t MatchHashAfterMenu(bool withBackdrop, float menuSeconds, float matchSeconds) {
        engine::Random::InitState(5);
        engine::PlayerPrefs::SetInt("TOS_Privacy_Brawlora_Gravewake", 1);
        scene = std::make_unique<engine::Scene>();
        scene->AddOwnedSystem<engine::NullRenderer>();
        scene->Instantiate(content::kGameScene);
        gm = GameManager::Instance();
        if (!withBackdrop) Backdrop()->SetEnabled(false);
        Seconds(menuSeconds);
        EXPECT_EQ(Backdrop()->isShown(), withBackdrop);
        StartOnePlayerMatch();
        Seconds(matchSeconds);
        return engine::PhysicsWorld::Of(*scene).StateHash();
    }
};

TEST_F(MenuBackdropTest, TwoComputerFightersSparBehindTheMenuUnderItsOwnCamera) {
    Build();
    content::MenuBackdrop* backdrop = Backdrop();
    ASSERT_NE(backdrop, nullptr);
    ASSERT_TRUE(backdrop->isShown());
    ASSERT_NE(backdrop->stage(), nullptr);
    EXPECT_EQ(&scene->drawnWorld(), backdrop->stage()) << "the duel is drawn under the menu";
    EXPECT_EQ(engine::Camera::Active(*backdrop->stage()), backdrop->camera());
    EXPECT_EQ(Bodies(*scene), 0) << "none of its bodies in the game's world";
    EXPECT_GT(Bodies(*backdrop->stage()), 0);
    for (int i = 0; i < 2; ++i) {
        game::Player* p = backdrop->fighter(i);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->aiController.get(), nullptr);
        EXPECT_EQ(game::AIController::Of(*p)->enemy(), backdrop->fighter(1 - i)) << "they fight each other";
        EXPECT_NE(p->activeWeaponGO.get(), nullptr);
    }
    // They go at each other (from 6 apart), time after time.
    const auto gap = [&] {
        return std::abs(backdrop->fighter(1)->movementController->hip()->transform().position().x -
                        backdrop->fighter(0)->movementController->hip()->transform().position().x);
    };
    float closest = gap();
    for (int frame = 0; frame < 120; ++frame, Frame()) closest = std::min(closest, gap());
    EXPECT_LT(closest, 2.5f);
    // The dialogs over the menu keep it; the customization screen replaces it.
    gm->ShowSettingPanel();
    Frame();
    EXPECT_TRUE(backdrop->isShown());
    gm->HideSettingPanel();
    Click(PanelOf<game::MainMenuPanel>(gm->mainMenuPanel)->onePlayerModeButton.get());
    EXPECT_FALSE(backdrop->isShown());
    EXPECT_EQ(backdrop->stage(), nullptr);
    EXPECT_EQ(&scene->drawnWorld(), scene.get());
}

TEST_F(MenuBackdropTest, IsGoneWithItsBodiesInAMatchAndBackOnTheMenu) {
    Build();
    Seconds(1);
    content::MenuBackdrop* backdrop = Backdrop();
    ASSERT_TRUE(backdrop && backdrop->isShown());

    // Started straight from the menu: gone before the match builds anything.
    gm->HideAllPanel();
    gm->StartGame();
    EXPECT_FALSE(backdrop->isShown());
    EXPECT_EQ(backdrop->stage(), nullptr);
    EXPECT_EQ(&scene->drawnWorld(), scene.get());
    Frame();
    EXPECT_EQ(Find("Sparring Fighter 1"), nullptr);
    EXPECT_EQ(engine::Camera::Active(*scene), gm->cameraController->frontCam.get());

    gm->ShowMainMenu();
    Frame(2);
    EXPECT_TRUE(backdrop->isShown());
    EXPECT_GT(Bodies(*backdrop->stage()), 0);
}

TEST_F(MenuBackdropTest, AMatchStartedFromTheMenuPlaysAsIfNothingRanBehindIt) {
    const std::uint64_t without = MatchHashAfterMenu(false, 12, 15);
    const std::uint64_t with = MatchHashAfterMenu(true, 12, 15);
    EXPECT_EQ(with, without);
}

} // namespace
