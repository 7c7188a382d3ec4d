/*
 * Plays whole matches through the game manager and checks placement, zombie waves, scores,
 * rewards, maps and the order of the closing screens. A test builds a new scene with the fixture,
 * sets the mode and other settings on gm, and calls StartGame; where extra objects must be present
 * from the start, Build and Start are called apart. Time then moves through Tick or Seconds, and a
 * match finishes through a fall, EndGame, ShowMainMenu or ReplayGame. Results that depend on
 * chance are checked against their limits, or repeated until the expected values must all have
 * turned up.
 */
#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/joystick.h"
#include "game/ads/ads_manager.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/movement_controller.h"
#include "game/gameflow/match_panels.h"
#include "game/presentation/camera_controller.h"
#include "tests/game/ads/scripted_ads_service.h"
#include "tests/support/flow_fixture.h"

using namespace engine;
using namespace game;
using flowtest::FlowTest;

namespace {

using State = GameManager::GameState;

// The list keeps the handle of a zombie that has been removed from the scene, and get() then gives
// null. The list's size therefore counts the zombies created, while this counts those still
// present, fallen ones included.
int LiveZombies(const GameManager& gm) {
    return static_cast<int>(
        std::count_if(gm.zombies.begin(), gm.zombies.end(), [](const Handle<Player>& z) { return z.get(); }));
}

} // namespace

TEST_F(FlowTest, OneAndTwoPlayerMatchesPlaceBothFightersByTheJoystickLayout) {
    struct Case {
        std::string layout; // stored setting; "" as an old store may hold
        GameMode mode;
        float p1x;
        float p1Yaw;
    };
    // Only the exact text "left" puts player 1 on the left. The empty text and the capitalised
    // "Left" both give the right side, at x = 4.
    const Case cases[] = {{"left", GameMode::ONE_PLAYER, -4, 0},
                          {"right", GameMode::TWO_PLAYER, 4, 180},
                          {"", GameMode::ONE_PLAYER, 4, 180},
                          {"Left", GameMode::TWO_PLAYER, 4, 180}};
    for (const Case& c : cases) {
        // The setting is stored before the scene is built, so the new game manager finds it
        // however early it reads it.
        PlayerPrefs::SetString(GameManager::JOYSTICK_POSITION_KEY, c.layout);
        BuildAndStart();
        gm->gameMode = c.mode;
        gm->StartGame();
        ASSERT_EQ(gm->players().size(), 2u) << c.layout;
        Player* p1 = gm->players()[0].get();
        Player* p2 = gm->players()[1].get();
        EXPECT_EQ(p1->name(), "Player 1");
        EXPECT_EQ(p2->name(), "Player 2");
        EXPECT_EQ(p1->playerId(), PlayerId::PLAYER_1);
        EXPECT_EQ(p2->team(), TeamId::TEAM_2);
        // No frame runs between StartGame and this check, so the fighters are still at their entry
        // height of 5 and have not begun to fall.
        EXPECT_EQ(p1->transform().position(), Vec3(c.p1x, 5, 0)) << c.layout;
        // Player 2 stands mirrored across the middle: with player 1 at -4 it is expected at 4, and
        // the other way round.
        EXPECT_EQ(p2->transform().position(), Vec3(-c.p1x, 5, 0)) << c.layout;
        EXPECT_EQ(gm->gameState, State::PLAYING);
        // Player 1 holds the stick of its half; the computer opponent is handed the other one,
        // hidden, and does not listen to it.
        auto* sticks = dynamic_cast<IMatchSticks*>(gm->playingGamePanel.get());
        // A negative x is the left half of the arena, which goes with the left stick.
        Joystick* own = c.p1x < 0 ? sticks->leftJoystick() : sticks->rightJoystick();
        Joystick* other = c.p1x < 0 ? sticks->rightJoystick() : sticks->leftJoystick();
        EXPECT_EQ(p1->inputController->joystick(), own) << c.layout;
        EXPECT_EQ(p2->inputController->joystick(), other) << c.layout;
        EXPECT_TRUE(own->gameObject().activeSelf());
        const bool computer = c.mode == GameMode::ONE_PLAYER;
        EXPECT_EQ(p2->inputController->enableJoystickControl, !computer) << c.layout;
        EXPECT_EQ(p2->aiController->enableControl, computer) << c.layout;
        EXPECT_EQ(other->gameObject().activeSelf(), !computer) << c.layout;
    }
}

