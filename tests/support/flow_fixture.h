/*
 * Takes a game-flow test through its whole life. SetUp points the user data folder at a fresh
 * directory, resets saved, render and random state and registers the templates; Build then makes a
 * scene with the managers and panels, which name their fighters and maps by those template
 * strings. Start ticks the scene once with no time passing, and Seconds moves it on in fixed
 * frames. Tests read the outcome from the panels' counters and lists or from the save file, and
 * TearDown undoes the set-up, scene first.
 */
#pragma once
// A small match set-up for the game-flow tests: a game manager whose fighter and zombie templates
// are bare fighters (no skeleton), a map catalog with two test maps, counting panels, and a data
// folder of the test's own, so saves and settings never touch a real profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/render/material.h"
#include "engine/ui/joystick.h"
#include "game/ai/ai_controller.h"
#include "game/combat/stats.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/gameflow/map.h"
#include "game/gameflow/match_panels.h"
#include "game/gameflow/panel.h"
#include "game/progress/catalogs.h"
#include "game/savestorage/save_system.h"
#include "tests/support/temp_dir.h"

namespace flowtest {

// Counts how often it was shown.
class CountingPanel : public game::GenericPanel {
public:
    int shown = 0;
    void Show(std::function<void()> onCompleted = nullptr) override {
        // Counted before the base class runs, so whatever that call sets off already sees this
        // showing in the count.
        ++shown;
        GenericPanel::Show(std::move(onCompleted));
    }
};

// Records the coin-reward pop-ups it was asked to show.
class PopupPanel : public game::GenericPanel, public game::ICurrencyPopups {
public:
    // One entry per call, in call order, with its kind and amount: ShowCoinPopup(50) adds "coin
    // 50".
    std::vector<std::string> shown;
    void ShowCoinPopup(int amount) override { shown.push_back("coin " + std::to_string(amount)); }
    void ShowGemPopup(int amount) override { shown.push_back("gem " + std::to_string(amount)); }
    void ShowSpentCoinPopup(int amount) override { shown.push_back("spent " + std::to_string(amount)); }
};

// The in-match screen's two sticks.
class SticksPanel : public CountingPanel, public game::IMatchSticks {
public:
    engine::Handle<engine::Joystick> left, right;
    engine::Joystick* leftJoystick() const override { return left.get(); }
    engine::Joystick* rightJoystick() const override { return right.get(); }
    // Both sticks are used without a null check, so left and right must be set first, as Build
    // does.
    void HideAllJoysticks() override {
        left->Hide();
        right->Hide();
    }
};

// Only the red of the top colour varies, so a test can tell which map's sky is in use: 0.9 for
// MapA, 0.5 for MapB.
inline engine::SkyMaterial TestSky(float r) {
    engine::SkyMaterial sky;
    sky.top = engine::Color(r, 0.1f, 0.1f);
    return sky;
}

inline void RegisterTestTemplates() {
    // The stats are in place before the AI controller and the player are added. Each call makes
    // its own database, so fighters share no stat definitions.
    auto fighter = [](engine::Scene& s) {
        engine::GameObject* go = s.CreateGameObject("Fighter");
        auto* stats = go->AddComponent<game::StatController>();
        auto db = std::make_shared<game::StatDatabase>();
        db->stats.push_back(std::make_shared<game::StatDefinition>("Health", 100));
        stats->SetStatDatabase(db);
        go->AddComponent<game::AIController>();
        go->AddComponent<game::Player>();
        return go;
    };
    engine::Templates::Register("flow/Fighter", fighter);
    engine::Templates::Register("flow/Zombie", fighter);
    engine::Templates::Register("flow/MapA", [](engine::Scene& s) {
        engine::GameObject* go = s.CreateGameObject("MapA");
        go->AddComponent<game::Map>()->skyboxMaterial = TestSky(0.9f);
        return go;
    });
    engine::Templates::Register("flow/MapB", [](engine::Scene& s) {
        engine::GameObject* go = s.CreateGameObject("MapB");
        go->AddComponent<game::Map>()->skyboxMaterial = TestSky(0.5f);
        return go;
    });
    // Leaves skyboxMaterial at its default. No definition made in Build names this template, so a
    // test that wants it adds its own.
    engine::Templates::Register("flow/SkylessMap", [](engine::Scene& s) {
        engine::GameObject* go = s.CreateGameObject("SkylessMap");
        go->AddComponent<game::Map>();
        return go;
    });
}

inline game::MapDefinitionPtr MapDef(const std::string& id, const std::string& prefab) {
    auto d = std::make_shared<game::MapDefinition>();
    d->ID = id;
    d->prefab = prefab;
    return d;
}

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = brawlora_testing::MakeTempDir("brawlora-flow");
        engine::Paths::SetUserDataDir(dataDir);
        game::SaveSystem::ResetSettings();
        engine::RenderSettings::Reset();
        // A fixed seed makes each test start from the same random state, whichever tests ran
        // before it.
        engine::Random::InitState(3);
        RegisterTestTemplates();
    }
    void TearDown() override {
        // The scene goes while the data folder is still the test's own, so anything written during
        // its destruction stays out of other folders.
        scene.reset();
        game::SaveSystem::ResetSettings();
        engine::Paths::SetUserDataDir("");
        brawlora_testing::RemoveUserData(dataDir);
    }

    // Builds the managers (the game manager first, as the game scene does). Call before Start().
    void Build() {
        scene = std::make_unique<engine::Scene>();
        gm = scene->CreateGameObject("GameManager")->AddComponent<game::GameManager>();
        gm->testing = true;
        gm->playerPrefab = "flow/Fighter";
        gm->zombiePrefab = "flow/Zombie";
        gm->defaultUnlockedWeaponIds = {-9999, 1};
        gm->defaultUnlockedHairIds = {-9999, 0};
        gm->defaultUnlockedSkinIds = {1, 2};
        maps = scene->CreateGameObject("MapManager")->AddComponent<game::MapManager>();
        // "locked" shares MapB's template but is missing from the unlocked ids below, which gives
        // tests a map that exists and is not open by default.
        maps->_MapDefinitions = {MapDef("a", "flow/MapA"), MapDef("b", "flow/MapB"), MapDef("locked", "flow/MapB")};
        maps->defaultUnlockedMapIds = {"a", "b"};
        gm->coinRewardPanel =
            engine::Handle<game::GenericPanel>(scene->CreateGameObject("CoinRewardPanel")->AddComponent<PopupPanel>());
        auto* sticks = scene->CreateGameObject("PlayingGamePanel")->AddComponent<SticksPanel>();
        sticks->left = scene->CreateGameObject("LeftJoystick")->AddComponent<engine::Joystick>();
        sticks->right = scene->CreateGameObject("RightJoystick")->AddComponent<engine::Joystick>();
        gm->playingGamePanel = engine::Handle<game::GenericPanel>(sticks);
        // Loops over the addresses of the manager's two fields, so the assignment fills the fields
        // themselves and not copies.
        for (auto* field : {&gm->mainMenuPanel, &gm->endGamePanel}) {
            auto* panel = scene->CreateGameObject("Panel")->AddComponent<CountingPanel>();
            *field = engine::Handle<game::GenericPanel>(panel);
        }
    }
    // Runs the start steps (the record is loaded or made).
    void Start() { scene->Tick(0.0f); }
    // Call Build and Start separately when a test has to change the managers or place a save
    // before the first tick.
    void BuildAndStart() {
        Build();
        Start();
    }
    void Seconds(float s, float frame = 1.0f / 60.0f) {
        // The small slack keeps float rounding from adding a frame: one second at 1/60 gives 60
        // ticks even if the sum ends just under 1. A part frame counts as a whole one, so 0.02 s
        // gives two ticks, and zero gives none.
        for (float t = 0; t < s - 1e-4f; t += frame) scene->Tick(frame);
    }
    // From the final blow to the end screen: the slow motion and the banner naming the winner.
    float KnockOutSeconds() const { return gm->knockOutSlowMotionSeconds + gm->matchResultBannerSeconds; }
    // The cast is unchecked. It holds for the playing, main menu and end game panels, but not for
    // coinRewardPanel, which is a PopupPanel.
    CountingPanel& Panel(const engine::Handle<game::GenericPanel>& field) {
        return *static_cast<CountingPanel*>(field.get());
    }
    std::string SavePath() const {
        return game::SaveSystem::ResolvePath(game::GameManager::GAME_DATA_KEY, game::SaveGamePath::PersistentDataPath);
    }
    bool SaveExists() const { return std::filesystem::exists(SavePath()); }
    // The record as the save file holds it.
    game::GameData Saved() const {
        return game::SaveSystem::Load(game::GameManager::GAME_DATA_KEY, game::StoredGameData{}).ToRecord();
    }

    std::string dataDir;
    std::unique_ptr<engine::Scene> scene;
    // Borrowed from the scene and null until Build; not to be used once TearDown has reset the
    // scene.
    game::GameManager* gm = nullptr;
    game::MapManager* maps = nullptr;
};

}  // namespace flowtest
