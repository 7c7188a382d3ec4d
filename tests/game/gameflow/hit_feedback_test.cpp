// The hit feedback in the game scene: what a blow shows, and that it leaves the fight alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/gameflow/hit_feedback.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/damage_number.h"
#include "game/presentation/vfx_manager.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

class HitFeedbackTest : public ::testing::Test {
protected:
    void Start(bool drawn) {
        dataDir = brawlora_testing::MakeTempDir("brawlora-hits");
        Paths::SetUserDataDir(dataDir);
        content::RegisterAllContent();
        Random::InitState(1);
        scene = std::make_unique<Scene>();
        if (!drawn) scene->AddOwnedSystem<NullRenderer>();
        scene->MakeCurrent();
        ASSERT_NE(scene->Instantiate(content::kGameScene), nullptr);
        content::StartMatchAtOnce(*scene, {game::GameMode::ONE_PLAYER, "meadow", false});
        Frames(30);
        game::GameManager* gm = game::GameManager::Instance();
        ASSERT_TRUE(gm && gm->players().size() == 2u);
        struck = gm->players()[1].get();
        feedback = game::VfxManager::Instance()->GetComponent<game::HitFeedback>();
        ASSERT_TRUE(struck && feedback);
        // Both fighters stand still, so nothing but our blows lands.
        gm->DisableControlAllPlayers();
        Frames(1);
    }
    void TearDown() override {
        scene.reset();
        Paths::SetUserDataDir("");
        if (!dataDir.empty()) brawlora_testing::RemoveUserData(dataDir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Tick(1.0f / 60.0f);
    }
    void Hit(std::int32_t damage) {
        struck->TakeDamage(game::HealthModifier(-damage, game::ModifierOperationType::Additive, {}, false, {}));
    }
    // The numbers on show and what they say.
    std::vector<std::string> NumbersShown() const {
        std::vector<std::string> shown;
        for (game::DamageNumber* n : scene->FindObjectsOfType<game::DamageNumber>())
            if (n->isShowing())
                if (TextLabel* l = n->label.get()) shown.push_back(l->text);
        return shown;
    }

    std::unique_ptr<Scene> scene;

    std::string dataDir;
    game::Player* struck = nullptr;
    game::HitFeedback* feedback = nullptr;
};

}  // namespace

TEST_F(HitFeedbackTest, AHeavyBlowFlashesAtItsWoundPopsItsNumberJoltsAndHoldsTime) {
    Start(true);
    game::CameraController* rig = game::GameManager::Instance()->cameraController.get();
    ASSERT_TRUE(rig);
    const Vec3 wound =
        struck->movementController->bodyParts[game::MovementController::RIGHT_THIGH]->transform().position();
    const std::string draws = Random::State();
    const double before = scene->time().time;

    // One blow, as a melee weapon deals it: the damage, then the blood at the struck part.
    Hit(20);
    game::VfxManager::Instance()->SpawnVfx("VfxBlood", wound);
    Frames(1);
    EXPECT_EQ(feedback->blowsShown(), 1);
    EXPECT_EQ(feedback->lastBlowDamage(), 20);
    EXPECT_EQ(feedback->lastBlowPoint(), wound);
    EXPECT_EQ(NumbersShown(), std::vector<std::string>{"20"});
    EXPECT_GT(rig->impactShakeStrength(), 0.5f);
    EXPECT_GT(Time::heldSeconds(), 0.05f);
    // Held: a few frames without game time, then it goes on.
    const double atBlow = scene->time().time;
    Frames(4);
    EXPECT_EQ(scene->time().time, atBlow);
    Frames(3);
    EXPECT_GT(scene->time().time, atBlow);
    EXPECT_GT(atBlow, before);
    EXPECT_EQ(Random::State(), draws);  // nothing of it drew from the game's random numbers
    Frames(60);
    EXPECT_TRUE(NumbersShown().empty());  // the number is gone within a second
}

TEST_F(HitFeedbackTest, HitsOfOneFrameAreOneBlowAndALightOneDoesNotHoldTime) {
    Start(true);
    // An explosion catching two parts: one number with the sum, at the chest without blood.
    Hit(10);
    Hit(10);
    Frames(1);
    EXPECT_EQ(feedback->blowsShown(), 1);
    EXPECT_EQ(feedback->lastBlowDamage(), 20);
    EXPECT_EQ(feedback->lastBlowPoint(), struck->movementController->chest()->transform().position());
    Frames(60);  // that number has gone
    // A flame's tick: its number, no hit-stop.
    Hit(5);
    Frames(1);
    EXPECT_EQ(feedback->blowsShown(), 2);
    EXPECT_EQ(Time::heldSeconds(), 0);
    EXPECT_EQ(NumbersShown().size(), 1u);
}

// Headless matches hold time too: a seeded match must play the same frames drawn or not.
TEST_F(HitFeedbackTest, WhereNothingIsDrawnAHeavyBlowHoldsTimeAllTheSame) {
    Start(false);
    Hit(30);
    Frames(1);
    EXPECT_EQ(feedback->blowsShown(), 1);
    EXPECT_GT(Time::heldSeconds(), 0.05f);
}