TEST_F(FlowTest, TheComputerOpponentOfOnePlayerFightsAtTheChosenDifficulty) {
    using Level = game::AIController::AILevel;
    struct Case {
        game::AIDifficulty chosen;
        GameMode mode;
        std::vector<Level> opponentLevels;  // what the opponent may get
    };
    const Case cases[] = {{game::AIDifficulty::EASY, GameMode::ONE_PLAYER, {Level::STUPID}},
                          {game::AIDifficulty::HARD, GameMode::ONE_PLAYER, {Level::HARD}},
                          {game::AIDifficulty::NORMAL, GameMode::ONE_PLAYER, {Level::NORMAL, Level::STUPID}},
                          // Two players: nobody is the computer, the choice changes nobody.
                          {game::AIDifficulty::HARD, GameMode::TWO_PLAYER, {Level::NORMAL, Level::STUPID}}};
    for (const Case& c : cases) {
        BuildAndStart();
        // The difficulty goes into the progress record before StartGame, because the opponent's
        // level is checked right after that call.
        gm->gameData()->aiDifficulty = c.chosen;
        gm->gameMode = c.mode;
        gm->StartGame();
        ASSERT_EQ(gm->players().size(), 2u);
        const Level opponent = game::AIController::Of(*gm->players()[1])->aiLevel;
        // Where a case lists two levels, either one passes. HARD is missing from the two-player
        // list, so a difficulty applied by mistake to a human opponent would fail here.
        EXPECT_NE(std::find(c.opponentLevels.begin(), c.opponentLevels.end(), opponent), c.opponentLevels.end())
            << static_cast<int>(c.chosen);
        EXPECT_NE(game::AIController::Of(*gm->players()[0])->aiLevel, Level::HARD);  // player 1 is never touched
    }
}

TEST_F(FlowTest, SurvivalStartsAWaveOnItsFirstFrameThenEveryTenSecondsWhateverStillStands) {
    BuildAndStart();
    gm->gameMode = GameMode::SURVIVAL;
    LogCapture log;
    gm->StartGame();
    EXPECT_EQ(gm->players().size(), 1u);
    // This first frame has to be enough to start wave 1; StartGame alone is not expected to have
    // done so.
    scene->Tick(1.0f / 60.0f);
    EXPECT_EQ(gm->zombieWaveCount, 1);
    ASSERT_GE(gm->zombies.size(), 1u); // the first zombie of a wave comes at once
    // With the first frame this makes about 9.82 s, just short of the 10 s period. The 0.4 s that
    // follow bring it to about 10.22 s, just past it.
    Seconds(9.8f);
    EXPECT_EQ(gm->zombieWaveCount, 1);
    Seconds(0.4f);
    EXPECT_EQ(gm->zombieWaveCount, 2);
    EXPECT_EQ(LiveZombies(*gm), static_cast<int>(gm->zombies.size())); // nobody removed them

    // Every zombie: numbered on through the waves, on one of the two entry strips, logged.
    const std::regex logged(R"(Create Zombie at pos:\((-?\d+\.\d\d), 5\.00, 0\.00\))");
    int loggedCount = 0;
    for (const LogEntry& e : log.entries())
        if (std::smatch m; std::regex_match(e.message, m, logged)) {
            const float x = std::stof(m[1]);
            EXPECT_TRUE((x >= -25 && x <= -21) || (x >= 20 && x <= 24)) << x;
            EXPECT_EQ(x, std::round(x));
            ++loggedCount;
        }
    EXPECT_EQ(loggedCount, static_cast<int>(gm->zombies.size()));
    for (size_t i = 0; i < gm->zombies.size(); ++i) {
        // The numbers run on with the list and do not restart with a wave: the zombie at index 0
        // is "Zombie 1", and the first one of the second wave follows the last one of the first.
        EXPECT_EQ(gm->zombies[i]->name(), "Zombie " + std::to_string(i + 1));
        EXPECT_EQ(gm->zombies[i]->playerId(), PlayerId::OTHER);
        EXPECT_EQ(gm->zombies[i]->team(), TeamId::TEAM_2);
    }
}

