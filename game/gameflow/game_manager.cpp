/*
 * Runs a match from menu to end screen: StartGame builds the map and fighters, defeat callbacks
 * decide when EndGame runs, and the KnockOut coroutine then plays the closing sequence. gameState
 * gates the flow: survival waves and scoring need PLAYING, and END turns a second EndGame into a
 * no-op. Fighters and zombies are held as handles that can read none once the scene has removed
 * the object, so walks over them go through ForEachLive. The progress record is loaded in Start,
 * changed in memory by rewards and scores, and written at match end and, when it changed, on
 * return to the menu, pause and quit. ShowMainMenu and ReplayGame stop the wave and knock-out
 * coroutines before they destroy what those act on.
 */
#include "game/gameflow/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/ads/ads_manager.h"
#include "game/ai/ai_controller.h"
#include "game/base/utils.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/map.h"
#include "game/gameflow/match_panels.h"
#include "game/gameflow/panel.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/camera_controller.h"
#include "game/progress/catalogs.h"
#include "game/savestorage/save_system.h"

namespace game {

using engine::Log;
using engine::Vec3;

namespace {

// s: the longest the knock-out waits for the rig to finish the blow's own shake or slow motion,
// which hold its slow motion back (a shake lasts 0.2 s, a hit's slow motion 0.5 s).
constexpr float kKnockOutWaitForRig = 1.0f;
constexpr float kZombieSpawnInterval = 2.0f; // s between two zombies of one wave
constexpr float kFightingMusicVolume = 1.4f;

// Where the fighters of a match start, by joystick layout.
struct Seat {
    Vec3 position;
    Vec3 hipDirection; // Euler angles in degrees; x and y are used
};
// The seats mirror each other across x = 0; 180 degrees about y turns the right-hand fighter
// around.
const Seat kLeftSeat{Vec3(-4, 5, 0), Vec3(0, 0, 0)};
const Seat kRightSeat{Vec3(4, 5, 0), Vec3(0, 180, 0)};
const Vec3 kZombieHipDirection(0, 0, 180);
constexpr float kZombieSpawnHeight = 5;

// Handles whose object is gone are skipped. `f` must not add or remove entries of `list`, which
// would invalidate the running iteration; that is why the destroy methods clear their list only
// after the walk.
template <class F>
void ForEachLive(const std::vector<engine::Handle<Player>>& list, F f) {
    for (const engine::Handle<Player>& handle : list)
        if (Player* p = handle.get()) f(*p);
}

// Stops a fighter where it is: standing, deaf to its requests, its AI switched off.
void Freeze(Player& p) {
    // Movement and AI are looked up separately, so a fighter that lacks one still has the other
    // stopped.
    if (MovementController* movement = p.movementController.get()) {
        movement->motionType = MotionType::STANDING;
        movement->enableExternalControl = false;
    }
    if (FighterAI* ai = p.aiController.get()) ai->enableControl = false;
}

std::string FormatPosition(const Vec3& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

} // namespace

// ---- Lifecycle ----

void GameManager::Awake() {
    SingletonMonobehaviour::Awake();
    // An instance that is not the registered one stops here: it offers no interfaces and
    // subscribes to nothing, and subscribed_ stays false so that OnDestroy removes no tokens it
    // never got.
    if (!IsRegisteredInstance()) return;
    Provided<ProgressHost>::Provide(*this, *this);
    Provided<MatchStage>::Provide(*this, *this);
    Provided<AdRewardSource>::Provide(*this, *this);
    // An authored rig wins. Each step of the lookup may find nothing; the handle then stays empty,
    // and the match code skips its camera steps.
    if (!cameraController)
        if (engine::GameObject* mainCamera = scene().FindWithTag("MainCamera"))
            if (engine::Transform* rig = mainCamera->transform().parent())
                cameraController = rig->gameObject().GetComponent<CameraController>();
    // The list is built afresh on each call, so it follows fighters added or removed since.
    // Defeated players stay in it, while defeated zombies are left out. The pointers are raw and
    // must not be kept beyond the life of the fighters.
    AIController::SetMatchFighters(this, [this] {
        std::vector<Player*> fighters;
        ForEachLive(_Players, [&](Player& p) { fighters.push_back(&p); });
        // A computer-driven survivor (headless matches) hunts the zombies still standing.
        if (computerDrivesEveryFighter && gameMode == GameMode::SURVIVAL)
            ForEachLive(zombies, [&](Player& z) {
                if (!z.isDefeated()) fighters.push_back(&z);
            });
        return fighters;
    });
    engine::Application::SetTargetFrameRate(targetFPS);
    // The callbacks capture `this`, so both tokens are kept for OnDestroy; a callback left
    // subscribed would run on a destroyed manager.
    savedToken_ = SaveSystem::OnSaved.Add(
        [this](const SavedObject& obj, const std::string& identifier, bool, const std::string&, const SerializerPtr&,
               const EncoderPtr&, const TextEncoding*, SaveGamePath) { HandleOnSaved(obj, identifier); });
    loadedToken_ = SaveSystem::OnLoaded.Add(
        [this](const SavedObject& obj, const std::string& identifier, bool, const std::string&, const SerializerPtr&,
               const EncoderPtr&, const TextEncoding*, SaveGamePath) { HandleOnLoaded(obj, identifier); });
    subscribed_ = true;
}

void GameManager::Start() {
    Log::Info(name() + " Start() ");
    // The menu comes up before the record exists. This works because ShowMainMenu saves only when
    // it leaves a match, and at start the state is still MENU; onLoadedGameData later tells
    // listeners that the record is there.
    if (!testing) ShowMainMenu();
    LoadSavedGameData();
}

void GameManager::Update() {
    if (gameState == GameState::PLAYING && gameMode == GameMode::SURVIVAL) ProcessSurvivalMode();
}

void GameManager::OnDestroy() {
    Provided<ProgressHost>::Withdraw(*this);
    Provided<MatchStage>::Withdraw(*this);
    Provided<AdRewardSource>::Withdraw(*this);
    if (subscribed_) {
        SaveSystem::OnSaved.Remove(savedToken_);
        SaveSystem::OnLoaded.Remove(loadedToken_);
        subscribed_ = false;
    }
    // Fighters still in the scene may outlive the manager, so their defeat events must stop
    // pointing at it.
    ForEachLive(_Players, [this](Player& p) { p.onDefeated.Remove(this, &GameManager::Player_Defeated); });
    ForEachLive(zombies, [this](Player& z) { z.onDefeated.Remove(this, &GameManager::Zombie_Defeated); });
}

// Nothing reached since the last save point is lost when the player leaves the game.
void GameManager::OnApplicationPause(bool paused) {
    if (paused) SaveIfChanged();
}

void GameManager::OnApplicationQuit() { SaveIfChanged(); }

// ---- The match ----

void GameManager::ShowMainMenu() {
    // Read before the state becomes MENU below, which would hide whether a match was being left.
    const bool leavingMatch = gameState == GameState::PLAYING || gameState == GameState::END;
    // Both coroutines stop before the arena is cleared: a wave still running would put new zombies
    // into the menu scene, and a knock-out would open the end screen over the menu.
    StopZombieWaves();
    StopKnockOut();
    HideAllPanel();
    ShowPanel(mainMenuPanel);
    ClearAllGameElements();
    if (CameraController* rig = cameraController.get()) rig->ResetCamerasToDefault();
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayMusic("MainMenuMusic", 1.0f);
    gameState = GameState::MENU;
    if (leavingMatch) SaveIfChanged();
}

void GameManager::StartGame() {
    // The flag is used up by this one start, so the next start asks the host again. When the host
    // takes the match over, the return comes before nextMatchSeed is read or gameState changes.
    const bool here = startMatchHere;
    startMatchHere = false;
    if (!here && matchHost && matchHost(*this)) return;
    Log::Info("SStartGame...");
    onMatchStarting.Invoke();
    // A drawn seed lies between 1 and INT32_MAX - 1; a given one may be any value and serves one
    // match only. InitState has to come before CreateMap, because the random map is picked from
    // the sequence it restarts.
    matchSeed_ = nextMatchSeed ? *nextMatchSeed : static_cast<std::uint32_t>(engine::Random::Range(1, INT32_MAX));
    nextMatchSeed.reset();
    engine::Random::InitState(matchSeed_);
    // Whatever an earlier match left behind does not belong to this one.
    StopZombieWaves();
    DestroyZombies();
    zombieWaveCount = 0;

    CreateMap();
    CreatePlayers();
    if (gameMode == GameMode::SURVIVAL) {
        survivalScore_ = 0;
        zombieSpawnTimer = periodSpawnZombie + 2; // the first survival frame starts a wave
        // Tells listeners that the score is back at 0.
        onGameDataChanged.Invoke();
    }
    winner_.reset();
    endGameRewardPaid_.reset();
    // Needs the fighters to exist, since their hips are the targets. It also turns the camera
    // control back on after a defeat switched it off.
    SetUpCameraTarget();
    ShowPlayingGamePanel();
    HideEndGamePanel();
    const char* music = Utils::RandomBolean() ? "FightingMusic_1" : "FightingMusic_2";
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayMusic(music, kFightingMusicVolume);
    // Set once everything stands, and before onMatchStarted, so that its listeners see a running
    // match.
    gameState = GameState::PLAYING;
    onMatchStarted.Invoke();
}

void GameManager::EndGame() {
    // The first call decides the match. If the second of two fighters falls after the first has
    // already ended it, Player_Defeated calls again, finds END and leaves winner_ as it was.
    if (gameState == GameState::END) return;
    gameState = GameState::END;
    StopZombieWaves();
    if (AudioManager* audio = AudioManager::Instance()) audio->StopMusic();
    // The end reward is paid later, in the knock-out, so this save does not hold it; those coins
    // reach the file with the next save.
    SaveGameData();
    DisableControlAllPlayers();
    DisableAllZombies();
    HidePlayingGamePanel();
    // With the default bounds of 10 and 30 this gives 10 to 29.
    watchAdsEndGameRewardAmount =
        engine::Random::Range(watchAdsEndGameRewardAmount_Min, watchAdsEndGameRewardAmount_Max);
    winner_.reset();
    // Counting exactly one fighter standing means the walk below sets winner_ from that one alone;
    // with none standing it stays empty.
    if (gameMode != GameMode::SURVIVAL && GetTotalAlivePlayer() == 1)
        ForEachLive(_Players, [this](Player& p) {
            if (!p.isDefeated()) winner_ = p.playerId();
        });
    endGameRewardPaid_.reset();
    // Marks one interstitial as owed for this match end. Whichever comes first, the last step of
    // KnockOut or a StopKnockOut, asks for it and clears the mark.
    interstitialDue_ = true;
    StopCoroutine(knockOut_);
    knockOut_ = StartCoroutine(KnockOut());
}

// Blow, slow motion, banner, end screen, interstitial: each waits for the one before, in scaled
// time (the slow motion itself runs at half speed).
engine::Routine GameManager::KnockOut() {
    // The handle is read again at each check because the rig may go away while the coroutine is
    // suspended between frames. A missing rig counts as idle, so the waits below end at once.
    const auto rigBusy = [this](bool withSlowMotion) {
        const CameraController* rig = cameraController.get();
        return rig && (rig->isShakingFrontCam || (withSlowMotion && rig->isSlowMotion));
    };
    // The rig plays one effect at a time and ignores slow motion while the front camera shakes.
    for (float waited = 0; rigBusy(false) && waited < kKnockOutWaitForRig; waited += engine::Time::deltaTime())
        co_await engine::NextFrame{};
    if (CameraController* rig = cameraController.get()) rig->SlowMotion(knockOutSlowMotionSeconds);
    // The wait counts scaled time: at half speed, 0.75 s takes about 1.5 s on the clock. Without a
    // rig to slow things down it takes 0.75 s.
    co_await engine::WaitForSeconds{knockOutSlowMotionSeconds};
    // A slow motion the blow started itself may end after ours would have.
    for (float waited = 0; rigBusy(true) && waited < kKnockOutWaitForRig; waited += engine::Time::deltaTime())
        co_await engine::NextFrame{};

    ShowPanel(matchResultPanel);
    co_await engine::WaitForSeconds{matchResultBannerSeconds};
    HidePanel(matchResultPanel);

    // Coins and end screen come together here; a knock-out stopped before this point leaves
    // endGameRewardPaid_ empty.
    PayEndGameReward();
    // Only the interstitial is outstanding now. If the player leaves the end screen during this
    // wait, StopKnockOut asks for it instead.
    co_await engine::WaitForSeconds{interstitialAfterEndScreenSeconds};
    RequestInterstitialAd();
}

// Also runs when no knock-out is playing, as at the first menu or after one has finished;
// interstitialDue_ is then false and no ad is asked for.
void GameManager::StopKnockOut() {
    StopCoroutine(knockOut_);
    knockOut_ = engine::Coroutine();
    HidePanel(matchResultPanel);
    if (interstitialDue_) RequestInterstitialAd();
}

void GameManager::PayEndGameReward() {
    // The offset is -2 or -1: the reward is never the full base amount.
    const int paid = endGameRewardAmount + engine::Random::Range(-2, 0);
    // With the base of 5, 3 or 4 coins are paid. The amount is stored before the end screen is
    // shown, so the screen can read it, and it is stored even when there is no record to credit.
    endGameRewardPaid_ = paid;
    if (_GameData) _GameData->AddCoin(paid);
    ShowEndGamePanel();
}

// Once per match end; without an ads manager the request is skipped.
void GameManager::RequestInterstitialAd() {
    // Cleared before the ads manager is looked up, so a request skipped for want of one is not
    // made again later.
    interstitialDue_ = false;
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitialAds();
}

std::string GameManager::MatchResultText() const {
    // Survival must be tested first: it never has a winner_ and would otherwise read "MATCH OVER".
    if (gameMode == GameMode::SURVIVAL) return "SCORE " + std::to_string(survivalScore_);
    if (!winner_) return "MATCH OVER";
    if (gameMode == GameMode::ONE_PLAYER) return *winner_ == PlayerId::PLAYER_1 ? "YOU WIN" : "YOU LOSE";
    return *winner_ == PlayerId::PLAYER_1 ? "PLAYER 1 WINS" : "PLAYER 2 WINS";
}

void GameManager::ReplayGame() {
    StopZombieWaves();
    StopKnockOut();
    // StartGame clears leftover zombies but not players, so they go here; otherwise CreatePlayers
    // would append the new fighters behind the old ones.
    DestroyPlayers();
    DestroyZombies();
    StartGame();
}

void GameManager::ProcessSurvivalMode() {
    // With a period of 10 the timer starts a match at 12, so the first frame starts a wave and
    // resets it to 0; the next wave follows once another 10 s have added up. The part of a frame
    // beyond the period is dropped.
    zombieSpawnTimer += engine::Time::deltaTime();
    if (periodSpawnZombie <= zombieSpawnTimer) {
        // Finished waves are removed so that the list does not grow through a long match. It is a
        // list because waves can overlap: one of 3 zombies runs for 6 s, longer than a period set
        // to 5.
        std::erase_if(zombieWaves_, [](const engine::Coroutine& wave) { return !wave.running(); });
        zombieWaves_.push_back(StartCoroutine(CreateZombies()));
        zombieSpawnTimer = 0;
    }
}

void GameManager::StopZombieWaves() {
    for (const engine::Coroutine& wave : zombieWaves_) StopCoroutine(wave);
    zombieWaves_.clear();
}

void GameManager::CreateMap() {
    DestroyCurrentMap();
    std::string prefab;
    // The chosen map counts only outside survival. Survival, no choice, or a choice without a
    // prefab falls through to a random map.
    if (gameMode != GameMode::SURVIVAL && selectedMapDefinition && !selectedMapDefinition->prefab.empty()) {
        prefab = selectedMapDefinition->prefab;
    } else if (MapManager* maps = MapManager::Instance()) {
        // Despite its name this call gives a map definition. It may give none; `prefab` then stays
        // empty and the match has no map.
        if (MapDefinitionPtr random = maps->GetRandomWeaponDefinition()) prefab = random->prefab;
    }
    if (!prefab.empty())
        if (engine::GameObject* go = scene().Instantiate(prefab)) currentMap = go->GetComponent<Map>();
    Map* map = currentMap.get();
    // Without a map an empty sky is passed on, which leaves the current one in place.
    SetSkybox(map ? map->skyboxMaterial : std::nullopt);
}

void GameManager::DestroyCurrentMap() {
    if (Map* map = currentMap.get()) DestroyMatchObject(map->gameObject());
    // Emptied by hand because the destroyed map exists until the frame ends, and CreateMap would
    // otherwise still find it when no new map could be built.
    currentMap = engine::Handle<Map>();
}

void GameManager::CreatePlayers() {
    Log::Info("CreatePlayers...");
    // Stays null when there is no in-match panel or the panel does not offer IMatchSticks; the
    // fighters are then set up without sticks.
    IMatchSticks* sticks = nullptr;
    if (GenericPanel* panel = playingGamePanel.get()) sticks = dynamic_cast<IMatchSticks*>(panel);
    if (sticks) sticks->HideAllJoysticks();
    engine::Joystick* leftStick = sticks ? sticks->leftJoystick() : nullptr;
    engine::Joystick* rightStick = sticks ? sticks->rightJoystick() : nullptr;

    // "left" exactly puts player 1 on the left half; any other value on the right.
    const bool left = joystickPositionUserConfig_ == "left";
    // Seat and stick swap together. With "right", player 1 starts at x = 4 with the right stick
    // and player 2 at x = -4 with the left one.
    const Seat& one = left ? kLeftSeat : kRightSeat;
    const Seat& two = left ? kRightSeat : kLeftSeat;
    CreatePlayer(PlayerId::PLAYER_1, TeamId::TEAM_1, one.position, left ? leftStick : rightStick, one.hipDirection,
                 computerDrivesEveryFighter);
    // Survival creates no second player: the zombies fill TEAM_2 instead.
    if (gameMode == GameMode::ONE_PLAYER || gameMode == GameMode::TWO_PLAYER)
        CreatePlayer(PlayerId::PLAYER_2, TeamId::TEAM_2, two.position, left ? rightStick : leftStick, two.hipDirection,
                     gameMode == GameMode::ONE_PLAYER || computerDrivesEveryFighter);
}

// The Player of a fresh instance of `prefab`, or nullptr (logged; the instance is removed).
Player* GameManager::InstantiateFighter(const std::string& prefab, const Vec3& position) {
    engine::GameObject* go = scene().Instantiate(prefab, position, engine::Identity());
    Player* fighter = go ? go->GetComponent<Player>() : nullptr;
    if (!fighter) {
        Log::Error(name() + " => the template \"" + prefab + "\" gave no Player");
        if (go) scene().Destroy(go);
    }
    return fighter;
}

Player* GameManager::CreatePlayer(PlayerId playerId, TeamId team, const Vec3& position, engine::Joystick* joystick,
                                  const Vec3& hipDirection, bool isAI) {
    Player* player = InstantiateFighter(playerPrefab, position);
    if (!player) return nullptr;
    // Added before the naming below, which uses the list's size: the first fighter is "Player 1".
    // A fighter that could not be created returns earlier and takes no entry.
    _Players.emplace_back(player);
    player->SetUp(playerId, team, joystick, hipDirection, isAI);
    player->gameObject().SetName("Player " + std::to_string(_Players.size()));
    player->onDefeated.Add(this, &GameManager::Player_Defeated);
    if (isAI)
        if (AIController* ai = AIController::Of(*player)) ai->SetUpFakeEnemy(scene().Find("FakeEnemy"));
    // The computer opponent of one player fights at the difficulty the player chose.
    if (isAI && playerId == PlayerId::PLAYER_2 && gameMode == GameMode::ONE_PLAYER && _GameData)
        if (AIController* ai = AIController::Of(*player)) ai->SetDifficulty(_GameData->aiDifficulty);
    return player;
}

engine::Routine GameManager::CreateZombies() {
    Log::Info("CreateZombies........... ");
    ++zombieWaveCount;
    // Drawn once, so the wave's size is fixed at its start; the default bounds of 1 and 4 give 1
    // to 3 zombies.
    const int count = engine::Random::Range(minSpawnZombieCount, maxSpawnZombieCount);
    for (int i = 0; i < count; ++i) {
        // Left gives -25 to -21 and right 20 to 24, both outside the players' seats. Both are
        // drawn though one is used; leaving a draw out would shift the random sequence and so
        // change what a given seed plays.
        const int leftX = engine::Random::Range(-25, -20);
        const int rightX = engine::Random::Range(20, 25);
        const int x = Utils::RandomBolean() ? leftX : rightX;
        CreateZombie(Vec3(static_cast<float>(x), kZombieSpawnHeight, 0), kZombieHipDirection);
        // The wait also follows the last zombie: a wave of 3 spawns at 0, 2 and 4 s and ends at 6
        // s. StopZombieWaves can cut a wave off during this wait.
        co_await engine::WaitForSeconds{kZombieSpawnInterval};
    }
}

Player* GameManager::CreateZombie(Vec3 position, Vec3 hipDirection) {
    Player* zombie = InstantiateFighter(zombiePrefab, position);
    if (!zombie) return nullptr;
    zombies.emplace_back(zombie);
    // A zombie has no stick and is driven by its AI. It shares TEAM_2 with the second player of
    // the other modes, which puts it against player 1.
    zombie->SetUp(PlayerId::OTHER, TeamId::TEAM_2, nullptr, hipDirection, true);
    // Entries of removed zombies stay in the list until the match is cleared, so a number is not
    // given twice within a match.
    zombie->gameObject().SetName("Zombie " + std::to_string(zombies.size()));
    zombie->onDefeated.Add(this, &GameManager::Zombie_Defeated);
    Log::Info("Create Zombie at pos:" + FormatPosition(position));
    return zombie;
}

// The scene removes a destroyed object when the frame ends, after it was drawn, and draws the
// parts of a fighter or map whose root alone is marked: switched off first, the old match is
// gone from the frame that builds the next one.
void GameManager::DestroyMatchObject(engine::GameObject& go) {
    go.SetActive(false);
    scene().Destroy(&go);
}

void GameManager::DestroyPlayers() {
    ForEachLive(_Players, [this](Player& p) { DestroyMatchObject(p.gameObject()); });
    // Emptied now rather than left to expire: the marked fighters exist until the frame ends and
    // would still be counted as alive or taken as camera targets by a match built in the same
    // frame.
    _Players.clear();
}

void GameManager::DestroyZombies() {
    ForEachLive(zombies, [this](Player& z) { DestroyMatchObject(z.gameObject()); });
    zombies.clear();
}

void GameManager::ClearAllGameElements() {
    DestroyPlayers();
    DestroyZombies();
    DestroyCurrentMap();
}

void GameManager::Player_Defeated(IDamageable& damageable) {
    Player* defeated = dynamic_cast<Player*>(&damageable);
    if (!defeated) {
        Log::Error(name() + " => Player_Defeated() needs a Player");
        return;
    }
    if (CameraController* rig = cameraController.get()) {
        rig->RemoveTarget(HipOf(*defeated));
        // The camera stops following from the first fall on; SetUpCameraTarget turns it on again
        // for the next match.
        rig->enableControl = false;
    }
    // One limit serves the three modes: a duel ends with 1 fighter standing, survival when its
    // only player falls and leaves 0. The fallen fighter must already read as defeated here, or it
    // would be counted among the living.
    if (GetTotalAlivePlayer() <= 1) EndGame();
}

void GameManager::Zombie_Defeated(IDamageable& damageable) {
    Log::Info(name() + " => Zombie_Defeated() ");
    // Once it has been seen to fall, a defeated zombie leaves the arena: the scene's size follows
    // the living however long a survival match lasts. Its entry in `zombies` then reads none.
    if (auto* zombie = dynamic_cast<Player*>(&damageable)) {
        // A handle is captured, not the pointer: a replay or a return to the menu may destroy the
        // zombie before the delay is over, and the call then finds none and does nothing.
        const engine::Handle<Player> fallen(zombie);
        Utils::DelayedCall(this, defeatedZombieStaySeconds, [this, fallen] {
            if (Player* z = fallen.get()) scene().Destroy(&z->gameObject());
        });
    }
    // A zombie that falls after the match ended, or outside survival, scores nothing.
    if (gameState != GameState::PLAYING || gameMode != GameMode::SURVIVAL) return;
    ++survivalScore_;
    // The best score follows the running one at once: with a best of 7, the eighth kill makes it
    // 8. It changes in memory only and is written at the next save.
    if (_GameData && _GameData->bestSurvivalScore < survivalScore_) _GameData->bestSurvivalScore = survivalScore_;
    onGameDataChanged.Invoke();
}

int GameManager::GetTotalAlivePlayer() const {
    int alive = 0;
    ForEachLive(_Players, [&](Player& p) { alive += p.isDefeated() ? 0 : 1; });
    return alive;
}

// Gives null when the fighter has no movement controller or no hip; SetUpCameraTarget leaves such
// a fighter out of the targets.
engine::Transform* GameManager::HipOf(const Player& player) const {
    MovementController* movement = player.movementController.get();
    BodyPart* hip = movement ? movement->hip() : nullptr;
    return hip ? &hip->transform() : nullptr;
}

void GameManager::SetUpCameraTarget() {
    CameraController* rig = cameraController.get();
    if (!rig) return;
    std::vector<engine::Transform*> hips;
    ForEachLive(_Players, [&](Player& p) {
        if (engine::Transform* hip = HipOf(p)) hips.push_back(hip);
    });
    rig->SetTargets(hips);
    rig->enableControl = true;
}

void GameManager::DisableControlAllPlayers() { ForEachLive(_Players, Freeze); }

void GameManager::DisableAllZombies() {
    ForEachLive(zombies, Freeze);
}

void GameManager::SetSkybox(const std::optional<engine::SkyMaterial>& skyboxMat) {
    Log::Info("SetSkybox()");
    if (!skyboxMat) return; // a map without a sky of its own keeps the current one
    engine::RenderSettings::SetSky(*skyboxMat);
    engine::RenderSettings::UpdateEnvironment();
}

void GameManager::RandomSkybox() {
    Log::Info("RandomSkybox()");
    // An empty pool has no valid index; even 0 would read past its end.
    if (skyboxMaterials.empty()) {
        Log::Error(name() + " => no sky materials to pick a random one from");
        return;
    }
    engine::RenderSettings::SetSky(
        skyboxMaterials[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(skyboxMaterials.size())))]);
    engine::RenderSettings::UpdateEnvironment();
}

