#pragma once
// The central component of the game, a scene singleton: the game state and mode, the match
// lifecycle (map, fighters, zombie waves, the end and its reward), the survival score, the routing
// of the main panels and the menu and fight music. It owns the progress record and keeps the
// joystick layout and the version code in the settings store.
//
// Start order matters: the weapon and skin catalogs read the record in their own start step, so
// the game manager must be created before them (its start step loads the record).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"
#include "game/ads/ad_reward_source.h"
#include "game/base/item_definitions.h"
#include "game/base/singleton.h"
#include "game/combat/combatable_character.h"
#include "game/presentation/match_stage.h"
#include "game/progress/game_data.h"
#include "game/progress/progress_host.h"

namespace engine {
class GameObject;
class Joystick;
class Transform;
}

namespace game {

class CameraController;
class GenericPanel;
class IDamageable;
class Map;
class Player;
class SavedObject;

enum class GameMode : std::int32_t { ONE_PLAYER = 0, TWO_PLAYER = 1, SURVIVAL = 2 };

// The manager offers the layers below what only it knows, through interfaces they own: the live
// record to the progress record and catalogs (ProgressHost), the menu state and the camera rig to
// the effects (MatchStage), the reward amounts to the ads manager (AdRewardSource).
class GameManager : public SingletonMonobehaviour<GameManager>,
                    public ProgressHost,
                    public MatchStage,
                    public AdRewardSource {
public:
    // PAUSING is never entered: a pause is the time scale, and the state stays PLAYING.
    enum class GameState : std::int32_t { MENU = 0, PLAYING = 1, PAUSING = 2, END = 3 };

    static constexpr const char* JOYSTICK_POSITION_KEY = "JoystickPosition";
    static constexpr const char* GAME_VERSION_KEY = "GAME_VERSION_KEY";
    static constexpr const char* GAME_DATA_KEY = "SAVE_DATA_KEY";

    engine::Event<> onLoadedGameData;      // the progress record is ready
    engine::Event<> onGameDataChanged;     // the record or the survival score changed
    engine::Event<> onRewardAmountChanged; // for the end-of-match screen; not raised here
    engine::Event<> onMatchStarting;       // first thing in StartGame: what only the menu shows goes
    engine::Event<> onMatchStarted;        // last thing in StartGame: the map and the fighters stand

    // The seed of the next match (headless matches, replays, --seed); none: one drawn from the
    // game's random sequence. StartGame restarts the random sequence from the match's seed, so a
    // match depends on its seed, never on what the menus drew before it.
    std::optional<std::uint32_t> nextMatchSeed;
    std::uint32_t matchSeed() const { return matchSeed_; }

    // Where a match asked for from the screens (FIGHT!, REPLAY) is played, when the program
    // sets it: in a fresh game scene of the program's making. Bullet keeps the history of every
    // body a world ever held, so only a match in a world that held nothing before plays as its
    // replay does. It is asked first thing in StartGame and returns true when it takes the
    // match over (StartGame then does nothing); the fresh scene's own start sets
    // startMatchHere, which keeps that one start here.
    static inline std::function<bool(GameManager&)> matchHost;
    bool startMatchHere = false;

    bool testing = false; // authored: true skips the main menu at start
    GameState gameState = GameState::MENU;
    GameMode gameMode = GameMode::ONE_PLAYER;
    int targetFPS = 60;   // the engine's target frame rate, set on creation
    int gameVersionCode = 1;
    std::string gameVersionString = "1.0";

    int watchAdsEndGameRewardAmount_Min = 10; // inclusive
    int watchAdsEndGameRewardAmount_Max = 30; // exclusive
    int watchAdsEndGameRewardAmount = 20;     // drawn at every match end
    int watchAdsInShopRewardAmount = 20;
    int endGameRewardAmount = 5;              // coins at a match end: this minus 1 or 2
    // The knock-out: the final blow plays this long in slow motion on the side camera (s of
    // scaled time), then the banner naming the winner stays this long before the end screen,
    // and the interstitial waits this long after the end screen showed.
    float knockOutSlowMotionSeconds = 0.75f;
    float matchResultBannerSeconds = 2.5f;
    float interstitialAfterEndScreenSeconds = 1.0f;
    int xpRewardPerMatch = 1;                 // not read

    std::string playerPrefab; // authored: fighter template (root carries a Player)
    std::string zombiePrefab; // authored: zombie template
    std::vector<int> defaultUnlockedWeaponIds, defaultUnlockedHairIds, defaultUnlockedSkinIds; // authored
    // The looks a new record chooses for the two players.
    static constexpr int kNewRecordHairId = 0, kNewRecordSkinId_1 = 1, kNewRecordSkinId_2 = 2;

    engine::Handle<Map> currentMap;

    int minSpawnZombieCount = 1;     // fewest zombies in a wave (inclusive)
    int maxSpawnZombieCount = 4;     // exclusive
    float periodSpawnZombie = 10;    // s between the starts of two waves
    float defeatedZombieStaySeconds = 3; // s a defeated zombie lies in the arena before it is removed
    float zombieSpawnTimer = 0;      // s since the last wave started
    // Waves started in the current survival match.
    int zombieWaveCount = 0;

    std::vector<engine::SkyMaterial> skyboxMaterials; // authored pool for RandomSkybox
    engine::SkyMaterial defaultSkyboxMaterial;        // authored; the customization screen applies it

    // The routed panels (authored); each may be none, and the routing skips a missing one. The
    // in-match screen offers its sticks through IMatchSticks, the coin-reward panel its pop-ups
    // through ICurrencyPopups (game/gameflow/match_panels.h).
    engine::Handle<GenericPanel> mainMenuPanel, settingPanel, playerCustomizationPanel, playingGamePanel, pausePanel,
        shopPanel, endGamePanel, coinRewardPanel;
    // The banner naming the winner between the knock-out and the end screen (authored; may be none).
    engine::Handle<GenericPanel> matchResultPanel;

    // The camera rig; looked up on creation when not authored (the parent of the object tagged
    // "MainCamera"). Weapons and scene utilities reach the rig through it.
    engine::Handle<CameraController> cameraController;

    // The computer drives every fighter, player 1 too (headless matches).
    bool computerDrivesEveryFighter = false;

    // Fighters of the current match in creation order (player 1 first); zombies are not in it.
    // The AI controllers look for enemies here.
    std::vector<engine::Handle<Player>> _Players;
    // Zombies of the current survival match in creation order, defeated ones included until they
    // leave the arena (defeatedZombieStaySeconds after their defeat; their handles then read none).
    std::vector<engine::Handle<Player>> zombies;
    MapDefinitionPtr selectedMapDefinition; // picked on the customization screen

    const std::vector<engine::Handle<Player>>& players() const { return _Players; }
    GameData* gameData() override { return _GameData.get(); }
    const GameData* gameData() const { return _GameData.get(); }
    bool isLoadedGameData() const override { return isLoadedGameData_; }
    void RaiseGameDataChanged() override { onGameDataChanged.Invoke(); }
    ICurrencyPopups* currencyPopups() override;
    bool inMainMenu() const override { return gameState == GameState::MENU; }
    CameraController* matchCamera() const override { return cameraController.get(); }
    int AdRewardAmount(bool inShop) const override {
        return inShop ? watchAdsInShopRewardAmount : watchAdsEndGameRewardAmount;
    }
    int survivalScore() const { return survivalScore_; }
    const std::string& joystickPositionUserConfig() const { return joystickPositionUserConfig_; }
    // The fighter left standing when the match ended (none in survival, or when the end came
    // without a single one standing).
    std::optional<PlayerId> winner() const { return winner_; }
    // The coins the last match end paid; none while a match runs or its knock-out still plays.
    std::optional<int> endGameRewardPaid() const { return endGameRewardPaid_; }
    // The banner's words: "YOU WIN" / "YOU LOSE" against the computer, "PLAYER 1 WINS" /
    // "PLAYER 2 WINS" between two players, "SCORE N" in survival, "MATCH OVER" without a winner.
    std::string MatchResultText() const;

    // ---- The match ----
    void StartGame();
    // Ends the running match once: saves, freezes everyone, then plays the knock-out: the final
    // blow in slow motion, the banner naming the winner, the end screen with the reward paid, and
    // the interstitial after it.
    void EndGame();
    void ReplayGame();
    void ShowMainMenu();
    void StoreSelectedMapFromUI(MapDefinitionPtr mapDefinition) { selectedMapDefinition = std::move(mapDefinition); }
    void ProcessSurvivalMode();
    void CreateMap();
    void DestroyCurrentMap();
    void CreatePlayers();
    Player* CreatePlayer(PlayerId playerId, TeamId team, const engine::Vec3& position, engine::Joystick* joystick,
                         const engine::Vec3& hipDirection, bool isAI);
    engine::Routine CreateZombies();
    Player* CreateZombie(engine::Vec3 position, engine::Vec3 hipDirection);
    void DestroyPlayers();
    void DestroyZombies();
    void ClearAllGameElements();
    void Player_Defeated(IDamageable& damageable);
    void Zombie_Defeated(IDamageable& diedIDamageable);
    int GetTotalAlivePlayer() const;
    void SetUpCameraTarget();
    void DisableControlAllPlayers();
    void DisableAllZombies();
    // Applies a sky and refreshes the ambient light; none keeps the current sky.
    void SetSkybox(const std::optional<engine::SkyMaterial>& skyboxMat);
    void RandomSkybox();
    // "left" or "right"; anything else keeps the current layout. Stored either way.
    void ChangeJoystickPositon(const std::string& position);

    // ---- Panels ----
    void HideAllPanel();
    void ShowSettingPanel();
    void HideSettingPanel();
    void ShowPausePanel();
    void ShowShopPanel();
    void ShowPlayingGamePanel();
    void HidePlayingGamePanel();
    void ShowEndGamePanel();
    void HideEndGamePanel();

    // ---- The progress record ----
    void LoadSavedGameData();
    void CreateDefaultGameData();
    // Saves the record and the version code. A failed save is logged and returns false; the
    // caller goes on.
    bool SaveGameData() override;
    // Saves the record when it changed since the last save, and flushes the settings store.
    void SaveIfChanged();
    // The name an unreadable save is kept under: the first free "SAVE_DATA_KEY.unreadable-N".
    static std::string UnreadableBackupName(int n) {
        return std::string(GAME_DATA_KEY) + ".unreadable-" + std::to_string(n);
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void HandleOnLoaded(const SavedObject& loadedObj, const std::string& identifier);
    void HandleOnSaved(const SavedObject& obj, const std::string& identifier);
    Player* InstantiateFighter(const std::string& prefab, const engine::Vec3& position);
    void KeepUnreadableSaveAside();
    void StopZombieWaves();
    engine::Routine KnockOut();
    // Ends a knock-out still playing when the match is left: the banner goes, and an interstitial
    // still due is asked for now (one per match end).
    void StopKnockOut();
    void RequestInterstitialAd();
    void PayEndGameReward();
    // Destroys a match object; it leaves the screen at once, not when the frame ends.
    void DestroyMatchObject(engine::GameObject& go);
    engine::Transform* HipOf(const Player& player) const;
    void ShowPanel(const engine::Handle<GenericPanel>& panel);
    void HidePanel(const engine::Handle<GenericPanel>& panel);

    std::unique_ptr<GameData> _GameData;
    std::optional<GameData> lastSavedRecord_;  // what the file holds, to tell whether a save is due
    bool isLoadedGameData_ = false;
    bool loadingRecord_ = false;
    int survivalScore_ = 0;
    std::string joystickPositionUserConfig_ = "left";
    std::vector<engine::Coroutine> zombieWaves_;
    engine::Coroutine knockOut_;
    bool interstitialDue_ = false;
    std::optional<PlayerId> winner_;
    std::optional<int> endGameRewardPaid_;
    std::uint32_t matchSeed_ = 0;
    engine::EventToken savedToken_{}, loadedToken_{};
    bool subscribed_ = false;
};

} // namespace game
