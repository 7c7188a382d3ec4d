#pragma once
// The "game" scene: the arena with two fighters, a framing camera, music, and the two joysticks
// driven by touch, mouse, keyboard and gamepads. It stands in for the full match flow until the
// game manager and its screens exist.
#include <string>

namespace content {

inline constexpr const char* kGameScene = "game";
// The same scene with both sticks driven by a seeded random script, for headless demo runs.
inline constexpr const char* kDemoScene = "demo";

void RegisterGameScene();

// What a demo run did, for the one-line summary the headless program prints.
std::string DemoSummaryJson();

} // namespace content