void GameManager::ChangeJoystickPositon(const std::string& position) {
    // With "left" in force, "center" changes nothing and "left" is stored again. Seats are
    // assigned in CreatePlayers, so a running match keeps its layout until the next start.
    if (position == "left" || position == "right") joystickPositionUserConfig_ = position;
    engine::PlayerPrefs::SetString(JOYSTICK_POSITION_KEY, joystickPositionUserConfig_);
}

// ---- Panels ----

ICurrencyPopups* GameManager::currencyPopups() {
    // Null when the panel is absent or does not offer pop-ups, so callers have to check.
    GenericPanel* panel = coinRewardPanel.get();
    return panel ? dynamic_cast<ICurrencyPopups*>(panel) : nullptr;
}

void GameManager::ShowPanel(const engine::Handle<GenericPanel>& panel) {
    if (GenericPanel* p = panel.get()) p->Show();
}

void GameManager::HidePanel(const engine::Handle<GenericPanel>& panel) {
    if (GenericPanel* p = panel.get()) p->Hide();
}

void GameManager::HideAllPanel() {
    // The list holds pointers to the handles, which saves copying them. The setting, pause, shop
    // and coin-reward panels are not in it and keep their state.
    for (const auto* panel :
         {&mainMenuPanel, &playerCustomizationPanel, &playingGamePanel, &endGamePanel, &matchResultPanel})
        HidePanel(*panel);
}

