// Two fighters clinching, in a real window at two phone-like sizes: both health texts stay
// readable and the bars stand apart. Writes clinch_<height>.png beside the test for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "game/combat/health_bar_ui.h"
#include "game/fighter/player.h"
#include "tests/support/hidden_window.h"

using namespace engine;

TEST(ClinchWindow, BothHealthTextsAreReadableAndTheBarsApartAtEitherSize) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
    content::RegisterFighterTemplates();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{854, 480}}) {
        SCOPED_TRACE(h);
        std::unique_ptr<Window> window = testsupport::OpenHiddenWindow(w, h);
        ASSERT_TRUE(window) << "no GL window on this display";
        Random::InitState(1);
        Scene scene;
        PhysicsWorld::Of(scene);
        scene.Instantiate(content::kTestArenaTemplate);
        // The match's front camera with the fighters side by side: 11 in front, 40° of view.
        GameObject* cam = scene.CreateGameObject("Camera");
        cam->transform().SetPosition(Vec3(0, 1.6f, -11));
        cam->transform().SetRotation(Euler(3, 0, 0));
        cam->AddComponent<Camera>()->fieldOfView = 40;
        GameObject* light = scene.CreateGameObject("Light");
        light->transform().SetRotation(Euler(50, -30, 0));
        light->AddComponent<DirectionalLight>()->intensity = 0.9f;
        game::HealthBarUI* bars[2];
        for (int i = 0; i < 2; ++i) {
            GameObject* f = scene.Instantiate(content::kFighterTemplate, Vec3(i ? 0.3f : -0.3f, 0, 0));
            f->GetComponent<game::Player>()->SetUp(i ? game::PlayerId::PLAYER_2 : game::PlayerId::PLAYER_1,
                                                   i ? game::TeamId::TEAM_2 : game::TeamId::TEAM_1, nullptr,
                                                   Vec3(0, i ? 180.0f : 0.0f, 0), false);
            bars[i] = f->GetComponentInChildren<game::HealthBarUI>();
            ASSERT_NE(bars[i], nullptr);
        }
        WindowLoopOptions loop;
        loop.maxFrames = 30;
        loop.fixedFrameSeconds = 1.0 / 60.0;
        loop.pauseWhenInactive = false;
        RunWindowed(scene, *window, loop);
        window->renderer().SaveScreenshot("clinch_" + std::to_string(h) + ".png");

        Camera* camera = Camera::Active(scene);
        Vec3 at[2];
        for (int i = 0; i < 2; ++i) {
            at[i] = camera->WorldToScreenPoint(bars[i]->transform().position(), w, h);
            TextLabel* text = bars[i]->healthTextLabel.get();
            const float pixels = text->characterSize * bars[i]->screenScale() *
                                 camera->PixelsPerUnitAt(bars[i]->transform().position(), h);
            // At least the readable height; a bar at that height exactly may come out a rounding
            // error under it.
            EXPECT_GE(pixels, 14.0f - 1e-3f) << "bar " << i;
        }
        // Apart on screen: one bar with its text above the other.
        const float barAndText =
            bars[0]->footprint.y * bars[0]->screenScale() * camera->PixelsPerUnitAt(bars[0]->transform().position(), h);
        EXPECT_GE(std::abs(at[0].y - at[1].y), barAndText - 1);
    }
}
