/*
 * Runs the fighter template in a small scene and checks its state from the first frame to defeat.
 * Arena builds the world, then a test steps it with Run and reads the player, its joints, its eyes
 * and the stick. The body parts are bound during ticking rather than in SetUp, so what a test sees
 * depends on how long it has run. Two routes to defeat are covered, lost health and the fall
 * volume, and the second leaves health untouched.
 */
#include <gtest/gtest.h>

#include "content/fighter/fighter_template.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/ui/joystick.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/emotion_controller.h"
#include "game/fighter/fall_detector.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

using namespace engine;
using namespace game;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The real fighter template standing in the test arena, set up as player 1 with a stick.
struct Arena {
    Scene scene;
    Joystick* stick = nullptr;
    Player* player = nullptr;

    // Registration comes first so that both Instantiate calls find their templates. Nothing is
    // ticked here, so a test can still look at the fighter before its start.
    explicit Arena(const Vec3& spawn = Vec3(0)) {
        content::RegisterFighterTemplates();
        scene.Instantiate(content::kTestArenaTemplate);
        stick = scene.CreateGameObject("LeftJoystick")->AddComponent<Joystick>();
        GameObject* fighter = scene.Instantiate(content::kFighterTemplate, spawn);
        player = fighter->GetComponent<Player>();
        player->SetUp(PlayerId::PLAYER_1, TeamId::TEAM_1, stick, {0, 0, 0}, false);
    }
    // Run(kFrame) is exactly one tick: t is 0 at the first check and equals kFrame at the second.
    // Zero seconds gives no tick.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) scene.Tick(kFrame);
    }
    GameObject* Find(const std::string& name) const {
        Transform* t = player->transform().FindDeep(name);
        return t ? &t->gameObject() : nullptr;
    }
};

}  // namespace

TEST(FighterTemplate, StartsWithFullHealthAndEveryBodyPartBound) {
    Arena a;
    EXPECT_EQ(a.player->bodyParts.size(), 0u);  // bound only at start
    a.Run(0.1f);
    ASSERT_EQ(a.player->bodyParts.size(), 13u);
    for (const auto& part : a.player->bodyParts) EXPECT_EQ(part->player(), a.player);
    EXPECT_EQ(a.player->health(), 100);
    EXPECT_EQ(a.player->maxHealth(), 100);
    EXPECT_TRUE(a.player->inputController->enableJoystickControl);
    EXPECT_TRUE(a.stick->gameObject().activeSelf());
}

TEST(FighterTemplate, DefeatAtZeroHealthGoesLimpSwitchesControlsOffAndShowsDeadEyes) {
    Arena a;
    a.Run(0.5f);
    a.player->TakeDamage(HealthModifier(-100, ModifierOperationType::Additive, {}, false, {}));
    EXPECT_TRUE(a.player->isDefeated());
    EXPECT_EQ(a.player->movementController->motionType, MotionType::RAGDOLL);
    // Spring and damper must be zero on both drives, since either one left over would still resist
    // the joint's turning.
    for (const auto& part : a.player->bodyParts) {
        const JointDrive& x = part->joint()->angularXDrive();
        const JointDrive& yz = part->joint()->angularYZDrive();
        EXPECT_EQ(x.positionSpring, 0.0f) << part->name();
        EXPECT_EQ(x.positionDamper, 0.0f) << part->name();
        EXPECT_EQ(yz.positionSpring, 0.0f) << part->name();
        EXPECT_EQ(yz.positionDamper, 0.0f) << part->name();
    }
    EXPECT_FALSE(a.player->inputController->enableJoystickControl);
    EXPECT_TRUE(a.Find("DiedEye")->activeSelf());
    EXPECT_FALSE(a.Find("OpenedEye")->activeSelf());
    EXPECT_FALSE(a.Find("ClosedEye")->activeSelf());

    // The stick drives nothing any more and the body stays limp.
    a.stick->PointerDown({100, 0});
    // No PointerUp is sent, so the press lasts through the whole second.
    a.Run(1.0f);
    EXPECT_EQ(a.player->movementController->motionType, MotionType::RAGDOLL);
    EXPECT_EQ(a.player->bodyParts[0]->joint()->angularXDrive().positionSpring, 0.0f);
}

TEST(FighterTemplate, FallingIntoTheAbyssDefeatsOnceAtFullHealth) {
    Arena a(Vec3(0, -24, 0));  // above the fall volume, below the ground
    LogCapture log;
    a.Run(3.0f);
    EXPECT_TRUE(a.player->isDefeated());
    EXPECT_EQ(a.player->health(), 100);
    // Several body parts can enter the volume one after another, so a count of exactly 1 shows
    // that later entries do not repeat the defeat.
    EXPECT_EQ(log.Count(LogLevel::Info, " Defeated caused by FallIntoTheAbyss"), 1);
}

TEST(FallDetector, ActsOnlyOnBodyPartsBoundToAFighter) {
    Arena a;
    auto* detector = a.scene.FindObjectOfType<FallDetector>();
    ASSERT_NE(detector, nullptr);
    GameObject* rock = a.scene.CreateGameObject("Rock");
    detector->OnTriggerEnter(*rock->AddComponent<SphereCollider>());  // no body part at all
    Collider* foot = a.Find("LeftFoot")->GetComponent<Collider>();
    ASSERT_NE(foot, nullptr);
    detector->OnTriggerEnter(*foot);  // first frame: the body parts have no fighter yet
    EXPECT_FALSE(a.player->isDefeated());
    // One tick is enough to bind the parts, so the collider that was ignored above now counts.
    a.Run(kFrame);
    detector->OnTriggerEnter(*foot);
    EXPECT_TRUE(a.player->isDefeated());
}
