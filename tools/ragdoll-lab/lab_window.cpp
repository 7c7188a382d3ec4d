/*
 * Supplies the hooks that let a lab run play in a window instead of the headless loop.
 * AttachWindow opens the window and stores three closures in the options; Run later calls setup
 * once, then loop, whose frame callback calls perFrame after each tick. The closures share the
 * window, camera and fighter through file-level variables, so AttachWindow has to come before Run.
 */
#include "tools/ragdoll-lab/lab_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"

namespace lab {

namespace {
// Kept here because the loop and the screenshot step use the window long after AttachWindow has
// returned.
std::unique_ptr<engine::Window> g_window;
engine::Handle<engine::GameObject> g_camera;
engine::Handle<engine::GameObject> g_fighter;
}

bool AttachWindow(LabOptions& options, const std::string& screenshot, double at) {
    engine::WindowOptions wo;
    wo.title = "Brawlora ragdoll lab: " + options.scenario;
    // A screenshot run needs no visible window, and without vsync it does not wait for the
    // display.
    wo.hidden = !screenshot.empty();
    wo.vsync = screenshot.empty();
    g_window = engine::Window::Open(wo);
    if (!g_window) {
        std::fprintf(stderr, "ragdoll-lab: no window (a display with OpenGL ES 3.0 or GL 3.3 is needed)\n");
        return false;
    }
    options.setup = [](engine::Scene& scene, engine::GameObject* fighter) {
        engine::SkyMaterial sky;
        sky.top = engine::Color(0.25f, 0.5f, 0.9f);
        sky.horizon = engine::Color(0.85f, 0.9f, 0.95f);
        sky.bottom = engine::Color(0.45f, 0.42f, 0.4f);
        engine::RenderSettings::SetSky(sky);
        engine::RenderSettings::UpdateEnvironment();
        // The camera looks along +z at the fight plane from in front of it.
        engine::GameObject* cam = scene.CreateGameObject("Lab Camera");
        cam->transform().SetPosition(engine::Vec3(0, 1.6f, -6.5f));
        cam->transform().SetRotation(engine::Euler(6, 0, 0));
        cam->AddComponent<engine::Camera>()->fieldOfView = 50;
        engine::GameObject* light = scene.CreateGameObject("Lab Light");
        light->transform().SetRotation(engine::Euler(50, 30, 0));
        light->AddComponent<engine::DirectionalLight>()->intensity = 0.9f;
        g_camera = cam;
        g_fighter = fighter;
    };
    options.loop = [](engine::Scene& scene, const std::function<bool(engine::Scene&)>& frame) {
        engine::WindowLoopOptions loop;
        // Must equal the lab's own frame time, since Run adds 1/60 s per frame whatever the loop
        // does.
        loop.fixedFrameSeconds = 1.0 / 60.0;
        loop.pauseWhenInactive = false;
        engine::RunWindowed(scene, *g_window, loop, frame);
    };
    const std::string shot = screenshot;
    options.perFrame = [shot, at](engine::Scene&, double t) {
        // Follow the hip along the fight plane.
        if (g_camera && g_fighter) {
            if (auto* mc = g_fighter->GetComponent<game::MovementController>(); mc && mc->hip()) {
                const engine::Vec3 hip = mc->hip()->transform().position();
                // The camera never drops below 1.6: a hip at 1.0 gives 1.55 and so 1.6, a hip at
                // 2.0 gives 2.55.
                g_camera->transform().SetPosition(engine::Vec3(hip.x, std::max(1.6f, hip.y + 0.55f), -6.5f));
            }
        }
        // The time must lie within the scenario's duration, or the run ends before a picture is
        // taken. A failed save is reported and still stops the run.
        if (!shot.empty() && t >= at) {
            if (!g_window->renderer().SaveScreenshot(shot))
                std::fprintf(stderr, "ragdoll-lab: could not save %s\n", shot.c_str());
            return false;
        }
        return true;
    };
    return true;
}

} // namespace lab