TEST_F(FlowTest, AWaveHasOneToThreeZombiesTwoSecondsApart) {
    BuildAndStart();
    gm->gameMode = GameMode::SURVIVAL;
    // The 60 waves of 8 s take 480 s of game time, so a period of 1000 s cannot bring a wave of
    // its own into the counts.
    gm->periodSpawnZombie = 1000; // only the waves started below
    std::map<size_t, int> sizes;
    for (int wave = 0; wave < 60; ++wave) {
        gm->DestroyZombies();
        // A frame of zero length lets the destroyed zombies go without using up game time. The
        // count below begins at 0 and relies on an emptied list.
        scene->Tick(0.0f);
        gm->StartCoroutine(gm->CreateZombies());
        std::vector<double> times;
        size_t seen = 0;
        // Three zombies arrive at about 0, 2 and 4 s. Watching for 8 s leaves room for a fourth at
        // 6 s, so a wave that is too long would be noticed.
        for (int f = 0; f < 8 * 60; ++f) {
            // The list is looked at before the tick, so the time noted is that of the frame in
            // which the zombie appeared. Later differences are exact to about one frame, hence the
            // tolerance of 0.02 s.
            if (gm->zombies.size() != seen) {
                seen = gm->zombies.size();
                times.push_back(scene->time().time);
            }
            scene->Tick(1.0f / 60.0f);
        }
        ++sizes[gm->zombies.size()];
        for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 2.0, 0.02);
    }
    EXPECT_EQ(sizes.count(0), 0u);
    EXPECT_EQ(sizes.count(4), 0u);
    EXPECT_GT(sizes[1], 0);
    EXPECT_GT(sizes[2], 0);
    EXPECT_GT(sizes[3], 0);
}

TEST_F(FlowTest, TheFirstDefeatEndsAMatchOnceAndPaysThreeOrFourCoinsWhenTheEndScreenShows) {
    std::set<int> rewards;
    // One match pays either 3 or 4 coins, so a dozen seeds are played and the set at the end must
    // hold both amounts and no other.
    for (int seed = 1; seed <= 12; ++seed) {
        Random::InitState(static_cast<std::uint32_t>(seed));
        BuildAndStart();
        gm->StartGame();
        const int coins = gm->gameData()->coinAmount;
        gm->players()[1]->FallIntoTheAbyss();
        EXPECT_EQ(gm->gameState, State::END);
        EXPECT_TRUE(SaveExists()); // saved at the end, before the reward
        // The first save must hold the old amount: the reward has been neither paid nor stored at
        // this point.
        EXPECT_EQ(Saved().coinAmount, coins);
        gm->EndGame(); // a second end (or a second defeat) changes nothing
        gm->players()[0]->FallIntoTheAbyss();
        EXPECT_GE(gm->watchAdsEndGameRewardAmount, 10);
        EXPECT_LT(gm->watchAdsEndGameRewardAmount, 30);
        // Stops 0.1 s before the end screen is due and checks that nothing has been paid. The 2 s
        // that follow carry the match about 1.9 s past that moment.
        Seconds(KnockOutSeconds() - 0.1f); // the knock-out and the banner come first
        EXPECT_EQ(gm->gameData()->coinAmount, coins);
        EXPECT_FALSE(gm->endGameRewardPaid());
        EXPECT_EQ(Panel(gm->endGamePanel).shown, 0);
        Seconds(2.0f);
        const int paid = gm->gameData()->coinAmount - coins;
        rewards.insert(paid);
        EXPECT_EQ(gm->endGameRewardPaid(), paid); // what the end screen shows
        EXPECT_EQ(Saved().coinAmount, gm->gameData()->coinAmount); // the reward saves too
        // The panel counts how often it was shown. Exactly one showing proves that the repeated
        // end and the second defeat did not start the closing sequence again.
        EXPECT_EQ(Panel(gm->endGamePanel).shown, 1);
        EXPECT_FALSE(Panel(gm->playingGamePanel).isShown());
        // Both fighters are frozen where they stand.
        for (const auto& p : gm->players()) EXPECT_FALSE(p->movementController->enableExternalControl);
    }
    EXPECT_EQ(rewards, (std::set<int>{3, 4}));
}