void GameManager::ShowSettingPanel() {
    Log::Info("ShowSettingPanel");
    ShowPanel(settingPanel);
}
void GameManager::HideSettingPanel() { HidePanel(settingPanel); }
void GameManager::ShowPausePanel() { ShowPanel(pausePanel); }
void GameManager::ShowShopPanel() { ShowPanel(shopPanel); }
void GameManager::ShowPlayingGamePanel() { ShowPanel(playingGamePanel); }
void GameManager::HidePlayingGamePanel() { HidePanel(playingGamePanel); }
void GameManager::ShowEndGamePanel() { ShowPanel(endGamePanel); }
void GameManager::HideEndGamePanel() { HidePanel(endGamePanel); }

// ---- The progress record ----

void GameManager::LoadSavedGameData() {
    _GameData = std::make_unique<GameData>();  // never missing while loading
    // Stays Missing when no save exists, which leads to a default record without setting anything
    // aside.
    LoadStatus status = LoadStatus::Missing;
    StoredGameData loaded;
    // Keeps HandleOnLoaded from logging success during this load, whose outcome is not known yet.
    // It is cleared after the catch, so a load that throws clears it too.
    loadingRecord_ = true;
    try {
        if (SaveSystem::Exists(GAME_DATA_KEY))
            loaded = SaveSystem::Load(GAME_DATA_KEY, StoredGameData{}, SaveSystem::Encode(),
                                      SaveSystem::EncodePassword(), SaveSystem::Serializer(), SaveSystem::Encoder(),
                                      SaveSystem::DefaultEncoding(), SaveSystem::SavePath(), &status);
    } catch (const std::exception& e) {
        Log::Error(std::string("GameManager => the save could not be read: ") + e.what());
        status = LoadStatus::Unreadable;
    }
    loadingRecord_ = false;

    if (status == LoadStatus::Found) {
        Log::Info("GameManager =>  Load data from file is successful... ");
        *_GameData = loaded.ToRecord();
        // Copied before the two repairs below: if they change the record, it differs from the file
        // and the next SaveIfChanged writes it.
        lastSavedRecord_ = *_GameData;
        _GameData->MakeSound();
        _GameData->AddMissingDefaults(defaultUnlockedWeaponIds, defaultUnlockedHairIds, defaultUnlockedSkinIds);
        // Set before the event, so that a listener asking isLoadedGameData() gets true.
        isLoadedGameData_ = true;
        onLoadedGameData.Invoke();
    } else {
        if (status == LoadStatus::Unreadable) KeepUnreadableSaveAside();
        CreateDefaultGameData();
    }
    joystickPositionUserConfig_ = engine::PlayerPrefs::GetString(JOYSTICK_POSITION_KEY, "left");
}

