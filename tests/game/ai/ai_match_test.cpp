// The AI on real fighters in the test arena, with physics: what it runs at, whom it picks, what
// it does once its enemy is defeated or gone, and two computer fighters meeting in the duel scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "content/ai/ai_content.h"
#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/ai/ai_controller.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/presentation/camera_controller.h"

using namespace engine;
using game::AIController;
using game::Player;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

Transform& Hip(Player& p) { return p.movementController->hip()->transform(); }

class AIMatch : public ::testing::Test {
protected:
    void SetUp() override {
        Random::InitState(5);
        content::RegisterAiContent();
        scene.MakeCurrent();
        PhysicsWorld::Of(scene);
    }
    void TearDown() override { AIController::SetMatchFighters(nullptr, {}); }

    Player* Spawn(game::PlayerId id, game::TeamId team, float x, bool isAI,
                  const char* templ = content::kFighterTemplate) {
        GameObject* go = scene.Instantiate(templ, Vec3(x, 0.05f, 0));
        Player* p = go->GetComponent<Player>();
        p->SetUp(id, team, nullptr, Vec3(0, x > 0 ? 180 : 0, 0), isAI);
        return p;
    }
    void Arena() { scene.Instantiate(content::kTestArenaTemplate); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Tick(kFrame);
    }
    // Records what an AI requests.
    struct Requests {
        std::vector<Vec2> runs;
        int stands = 0;
        void Listen(AIController& ai) {
            ai.requestRun += [this](Vec2 d) { runs.push_back(d); };
            ai.requestStand += [this] { ++stands; };
        }
        void Clear() { *this = Requests{}; }
    };

    Scene scene;
};

} // namespace