// What the player sees after the final blow, frame by frame: the blow in slow motion on the side
// camera, the banner naming the winner, the end screen, and only then the interstitial, once per
// match end even when the player replays before it came.
TEST_F(FlowTest, TheKnockOutPlaysInSlowMotionThenTheBannerThenTheEndScreenThenTheInterstitial) {
    for (bool replayAtOnce : {false, true}) {
        PlayerPrefs::SetInt(AdsManager::kConsentKey, 1);
        // Build and Start are called apart here so that the camera rig, the banner and the ads
        // objects are already connected when the start steps run.
        Build();
        GameObject* rigObject = scene->CreateGameObject("CameraRig");
        auto* rig = rigObject->AddComponent<CameraController>();
        rig->frontCam = scene->CreateGameObject("FrontCamera", &rigObject->transform())->AddComponent<Camera>();
        Camera* side = scene->CreateGameObject("SideCamera", &rigObject->transform())->AddComponent<Camera>();
        rig->sideCam = side;
        gm->cameraController = rig;
        auto* banner = scene->CreateGameObject("MatchResultPanel")->AddComponent<flowtest::CountingPanel>();
        gm->matchResultPanel = Handle<GenericPanel>(banner);
        GameObject* adsObject = scene->CreateGameObject("AdsManager");
        auto* sdk = adsObject->AddComponent<testing_ads::ScriptedAdsService>();
        auto* ads = adsObject->AddComponent<AdsManager>();
        ads->delayForInitSdk = 0;
        Start();
        // The scripted service finishes nothing by itself: the test reports first the
        // initialization and then the loaded interstitial. The 0.1 s in between gives the ads
        // manager frames in which to react.
        sdk->FinishInitialization(true);
        Seconds(0.1f);
        sdk->interstitial.FinishLoading();
        ads->lastTimeShowFullScreenAds = -1000; // past the first two minutes
        gm->StartGame();
        Seconds(1.0f);

        rig->ShakeFrontCamrea(); // the blow before shook the camera; the rig takes one effect at a time
        gm->players()[1]->FallIntoTheAbyss();
        std::vector<std::string> order;
        std::map<std::string, int> first, last; // frame numbers, 60 a second of real time
        // Called once a frame for every stage. The order list grows the first time a stage is
        // seen, emplace keeps that first frame because it does not replace an existing entry, and
        // the last frame is overwritten as long as the stage lasts.
        auto mark = [&](const std::string& what, bool on, int frame) {
            if (!on) return;
            if (!first.count(what)) order.push_back(what);
            first.emplace(what, frame);
            last[what] = frame;
        };
        for (int frame = 1; frame <= 8 * 60; ++frame) {
            scene->Tick(1.0f / 60.0f);
            mark("slow motion", rig->isSlowMotion && rig->activedCamera() == side && Time::timeScale() < 1, frame);
            mark("banner", banner->isShown(), frame);
            mark("end screen", Panel(gm->endGamePanel).isShown(), frame);
            // Replays in the first frame that shows the end screen. The state test keeps it from
            // replaying again once the new match runs. It stands between the two marks so that an
            // interstitial caused by the replay is recorded with the same frame number as the end
            // screen.
            if (replayAtOnce && Panel(gm->endGamePanel).isShown() && gm->gameState == State::END) gm->ReplayGame();
            mark("interstitial", !sdk->interstitial.shows.empty(), frame);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"slow motion", "banner", "end screen", "interstitial"}));
        if (replayAtOnce) EXPECT_EQ(first["interstitial"], first["end screen"]) << "asked for as the player leaves";
        else EXPECT_GE(first["interstitial"] - first["end screen"], 55) << "the end screen is seen first";
        EXPECT_LT(last["slow motion"], first["banner"]);
        // 0.75 s of game time at half speed last 1.5 s of real time, which is 90 frames. Asking
        // for 80 leaves some room for the steps in and out of slow motion.
        EXPECT_GE(last["slow motion"] - first["slow motion"], 80) << "0.75 s of game time at half speed";
        EXPECT_GE(first["end screen"] - first["banner"], 2 * 60) << "the banner stays at least 2 s";
        EXPECT_FALSE(banner->isShown());
        // One showing is expected in both rounds, so replaying must not lead to a second one when
        // the normal waiting time is over.
        EXPECT_EQ(sdk->interstitial.shows.size(), 1u);
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(FlowTest, TheBannerNamesTheWinnerByModeAndTheScoreInSurvival) {
    struct Case {
        GameMode mode;
        int defeated; // index in players(); -1: the match ends with both standing
        const char* text;
    };
    const Case cases[] = {{GameMode::ONE_PLAYER, 1, "YOU WIN"},       {GameMode::ONE_PLAYER, 0, "YOU LOSE"},
                          {GameMode::TWO_PLAYER, 1, "PLAYER 1 WINS"}, {GameMode::TWO_PLAYER, 0, "PLAYER 2 WINS"},
                          {GameMode::TWO_PLAYER, -1, "MATCH OVER"},   {GameMode::SURVIVAL, 0, "SCORE 1"}};
    for (const Case& c : cases) {
        BuildAndStart();
        gm->gameMode = c.mode;
        gm->StartGame();
        if (c.mode == GameMode::SURVIVAL) {
            // The first zombie appears in the first frame of a survival match. Its fall gives the
            // one point that "SCORE 1" expects.
            scene->Tick(1.0f / 60.0f);
            gm->zombies[0]->FallIntoTheAbyss();
        }
        // The sign is tested before the cast, since -1 as a size_t would become a huge index.
        if (c.defeated >= 0) gm->players()[static_cast<size_t>(c.defeated)]->FallIntoTheAbyss();
        else gm->EndGame();
        // Read without any frame in between: the text has to be settled as soon as the match has
        // ended, before the banner shows it.
        EXPECT_EQ(gm->MatchResultText(), c.text);
        // Both defeated in the end: the first defeat decided the match.
        if (c.mode != GameMode::SURVIVAL && c.defeated >= 0)
            gm->players()[1 - static_cast<size_t>(c.defeated)]->FallIntoTheAbyss();
        EXPECT_EQ(gm->MatchResultText(), c.text);
    }
}