// The damaged save goes to the first free backup name before a fresh record can overwrite it.
void GameManager::KeepUnreadableSaveAside() {
    try {
        const SaveGamePath where = SaveSystem::SavePath();
        const std::string path = SaveSystem::ResolvePath(GAME_DATA_KEY, where);
        std::string backup;
        // The empty name forces a first pass. If backups 1 and 2 exist, the loop tries 1, 2 and 3
        // and stops at 3, the first that is free.
        for (int n = 1; backup.empty() || SaveSystem::Exists(backup, where); ++n)
            backup = SaveSystem::ResolvePath(UnreadableBackupName(n), where);
        if (SaveSystem::IOSupported()) {
            std::filesystem::rename(path, backup);
        } else {
            // Without file access the save lives in the settings store, which has no rename: the
            // text is copied first and the old key deleted after, so a copy that throws leaves the
            // original.
            engine::PlayerPrefs::SetString(backup, engine::PlayerPrefs::GetString(path));
            engine::PlayerPrefs::DeleteKey(path);
        }
        Log::Warning("GameManager => the save could not be read; it was kept as " + backup);
    } catch (const std::exception& e) {
        // The failure is only logged; loading goes on and creates a default record.
        Log::Error(std::string("GameManager => the unreadable save could not be kept aside: ") + e.what());
    }
}

