/*
 * Measures how many fixed physics steps a scene of running fighters gets through per second of
 * real time. The fighters are spawned in a scene of their own and settle first, so that the
 * landing is not timed. The loop then ticks until the clock reaches the limit, and the step count
 * is worked out from the fixed time that has passed.
 */
#include "app/step_rate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/fighter/input_controller.h"

namespace app {

std::string StepRate::Json() const {
    char buf[192];
    std::snprintf(buf, sizeof buf, "{\"fighters\":%d,\"steps\":%lld,\"seconds\":%.3f,\"stepsPerSecond\":%.1f}", fighters,
                  steps, wallSeconds, stepsPerSecond);
    return buf;
}

StepRate MeasureStepRate(int fighters, double seconds) {
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr int kSettleFrames = 30;
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    auto scene = std::make_unique<engine::Scene>();
    scene->MakeCurrent();
    engine::PhysicsWorld::Of(*scene);
    const std::vector<game::InputController*> inputs = content::SpawnFighterRow(*scene, fighters);
    for (int i = 0; i < kSettleFrames; ++i) scene->Tick(kFrame);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double startTime = scene->time().fixedTime;
    double elapsed = 0;
    while (elapsed < seconds) {
        for (game::InputController* in : inputs) in->requestRun.Invoke(engine::Vec2(1, 0));
        scene->Tick(kFrame);
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    StepRate r;
    r.fighters = fighters;
    // One tick may run no step or several, so ticks are not counted. With a fixed step of 0.02,
    // 1.5 seconds of fixed time give 75 steps; llround absorbs the floating-point error.
    r.steps = std::llround((scene->time().fixedTime - startTime) / scene->time().fixedDeltaTime);
    r.wallSeconds = elapsed;
    r.stepsPerSecond = static_cast<double>(r.steps) / elapsed;
    // The scene goes before the print level is raised again, so its teardown is still held to
    // errors.
    scene.reset();
    engine::Log::SetPrintLevel(engine::LogLevel::Info);
    return r;
}

} // namespace app