TEST_F(FlowTest, ZombieKillsScoreOnlyInARunningSurvivalMatchAndTheBestScoreIsSavedAtTheEnd) {
    BuildAndStart();
    // A best score of 1 makes the two kills differ: the first only equals it and changes nothing,
    // while the second raises it to 2.
    gm->gameData()->bestSurvivalScore = 1;
    gm->gameMode = GameMode::SURVIVAL;
    gm->minSpawnZombieCount = 2; // a second zombie 2 s into the wave
    gm->StartGame();
    scene->Tick(1.0f / 60.0f);
    ASSERT_GE(gm->zombies.size(), 1u);
    int changes = 0;
    gm->onGameDataChanged += [&] { ++changes; };
    gm->zombies[0]->FallIntoTheAbyss();
    EXPECT_EQ(gm->survivalScore(), 1);
    EXPECT_EQ(gm->gameData()->bestSurvivalScore, 1); // not above the best yet
    // Listeners are told about the kill even though the best score stayed the same, because the
    // running score changed.
    EXPECT_EQ(changes, 1);
    Seconds(2.1f);
    ASSERT_GE(gm->zombies.size(), 2u);
    gm->zombies[1]->FallIntoTheAbyss();
    EXPECT_EQ(gm->gameData()->bestSurvivalScore, 2); // follows the running score at once
    EXPECT_FALSE(SaveExists());

    gm->players()[0]->FallIntoTheAbyss(); // the only fighter: the match ends
    EXPECT_EQ(gm->gameState, State::END);
    EXPECT_EQ(Saved().bestSurvivalScore, 2);
    // A zombie that falls after the end scores nothing.
    for (const auto& z : gm->zombies)
        if (z && !z->isDefeated()) z->FallIntoTheAbyss();
    Seconds(3.0f);
    EXPECT_EQ(gm->survivalScore(), 2);
}

