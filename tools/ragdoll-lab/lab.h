#pragma once
// The ragdoll lab's scenarios: one fighter in the test arena at a frame time of 1/60 s, driven
// through the same requests the joystick sends, measured frame by frame.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
class Scene;
}

namespace lab {

struct LabOptions {
    std::string scenario;
    unsigned seed = 1;
    bool zombie = false; // run the zombie template instead of the fighter
    // Called after every frame (the window shows it; screenshots are taken here). Returning false
    // stops the run.
    std::function<bool(engine::Scene&, double time)> perFrame;
    // Called once the arena and the fighter are built (the window adds a camera and a light).
    std::function<void(engine::Scene&, engine::GameObject* fighter)> setup;
    // Replaces the headless frame loop (the window's loop): runs frames until the callback says stop.
    std::function<void(engine::Scene&, const std::function<bool(engine::Scene&)>& frame)> loop;
};

const std::vector<std::string>& Scenarios();
// Runs one scenario and returns its measurements; unknown scenarios give {"error": ...}.
nlohmann::ordered_json Run(const LabOptions& options);

} // namespace lab
