// A one-player match on every map in a real window: the map's own sky fills the top of the
// picture, and both fighters are in view, each in its own skin colour. Writes match_<map>.png
// beside the test for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/catalogs/catalog_content.h"
#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "tests/support/hidden_window.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

class MatchWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
        window = testsupport::OpenHiddenWindow(960, 540);
        ASSERT_TRUE(window) << "no GL window on this display";
        dataDir = brawlora_testing::MakeTempDir("brawlora-match-window");
        Paths::SetUserDataDir(dataDir);
        content::RegisterAllContent();
    }
    void TearDown() override {
        Paths::SetUserDataDir("");
        if (!dataDir.empty()) brawlora_testing::RemoveUserData(dataDir);
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * window->width() + x) * 4];
    }
    // A pixel within a few pixels of `screen` whose strongest channel is `channel` by a wide margin
    // (red for the crimson skin, blue for the ocean one).
    bool ColourNear(const Vec3& screen, int channel) const {
        constexpr int kReach = 5;
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx) {
                const int x = static_cast<int>(screen.x) + dx, y = static_cast<int>(screen.y) + dy;
                if (x < 0 || y < 0 || x >= window->width() || y >= window->height()) continue;
                const std::uint8_t* p = Pixel(x, y);
                const int c = p[channel], o1 = p[(channel + 1) % 3], o2 = p[(channel + 2) % 3];
                if (c > o1 + 60 && c > o2 + 60) return true;
            }
        return false;
    }
    std::unique_ptr<Window> window;
    std::vector<std::uint8_t> pixels;
    std::string dataDir;
};

}  // namespace

TEST_F(MatchWindow, EveryMapShowsItsOwnSkyAndBothFightersInTheirSkins) {
    std::set<std::tuple<int, int, int>> skies;
    for (const std::string& map : content::MapIds()) {
        Random::InitState(2);
        Scene scene;
        ASSERT_NE(scene.Instantiate(content::kGameScene), nullptr);
        content::StartMatchAtOnce(scene, {game::GameMode::ONE_PLAYER, map, false});
        WindowLoopOptions loop;
        loop.maxFrames = 90;
        loop.fixedFrameSeconds = 1.0 / 60.0;
        loop.pauseWhenInactive = false;
        RunWindowed(scene, *window, loop);
        pixels = window->renderer().ReadPixels();
        window->renderer().SaveScreenshot("match_" + map + ".png");

        const std::uint8_t* sky = Pixel(window->width() / 2, 2);
        skies.insert({sky[0] / 8, sky[1] / 8, sky[2] / 8});
        EXPECT_GT(sky[2], 120) << map;  // a daylight sky at the top

        game::GameManager* gm = game::GameManager::Instance();
        ASSERT_EQ(gm->players().size(), 2u);
        Camera* camera = Camera::Active(scene);
        ASSERT_NE(camera, nullptr);
        const int skinChannel[2] = {0, 2};  // player 1 crimson, player 2 ocean (a fresh record)
        for (int i = 0; i < 2; ++i) {
            game::Player* p = gm->players()[static_cast<size_t>(i)].get();
            const Vec3 s = camera->WorldToScreenPoint(p->movementController->hip()->transform().position(),
                                                      window->width(), window->height());
            ASSERT_TRUE(s.z > 0 && s.x >= 1 && s.x < window->width() - 1 && s.y >= 1 && s.y < window->height() - 1)
                << map << " player " << i + 1 << " at " << s.x << "," << s.y;
            EXPECT_TRUE(ColourNear(s, skinChannel[i])) << map << " player " << i + 1;
        }
    }
    EXPECT_EQ(skies.size(), content::MapIds().size());
}
