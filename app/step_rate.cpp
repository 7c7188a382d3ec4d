/*
 * Builds a private scene, drives its fighters through their input controllers in ticks of 1/60 s
 * and reduces the run to a small result that prints as one JSON line. One run is bounded by the
 * wall clock and yields a speed; the other is bounded by a frame count and yields a state hash, so
 * no clock reading enters its result. Both make their scene current before filling it, and destroy
 * it only after the figures are read. Both print only errors while running and leave the log's
 * print level at Info.
 */
#include "app/step_rate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"

namespace app {

std::string StepRate::Json() const {
    char buf[192];
    std::snprintf(buf, sizeof buf, "{\"fighters\":%d,\"steps\":%lld,\"seconds\":%.3f,\"stepsPerSecond\":%.1f}",
                  fighters, steps, wallSeconds, stepsPerSecond);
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
    // These ticks come before either clock is read, so they count in neither the steps nor the
    // seconds.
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
    // Steps come from how far fixed time advanced, not from counting ticks. Rounding absorbs
    // floating-point error: a quotient of 299.9999 counts as 300.
    r.steps = std::llround((scene->time().fixedTime - startTime) / scene->time().fixedDeltaTime);
    // The time really spent, which can exceed the time asked for because the loop checks only
    // after a whole tick.
    r.wallSeconds = elapsed;
    r.stepsPerSecond = static_cast<double>(r.steps) / elapsed;
    scene.reset();
    engine::Log::SetPrintLevel(engine::LogLevel::Info);
    return r;
}

std::string CrowdRun::Json() const {
    char buf[160];
    // The hash is zero-padded to 16 hex digits, so equal hashes are equal text.
    std::snprintf(buf, sizeof buf, "{\"crowd\":%d,\"frames\":%d,\"split_steps\":%llu,\"state_hash\":\"%016llx\"}",
                  fighters, frames, splitSteps, stateHash);
    return buf;
}

CrowdRun PlayCrowd(int fighters, int frames) {
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr int kPerRow = 6;
    constexpr float kSpacing = 2, kRowSpacing = 0.8f; // m
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    content::RegisterFighterTemplates();
    auto scene = std::make_unique<engine::Scene>();
    scene->MakeCurrent();
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(*scene);
    scene->Instantiate(content::kTestArenaTemplate);
    // Each row's two halves run at each other, rows side by side in depth.
    std::vector<std::pair<game::InputController*, float>> runners;
    for (int i = 0; i < fighters; ++i) {
        // Columns are centred on x = 0, at -5, -3, -1, 1, 3 and 5. Fighter 7 is column 1 of row 1:
        // x = -3, z = 0.8, running towards +x.
        const float x = (static_cast<float>(i % kPerRow) - (kPerRow - 1) * 0.5f) * kSpacing;
        const engine::Vec3 at(x, 0, static_cast<float>(i / kPerRow) * kRowSpacing);
        engine::GameObject* f = scene->Instantiate(content::kFighterTemplate, at);
        f->GetComponent<game::Player>()->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr, engine::Vec3(0),
                                               false);
        runners.push_back({f->GetComponent<game::InputController>(), x < 0 ? 1.0f : -1.0f});
    }
    for (int i = 0; i < frames; ++i) {
        for (const auto& [input, direction] : runners) input->requestRun.Invoke(engine::Vec2(direction, 0));
        scene->Tick(kFrame);
    }
    CrowdRun r;
    r.fighters = fighters;
    r.frames = frames;
    r.splitSteps = world.splitSteps();
    r.stateHash = world.StateHash();
    scene.reset();
    engine::Log::SetPrintLevel(engine::LogLevel::Info);
    return r;
}

} // namespace app
