// The game scene as a player meets it: keys and fingers reach the fighters through the sticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/fighter/fighter_template.h"
#include "content/game_scene/game_scene.h"
#include "engine/core/files.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/text.h"
#include "game/ai/ai_controller.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/fighter/skin_controller.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/camera_controller.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = brawlora_testing::MakeTempDir("brawlora-scene");
        Paths::SetUserDataDir(dataDir);
        content::RegisterAllContent();
        StartMatch();
    }
    // A new game scene with the match started and the fighters landed (again, for a test that
    // plays several matches).
    void StartMatch() {
        Input::Reset();
        p1 = p2 = nullptr;
        scene.reset();
        Random::InitState(1);  // the same map, look and landing in every match
        scene = std::make_unique<Scene>();
        scene->AddOwnedSystem<NullRenderer>();
        ASSERT_NE(scene->Instantiate(content::kGameScene), nullptr);
        content::MatchOptions options{Mode(), "meadow", false};
        if (Weapon() > 0) options.weapon1 = options.weapon2 = Weapon();
        content::StartMatchAtOnce(*scene, options);
        Frames(1);
        game::GameManager* gm = game::GameManager::Instance();
        ASSERT_TRUE(gm);
        ASSERT_EQ(gm->players().size(), 2u);
        p1 = gm->players()[0].get();
        p2 = gm->players()[1].get();
        ASSERT_TRUE(p1 && p2);
        if (Weapon() == 0)
            for (game::Player* p : {p1, p2})
                if (GameObject* weapon = p->activeWeaponGO.get()) scene->Destroy(weapon);
        Frames(kSettleFrames);
    }
    virtual game::GameMode Mode() const { return game::GameMode::TWO_PLAYER; }
    // The catalog id of the weapon both fighters hold; 0 takes each one's weapon away, below 0
    // leaves the random owned weapon of a match nobody chose for.
    virtual int Weapon() const { return -1; }
    void TearDown() override {
        scene.reset();
        Input::Reset();
        Paths::SetUserDataDir("");
        brawlora_testing::RemoveUserData(dataDir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene->Tick(1.0f / 60.0f);
            Input::BeginFrame();
        }
    }
    // The fighters start 5 units above the ground and have landed on their feet by then.
    static constexpr int kSettleFrames = 120;
    std::string dataDir;
    static float HipX(game::Player* p) { return p->movementController->hip()->transform().position().x; }
    static float HipY(game::Player* p) { return p->movementController->hip()->transform().position().y; }
    std::unique_ptr<Scene> scene;
    game::Player* p1 = nullptr;
    game::Player* p2 = nullptr;
};

}  // namespace

TEST_F(GameSceneTest, TheKeysOfEachPlayerRunTheirOwnFighter) {
    const float p1Start = HipX(p1), p2Start = HipX(p2);
    Input::KeyChange(Key::D, true);     // player 1 runs right
    Input::KeyChange(Key::Left, true);  // player 2 runs left
    Frames(90);
    Input::KeyChange(Key::D, false);
    Input::KeyChange(Key::Left, false);
    EXPECT_GT(HipX(p1) - p1Start, 1.5f);
    EXPECT_LT(HipX(p2) - p2Start, -1.5f);
    Frames(60);
    EXPECT_EQ(p1->movementController->motionType, game::MotionType::STANDING);
}

TEST_F(GameSceneTest, AFingerOnTheLeftHalfDrivesPlayerOne) {
    const float p1Start = HipX(p1), p2Start = HipX(p2);
    // Press on the left pad, drag to the right edge of it and hold.
    const Vec2 pad = Screen::ReferenceToScreen(Vec2(300, Screen::referenceSize().y - 300));
    const float reach = 140 * Screen::referenceScale();
    Input::TouchDown(7, pad);
    Frames(1);
    Input::TouchMove(7, pad + Vec2(reach, 0));
    Frames(90);
    Input::TouchUp(7, pad + Vec2(reach, 0));
    Frames(2);
    EXPECT_GT(HipX(p1) - p1Start, 1.5f);
    EXPECT_NEAR(HipX(p2), p2Start, 0.3f);
}

TEST_F(GameSceneTest, ARunnerTurnsRoundAtFullSpeedAndRunsBack) {
    // Away from the other fighter first, then straight back the other way.
    Input::KeyChange(Key::A, true);
    Frames(120);
    Input::KeyChange(Key::A, false);
    const float turnX = HipX(p1);
    Input::KeyChange(Key::D, true);
    Frames(180);  // the run's momentum carries it on for a moment, then it runs back
    Input::KeyChange(Key::D, false);
    EXPECT_GT(HipX(p1), turnX + 2.0f);
    const float hipY = p1->movementController->hip()->transform().position().y;
    EXPECT_GT(hipY, 0.7f * content::kFighterHipRestHeight);  // still on its feet
}