TEST_F(FlowTest, ADefeatedZombieLeavesTheArenaAFewSecondsAfterItFellAndTheStandingOnesStay) {
    BuildAndStart();
    gm->gameMode = GameMode::SURVIVAL;
    gm->minSpawnZombieCount = 2;
    // With 2 and 3 as limits exactly two zombies come, so the upper limit itself is not reached.
    gm->maxSpawnZombieCount = 3; // two zombies, 2 s apart
    gm->StartGame();
    Seconds(2.1f);
    ASSERT_EQ(LiveZombies(*gm), 2);
    const size_t objects = scene->objects().size();
    gm->zombies[0]->FallIntoTheAbyss();
    // Looks 0.1 s before the stay is over and, after another 0.2 s, 0.1 s after it.
    Seconds(gm->defeatedZombieStaySeconds - 0.1f);
    EXPECT_TRUE(gm->zombies[0]) << "it is seen to fall first";
    Seconds(0.2f);
    // The entry stays in the list with an empty handle, so index 1 still means the second zombie.
    // Code that walks the list has to expect such empty entries.
    EXPECT_FALSE(gm->zombies[0]);
    EXPECT_TRUE(gm->zombies[1]);
    EXPECT_LT(scene->objects().size(), objects);
    EXPECT_EQ(gm->survivalScore(), 1);
    gm->zombies[1]->FallIntoTheAbyss();
    // The second zombie's removal is still pending when the arena is cleared. Waiting beyond its
    // time checks that the late removal copes with a zombie that is already gone.
    gm->ShowMainMenu(); // the match is left before the zombie's time is up: nothing is left behind
    Seconds(gm->defeatedZombieStaySeconds + 0.1f);
    EXPECT_EQ(LiveZombies(*gm), 0);
}

TEST_F(FlowTest, ZombieWavesStopWhenTheMatchEndsOrIsLeftOrReplayed) {
    enum class Leave { End, MainMenu, Replay };
    for (Leave leave : {Leave::End, Leave::MainMenu, Leave::Replay}) {
        BuildAndStart();
        gm->gameMode = GameMode::SURVIVAL;
        gm->minSpawnZombieCount = 3; // a long wave: 3 zombies over 4 s
        gm->StartGame();
        scene->Tick(1.0f / 60.0f);
        ASSERT_EQ(gm->zombies.size(), 1u);
        if (leave == Leave::End) gm->EndGame();
        if (leave == Leave::MainMenu) gm->ShowMainMenu();
        if (leave == Leave::Replay) gm->ReplayGame();
        // Three seconds after the replay the new wave has sent its zombies of 0 s and 2 s, while
        // the third is due at 4 s, which makes 2. Were the old wave still running, there would be
        // more.
        const size_t after = leave == Leave::Replay ? 2 : gm->zombies.size(); // the new match's wave alone
        // For an ended or abandoned match, 25 s cover the rest of the wave and two further periods
        // of 10 s, so a loop that kept running would add zombies.
        Seconds(leave == Leave::Replay ? 3.0f : 25.0f);
        EXPECT_EQ(gm->zombies.size(), after) << static_cast<int>(leave);
        if (leave == Leave::MainMenu) {
            EXPECT_EQ(gm->gameState, State::MENU);
            EXPECT_TRUE(gm->players().empty());
            EXPECT_FALSE(gm->currentMap);
            EXPECT_EQ(Panel(gm->endGamePanel).shown, 0); // no end screen
        }
        if (leave == Leave::Replay) {
            EXPECT_EQ(gm->zombieWaveCount, 1); // the new match's own wave
        }
    }
}

TEST_F(FlowTest, LeavingAMatchThroughTheMenuKeepsTheBestScoreWithoutPayingAReward) {
    BuildAndStart();
    gm->gameMode = GameMode::SURVIVAL;
    gm->StartGame();
    scene->Tick(1.0f / 60.0f);
    // Remembered before the kill, so the saved amount below shows that leaving through the menu
    // pays nothing.
    const int coins = gm->gameData()->coinAmount;
    gm->zombies[0]->FallIntoTheAbyss();
    gm->ShowMainMenu();
    Seconds(1.0f);
    EXPECT_EQ(Saved().bestSurvivalScore, 1);
    EXPECT_EQ(Saved().coinAmount, coins);
}