void GameManager::CreateDefaultGameData() {
    // lastSavedRecord_ is not set here. On a first run it is empty, so the next SaveIfChanged
    // writes this record even if nothing changed since.
    _GameData = std::make_unique<GameData>();
    GameData& r = *_GameData;
#if defined(_WIN32)
    r.coinAmount = 99999; // the desktop player of the Windows build
#else
    r.coinAmount = 100;
#endif
    r.gemAmount = 2;
    r.level = 1;
    r.playerName_1 = "Player 1";
    r.playerName_2 = "Player 2";
    r.unlockedWeaponIds = defaultUnlockedWeaponIds;
    r.unlockedHairIds = defaultUnlockedHairIds;
    r.unlockedSkinIds = defaultUnlockedSkinIds;
    r.selectedHairId_1 = kNewRecordHairId;
    r.selectedHairId_2 = kNewRecordHairId;
    r.selectedSkinId_1 = kNewRecordSkinId_1;
    r.selectedSkinId_2 = kNewRecordSkinId_2;
    r.bestSurvivalScore = 0;
    isLoadedGameData_ = true;
    onLoadedGameData.Invoke();
    onGameDataChanged.Invoke();
}

bool GameManager::SaveGameData() {
    if (!_GameData) return false;
    bool saved = false;
    try {
        saved = SaveSystem::Save(GAME_DATA_KEY, StoredGameData::From(*_GameData));
        if (!saved) Log::Error("GameManager => the progress could not be written");
    } catch (const std::exception& e) {
        Log::Error(std::string("GameManager => the progress could not be saved: ") + e.what());
    }
    // Updated only after a successful write, so a failed one leaves the record counted as changed
    // and the next SaveIfChanged tries again.
    if (saved) lastSavedRecord_ = *_GameData;
    engine::PlayerPrefs::SetInt(GAME_VERSION_KEY, gameVersionCode);
    return saved;
}

void GameManager::SaveIfChanged() {
    if (_GameData && (!lastSavedRecord_ || *lastSavedRecord_ != *_GameData)) SaveGameData();
    // Flushed even when the record is unchanged, because settings such as the joystick layout
    // change without it.
    engine::PlayerPrefs::Save();
}

void GameManager::HandleOnLoaded(const SavedObject&, const std::string&) {
    // The record's own load logs its outcome itself, once it knows it.
    if (!loadingRecord_) Log::Info("GameManager =>  Load data from file is successful... ");
}

void GameManager::HandleOnSaved(const SavedObject&, const std::string&) { Log::Info("Saved Game Data to file..."); }

} // namespace game