namespace {
class OnePlayerSceneTest : public GameSceneTest {
protected:
    game::GameMode Mode() const override { return game::GameMode::ONE_PLAYER; }
    static bool Targets(game::CameraController& rig, game::Player* p) {
        for (const auto& t : rig.targets)
            if (t.get() == &p->movementController->hip()->gameObject()) return true;
        return false;
    }
};
}  // namespace

TEST_F(OnePlayerSceneTest, TheComputerDrivesPlayerTwoBothAreArmedDressedApartAndFramed) {
    game::GameManager* gm = game::GameManager::Instance();
    EXPECT_FALSE(p1->aiController->enableControl);
    EXPECT_TRUE(p2->aiController->enableControl);
    EXPECT_EQ(game::AIController::Of(*p2)->fakeEnemy.get(), scene->Find("FakeEnemy"));
    // Nobody chose a weapon: each takes a random owned one.
    EXPECT_NE(p1->activeWeapon(), nullptr);
    EXPECT_NE(p2->activeWeapon(), nullptr);
    ASSERT_TRUE(p1->skinController->hasSkinColor() && p2->skinController->hasSkinColor());
    EXPECT_NE(p1->skinController->skinColor(), p2->skinController->skinColor());
    game::CameraController* rig = gm->cameraController.get();
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(rig->enableControl);
    EXPECT_TRUE(Targets(*rig, p1));
    EXPECT_TRUE(Targets(*rig, p2));
}

TEST_F(OnePlayerSceneTest, TheFirstDefeatEndsTheMatchStopsTheCameraAndTheComputer) {
    game::GameManager* gm = game::GameManager::Instance();
    game::CameraController* rig = gm->cameraController.get();
    p2->FallIntoTheAbyss();
    EXPECT_EQ(gm->gameState, game::GameManager::GameState::END);
    EXPECT_FALSE(rig->enableControl);
    EXPECT_FALSE(Targets(*rig, p2));
    EXPECT_TRUE(Targets(*rig, p1));
    EXPECT_FALSE(p2->aiController->enableControl);
    EXPECT_FALSE(p1->movementController->enableExternalControl);
    gm->ShowMainMenu();
    Frames(1);
    EXPECT_TRUE(gm->players().empty());
    EXPECT_EQ(scene->FindObjectsOfType<game::Player>().size(), 0u);
}

TEST_F(OnePlayerSceneTest, EitherKeySetDrivesTheOnlyHumanFighter) {
    const float start = HipX(p1);
    Input::KeyChange(Key::Right, true);  // the second player's keys, while the computer holds that seat
    Frames(90);
    Input::KeyChange(Key::Right, false);
    EXPECT_GT(HipX(p1) - start, 1.5f);
}

namespace {
// A player's run: which key it holds and which way that is.
struct KeyRun {
    int player;
    Key key;
    float direction;
    const char* name;
};
const KeyRun kRuns[] = {{1, Key::A, -1, "Player1Left"},
                        {1, Key::D, 1, "Player1Right"},
                        {2, Key::Left, -1, "Player2Left"},
                        {2, Key::Right, 1, "Player2Right"}};
// Player 1 starts facing right, player 2 left: these two runs turn round first.
constexpr int kTurningRuns[] = {0, 3};

// The weapon both fighters hold (a catalog id; 0: none) and the run.
struct RunCase {
    int weapon;
    int run;
};

class RunsTheWayAskedTest : public GameSceneTest, public ::testing::WithParamInterface<RunCase> {
protected:
    int Weapon() const override { return GetParam().weapon; }
    const KeyRun& Run() const { return kRuns[GetParam().run]; }
    game::Player* Runner() const { return Run().player == 1 ? p1 : p2; }
};

std::string CaseName(const ::testing::TestParamInfo<RunCase>& info) {
    const char* weapon = info.param.weapon == 1 ? "Bat" : info.param.weapon == 5 ? "Dagger" : "Unarmed";
    return std::string(weapon) + "_" + kRuns[info.param.run].name;
}

std::vector<RunCase> RunCases(bool turningOnly) {
    std::vector<RunCase> cases;
    for (int weapon : {0, 1, 5})
        for (int run = 0; run < 4; ++run)
            if (!turningOnly ||
                std::find(std::begin(kTurningRuns), std::end(kTurningRuns), run) != std::end(kTurningRuns))
                cases.push_back({weapon, run});
    return cases;
}

class TurnsRoundTest : public RunsTheWayAskedTest {};
}  // namespace

