// The camera rig in a real window: the "ai-duel" scene's front camera keeps both computer fighters
// in the picture as they close in, and the side camera takes over during slow motion. Writes
// ai_duel_*.png beside the test for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "content/ai/ai_content.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/presentation/camera_controller.h"
#include "tests/support/hidden_window.h"

using namespace engine;

namespace {

class DuelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
        window = testsupport::OpenHiddenWindow(960, 540);
        ASSERT_TRUE(window) << "no GL window on this display";
        content::RegisterAiContent();
    }
    void Render(Scene& scene, int frames) {
        testsupport::RunFrames(scene, *window, frames, 1.0 / 60.0);
        pixels = window->renderer().ReadPixels();
    }
    // A pixel of the fighters' dark colour within a few pixels of `screen` (origin top left, as
    // the pixels are read). Sky and ground are far brighter.
    bool DarkNear(const Vec3& screen) const {
        constexpr int kReach = 4;
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx) {
                const int x = static_cast<int>(screen.x) + dx, y = static_cast<int>(screen.y) + dy;
                if (x < 0 || y < 0 || x >= window->width() || y >= window->height()) continue;
                const size_t i = (static_cast<size_t>(y) * window->width() + x) * 4;
                if (pixels[i] < 70 && pixels[i + 1] < 70 && pixels[i + 2] < 70) return true;
            }
        return false;
    }
    // Both hips in the picture, drawn in the fighters' dark colour.
    void ExpectBothFightersShown(Scene& scene, std::vector<game::Player*>& fighters) {
        Camera* camera = Camera::Active(scene);
        ASSERT_NE(camera, nullptr);
        for (game::Player* p : fighters) {
            const Vec3 s = camera->WorldToScreenPoint(p->movementController->hip()->transform().position(),
                                                      window->width(), window->height());
            ASSERT_TRUE(s.z > 0 && s.x >= 1 && s.x < window->width() - 1 && s.y >= 1 && s.y < window->height() - 1)
                << s.x << "," << s.y;
            EXPECT_TRUE(DarkNear(s)) << s.x << "," << s.y;
        }
    }
    std::unique_ptr<Window> window;
    std::vector<std::uint8_t> pixels;
};

}  // namespace

TEST_F(DuelWindow, TheRigFramesBothFightersAndSwitchesViewsForSlowMotion) {
    Scene scene;
    ASSERT_NE(scene.Instantiate(content::kAiDuelScene), nullptr);
    std::vector<game::Player*> fighters = scene.FindObjectsOfType<game::Player>();
    ASSERT_EQ(fighters.size(), 2u);
    auto* rig = scene.FindObjectOfType<game::CameraController>();
    ASSERT_NE(rig, nullptr);

    Render(scene, 30);  // apart
    EXPECT_EQ(Camera::Active(scene), rig->frontCam.get());
    ExpectBothFightersShown(scene, fighters);
    window->renderer().SaveScreenshot("ai_duel_apart.png");

    Render(scene, 150);  // close together
    ExpectBothFightersShown(scene, fighters);
    window->renderer().SaveScreenshot("ai_duel_close.png");

    rig->SlowMotion(0.5f);
    Render(scene, 20);
    EXPECT_EQ(Camera::Active(scene), rig->sideCam.get());
    window->renderer().SaveScreenshot("ai_duel_slow_motion.png");
    Render(scene, 60);
    EXPECT_EQ(Camera::Active(scene), rig->frontCam.get());
}