TEST_F(AIMatch, RunsAtItsTargetAtEightTenthsOfFullStick) {
    Arena();
    struct Case {
        const char* name;
        float offset;      // target x from the AI's hip
        bool onTheHip;     // the target rides on the hip itself: exactly level
        float expectedX;
    };
    const Case cases[] = {{"left", -3, false, -0.8f}, {"right", 3, false, 0.8f}, {"level", 0, true, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* p = Spawn(game::PlayerId::PLAYER_2, game::TeamId::TEAM_2, 0, true);
        AIController* ai = AIController::Of(*p);
        ASSERT_NE(ai, nullptr);
        GameObject* fake = scene.CreateGameObject(content::kFakeEnemyName, c.onTheHip ? &Hip(*p) : nullptr);
        fake->transform().SetLocalPosition(c.onTheHip ? Vec3(0) : Vec3(c.offset, 1, 0));
        ai->SetUpFakeEnemy(fake);
        Requests r;
        r.Listen(*ai);

        Frames(17);  // 0.28 s: before the first decision the AI stands
        EXPECT_TRUE(r.runs.empty());
        EXPECT_EQ(r.stands, 17);
        r.Clear();
        Frames(30);
        ASSERT_FALSE(r.runs.empty());
        EXPECT_EQ(ai->aiState, AIController::AIState::ATTACK);
        for (const Vec2& d : r.runs) EXPECT_EQ(d.x, c.expectedX);
        if (c.onTheHip) {
            EXPECT_EQ(ai->distanceMeAndEmemy.x, 0);
            continue;
        }
        // The fighter really goes there: after 2 s it has covered most of the way.
        Frames(120);
        const float covered = (Hip(*p).position().x - 0) * (c.offset > 0 ? 1 : -1);
        EXPECT_GT(covered, 1.5f);
        scene.Destroy(&p->gameObject());
        scene.Destroy(fake);
        Frames(1);
    }
}

TEST_F(AIMatch, PicksTheFirstFighterOfTheOtherTeam) {
    Arena();
    Player* p1 = Spawn(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, -4, false);
    Player* p2 = Spawn(game::PlayerId::PLAYER_2, game::TeamId::TEAM_2, 4, true);
    Player* zombie = Spawn(game::PlayerId::OTHER, game::TeamId::TEAM_2, 6, true, content::kZombieTemplate);
    Frames(2);
    EXPECT_EQ(game::AIController::Of(*p2)->enemy(), p1);
    EXPECT_EQ(game::AIController::Of(*zombie)->enemy(), p1);
    EXPECT_EQ(game::AIController::Of(*p1)->enemy(), nullptr);  // a human fighter's AI stays off

    // The match's own list decides while its owner exists (here a second fighter of team 1 comes
    // first); once the owner is gone the scene's fighters count again.
    Player* p3 = Spawn(game::PlayerId::PLAYER_3, game::TeamId::TEAM_1, 8, false);
    GameObject* match = scene.CreateGameObject("Match");
    AIController::SetMatchFighters(match->AddComponent<game::AIController>(),
                                   [&] { return std::vector<Player*>{p2, p3, p1}; });
    Player* late = Spawn(game::PlayerId::OTHER, game::TeamId::TEAM_2, 7, true, content::kZombieTemplate);
    Frames(1);
    EXPECT_EQ(game::AIController::Of(*late)->enemy(), p3);
    EXPECT_EQ(game::AIController::Of(*p2)->enemy(), p1);  // a chosen enemy stays chosen
    scene.Destroy(match);
    Frames(1);
    Player* later = Spawn(game::PlayerId::OTHER, game::TeamId::TEAM_2, 9, true, content::kZombieTemplate);
    Frames(1);
    EXPECT_EQ(game::AIController::Of(*later)->enemy(), p1);
}

TEST_F(AIMatch, KeepsRunningAtADefeatedEnemyAndStandsOnceItIsGone) {
    Arena();
    Player* p1 = Spawn(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, -3, false);
    Player* p2 = Spawn(game::PlayerId::PLAYER_2, game::TeamId::TEAM_2, 3, true);
    GameObject* fake = scene.CreateGameObject(content::kFakeEnemyName);
    fake->transform().SetPosition(Vec3(30, 1, 0));
    fake->SetActive(false);
    game::AIController::Of(*p2)->SetUpFakeEnemy(scene.FindIncludingInactive(content::kFakeEnemyName));
    Requests r;
    r.Listen(*AIController::Of(*p2));
    Frames(40);
    ASSERT_FALSE(r.runs.empty());
    EXPECT_EQ(r.runs.back().x, -0.8f);

    p1->TakeDamage(game::HealthModifier(-1000, game::ModifierOperationType::Additive, {}, false, {}));
    ASSERT_TRUE(p1->isDefeated());
    r.Clear();
    Frames(40);
    EXPECT_EQ(game::AIController::Of(*p2)->enemy(), p1);
    EXPECT_EQ(r.runs.size(), 40u);
    EXPECT_EQ(r.stands, 0);

    scene.Destroy(&p1->gameObject());
    Frames(20);  // the next decision finds no target: the fake enemy is inactive
    EXPECT_EQ(game::AIController::Of(*p2)->aiState, AIController::AIState::STAND);
    r.Clear();
    Frames(10);
    EXPECT_TRUE(r.runs.empty());
    EXPECT_EQ(r.stands, 10);

    fake->SetActive(true);  // an active fake enemy becomes the target
    Frames(20);
    EXPECT_EQ(game::AIController::Of(*p2)->aiState, AIController::AIState::ATTACK);
    EXPECT_EQ(r.runs.back().x, 0.8f);

    // Its own defeat switches the AI off.
    p2->TakeDamage(game::HealthModifier(-1000, game::ModifierOperationType::Additive, {}, false, {}));
    r.Clear();
    Frames(30);
    EXPECT_FALSE(p2->aiController->enableControl);
    EXPECT_TRUE(r.runs.empty());
    EXPECT_EQ(r.stands, 0);
}

TEST_F(AIMatch, TwoComputerFightersFindEachOtherAndMeet) {
    ASSERT_NE(scene.Instantiate(content::kAiDuelScene), nullptr);
    std::vector<Player*> fighters = scene.FindObjectsOfType<Player>();
    ASSERT_EQ(fighters.size(), 2u);
    Player& a = *fighters[0];
    Player& b = *fighters[1];
    auto* rig = scene.FindObjectOfType<game::CameraController>();
    ASSERT_NE(rig, nullptr);
    int runsA = 0;
    a.aiController->requestRun += [&](Vec2) { ++runsA; };

    Frames(6 * 60);
    const content::DuelRecord* r = content::FindDuelRecord(scene);
    ASSERT_NE(r, nullptr);
    std::printf("ai-duel: %s\n", content::DuelRecordJson(*r).c_str());
    EXPECT_FALSE(r->nan);
    EXPECT_NEAR(r->startGap, 8, 0.2f);
    EXPECT_GT(r->metAt, 0);
    EXPECT_LT(r->metAt, 4.0f);
    EXPECT_LT(r->closestSegmentGap, 0.35f);  // bodies in contact
    EXPECT_EQ(game::AIController::Of(a)->enemy(), &b);
    EXPECT_EQ(game::AIController::Of(b)->enemy(), &a);
    EXPECT_EQ(r->jumpRequests, 2);     // each at 2 s; the next ones 5 to 15 s later
    EXPECT_EQ(r->specialRequests, 2);  // each at 5 s
    EXPECT_GT(runsA, 300);
    // The rig keeps both in the front camera's view.
    const Vec3 mid = 0.5f * (Hip(a).position() + Hip(b).position());
    Camera* front = rig->frontCam.get();
    for (Player* p : fighters) {
        const Vec3 s = front->WorldToScreenPoint(Hip(*p).position(), 1920, 1080);
        EXPECT_TRUE(s.z > 0 && s.x > 0 && s.x < 1920 && s.y > 0 && s.y < 1080) << s.x << "," << s.y;
    }
    EXPECT_NEAR(front->transform().position().x, mid.x, 1.5f);
}