TEST_F(FlowTest, MapsComeFromTheSelectionOutsideSurvivalAndAreRandomOwnedOnesInSurvival) {
    BuildAndStart();
    gm->StoreSelectedMapFromUI(maps->mapDefinitions()[2]); // "locked": not owned, still playable when chosen
    gm->StartGame();
    ASSERT_TRUE(gm->currentMap);
    EXPECT_EQ(gm->currentMap->gameObject().name(), "MapB");
    EXPECT_EQ(RenderSettings::sky().top, flowtest::TestSky(0.5f).top);
    gm->ReplayGame();
    EXPECT_EQ(gm->currentMap->gameObject().name(), "MapB"); // the same selection again

    std::set<std::string> seen;
    gm->gameMode = GameMode::SURVIVAL;
    // The map is drawn anew at every replay. Thirty draws are meant to bring up both expected
    // names, and the set would also reveal a third.
    for (int i = 0; i < 30; ++i) {
        gm->ReplayGame();
        seen.insert(gm->currentMap->gameObject().name());
        // Lets the replaced map go at the end of the frame. Without it old maps could pile up in
        // the scene and spoil the count of one below.
        scene->Tick(0.0f);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"MapA", "MapB"}));
    // Only the current map is in the scene.
    EXPECT_EQ(scene->FindObjectsOfType<Map>().size(), 1u);
}

TEST_F(FlowTest, AMapWithoutASkyKeepsTheSkyThereWas) {
    BuildAndStart();
    // Set after the start steps and before the match, with a value of its own, so that a sky found
    // unchanged can only be this one.
    RenderSettings::SetSky(flowtest::TestSky(0.25f));
    gm->StoreSelectedMapFromUI(flowtest::MapDef("bare", "flow/SkylessMap"));
    gm->StartGame();
    ASSERT_TRUE(gm->currentMap);
    EXPECT_EQ(RenderSettings::sky().top, flowtest::TestSky(0.25f).top);
}

TEST_F(FlowTest, TheJoystickLayoutTakesOnlyLeftOrRightAndIsStored) {
    BuildAndStart();
    EXPECT_EQ(gm->joystickPositionUserConfig(), "left");
    // The order of the pairs matters, because a refused value must leave the earlier one in place:
    // "up" and the empty text keep "right", and "RIGHT" keeps the "left" set just before it.
    for (const auto& [input, expected] : std::vector<std::pair<std::string, std::string>>{
             {"right", "right"}, {"up", "right"}, {"", "right"}, {"left", "left"}, {"RIGHT", "left"}}) {
        gm->ChangeJoystickPositon(input);
        EXPECT_EQ(gm->joystickPositionUserConfig(), expected) << input;
        EXPECT_EQ(PlayerPrefs::GetString(GameManager::JOYSTICK_POSITION_KEY), expected) << input;
    }
}

TEST_F(FlowTest, TheComputerFindsItsEnemyAmongTheMatchFightersAndAComputerSurvivorHuntsZombies) {
    BuildAndStart();
    gm->StartGame();
    // The computer looks for its enemy while frames run, so one has to pass before enemy() is
    // read.
    scene->Tick(1.0f / 60.0f);
    Player* p1 = gm->players()[0].get();
    Player* p2 = gm->players()[1].get();
    EXPECT_FALSE(p1->aiController->enableControl);
    ASSERT_TRUE(p2->aiController->enableControl);
    EXPECT_EQ(game::AIController::Of(*p2)->enemy(), p1);

    gm->gameMode = GameMode::SURVIVAL;
    gm->computerDrivesEveryFighter = true;
    gm->ReplayGame();
    // Two frames are needed here: the first brings the zombie into the arena, and the second gives
    // both controllers a chance to find each other.
    scene->Tick(1.0f / 60.0f);
    scene->Tick(1.0f / 60.0f);
    ASSERT_EQ(gm->players().size(), 1u);
    ASSERT_GE(gm->zombies.size(), 1u);
    EXPECT_EQ(game::AIController::Of(*gm->players()[0])->enemy(), gm->zombies[0].get());
    EXPECT_EQ(game::AIController::Of(*gm->zombies[0])->enemy(), gm->players()[0].get());
}
