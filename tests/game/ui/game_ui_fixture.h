#pragma once
// The game scene as the program builds it (managers, catalogs, every screen), run headless with
// a data folder of the test's own, so saves and settings never touch a real profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "game/gameflow/game_manager.h"
#include "game/progress/catalogs.h"
#include "game/savestorage/save_system.h"
#include "tests/support/temp_dir.h"

namespace uitest {

class GameUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = brawlora_testing::MakeTempDir("brawlora-ui");
        engine::Paths::SetUserDataDir(dataDir);
        game::SaveSystem::ResetSettings();
        engine::RenderSettings::Reset();
        engine::Random::InitState(5);
        engine::Input::Reset();
        engine::Screen::SetSize(1920, 1080);
        engine::Time::SetTimeScale(1);
        content::RegisterAllContent();
    }
    void TearDown() override {
        scene.reset();
        engine::Time::SetTimeScale(1);
        engine::Input::Reset();
        game::SaveSystem::ResetSettings();
        engine::Paths::SetUserDataDir("");
        brawlora_testing::RemoveUserData(dataDir);
    }

    // Builds the game scene and runs its first frame (the main menu shows). `consent`: the
    // consent screen was accepted before.
    void Build(bool consent = true) {
        scene.reset();
        if (consent) engine::PlayerPrefs::SetInt("TOS_Privacy_Brawlora_Gravewake", 1);
        scene = std::make_unique<engine::Scene>();
        scene->AddOwnedSystem<engine::NullRenderer>();
        scene->Instantiate(content::kGameScene);
        gm = game::GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        Frame();
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine::Input::BeginFrame();
            scene->Tick(1.0f / 60.0f);
        }
    }
    void Seconds(float s) { Frame(static_cast<int>(s * 60.0f + 0.5f)); }
    // Clicks as a tap would, then lets a frame pass.
    void Click(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        b->Click();
        Frame();
    }
    template <class P>
    P* PanelOf(const engine::Handle<game::GenericPanel>& h) {
        return dynamic_cast<P*>(h.get());
    }
    // The first object of that name in the scene.
    engine::GameObject* Find(const std::string& name) {
        for (const auto& o : scene->objects())
            if (o->name() == name && !o->destroyRequested()) return o.get();
        return nullptr;
    }
    static bool Shown(const engine::Handle<game::GenericPanel>& p) { return p && p->isShown(); }
    game::GameData Saved() const {
        return game::SaveSystem::Load(game::GameManager::GAME_DATA_KEY, game::StoredGameData{}).ToRecord();
    }

    std::string dataDir;
    std::unique_ptr<engine::Scene> scene;
    game::GameManager* gm = nullptr;
};

} // namespace uitest