// Holding a key for two seconds runs the fighter that way on its feet, turning round first where
// it faces the other way, whatever it holds and however long it stood after landing (which is
// where in its sway the key finds it).
TEST_P(RunsTheWayAskedTest, HoldingAKeyRunsThatWayOnItsFeet) {
    const KeyRun& run = Run();
    for (int stood = 0; stood < 216; stood += 9) {
        SCOPED_TRACE("stood " + std::to_string(stood) + " frames");
        if (stood > 0) StartMatch();
        game::Player* p = Runner();
        Frames(stood);
        const float start = HipX(p);
        float highest = 0;
        Input::KeyChange(run.key, true);
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            highest = std::max(highest, HipY(p));
        }
        Input::KeyChange(run.key, false);
        EXPECT_GT((HipX(p) - start) * run.direction, 1.5f);
        EXPECT_LT(highest, 1.4f * content::kFighterHipRestHeight);
        EXPECT_EQ(p->movementController->facing, run.direction < 0 ? game::Facing::LEFT : game::Facing::RIGHT);
    }
}

// A short press the other way turns the fighter round where it stands: it stays on its feet and
// does not lurch off.
TEST_P(TurnsRoundTest, TappingTheOtherWayTurnsRoundOnItsFeet) {
    const KeyRun& run = Run();
    for (int stood = 0; stood < 216; stood += 27)
        for (int held : {3, 10, 25}) {
            SCOPED_TRACE("stood " + std::to_string(stood) + " frames, held " + std::to_string(held));
            if (stood > 0 || held > 3) StartMatch();
            game::Player* p = Runner();
            Frames(stood);
            const float start = HipX(p);
            float lowest = HipY(p);
            Input::KeyChange(run.key, true);
            Frames(held);
            Input::KeyChange(run.key, false);
            for (int i = 0; i < 120; ++i) {
                Frames(1);
                lowest = std::min(lowest, HipY(p));
            }
            EXPECT_GT(lowest, 0.8f * content::kFighterHipRestHeight);
            EXPECT_LT(std::abs(HipX(p) - start), 1.0f);
            EXPECT_EQ(p->movementController->facing, run.direction < 0 ? game::Facing::LEFT : game::Facing::RIGHT);
        }
}

INSTANTIATE_TEST_SUITE_P(AnyMoment, RunsTheWayAskedTest, ::testing::ValuesIn(RunCases(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(AnyMoment, TurnsRoundTest, ::testing::ValuesIn(RunCases(true)), CaseName);

TEST(GameSceneMenu, TheMainMenuSaysSoWhileAnotherCopyOfTheGameHoldsTheDataFolder) {
    const std::string dir = brawlora_testing::MakeTempDir("brawlora-menu");
    Paths::SetUserDataDir(dir);
    content::RegisterAllContent();
    auto notices = [] {
        Scene scene;
        scene.AddOwnedSystem<NullRenderer>();
        EXPECT_NE(scene.Instantiate(content::kGameScene), nullptr);
        int found = 0;
        for (const Text* t : scene.FindObjectsOfType<Text>(true))
            found += t->text.find("OPEN ELSEWHERE") != std::string::npos;
        return found;
    };
    {
        FileLock otherCopy = FileLock::TryLock(dir + "/" + Paths::kLockFileName);
        ASSERT_EQ(Paths::ClaimUserDataDir(), Paths::Claim::HeldElsewhere);
        EXPECT_EQ(notices(), 1);
        Paths::ReleaseUserDataDir();
    }
    ASSERT_EQ(Paths::ClaimUserDataDir(), Paths::Claim::Held);
    EXPECT_EQ(notices(), 0);
    Paths::ReleaseUserDataDir();
    brawlora_testing::RemoveUserData(dir);
}

namespace {

// Every weapon is in the fist from the fighter's first moment, while the fighter drops in.
class ArmedFromTheStartTest : public GameSceneTest, public ::testing::WithParamInterface<int> {
protected:
    int Weapon() const override { return GetParam(); }
};

}  // namespace

TEST_P(ArmedFromTheStartTest, NoWeaponFlingsTheFighterWhoHoldsIt) {
    for (game::Player* p : {p1, p2}) {
        EXPECT_LT(std::abs(HipX(p)), 8.0f) << p->name() << " landed near where it was spawned";
        EXPECT_LT(HipY(p), 2.0f) << p->name() << " stands on the ground";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWeapon, ArmedFromTheStartTest, ::testing::Range(1, 11));
