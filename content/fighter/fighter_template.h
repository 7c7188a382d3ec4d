#pragma once
// The fighter and zombie templates and the test arena, registered by name.
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace engine {
class GameObject;
class Scene;
}
namespace game {
class InputController;
}

namespace content {

inline constexpr const char* kFighterTemplate = "Fighter";
inline constexpr const char* kZombieTemplate = "Zombie";
inline constexpr const char* kTestArenaTemplate = "TestArena";

// Height of the fighter's hip above the ground in its rest pose (the template's root stands on
// the ground).
inline constexpr float kFighterHipRestHeight = 1.05f;

// Registers the three templates (idempotent).
void RegisterFighterTemplates();

// For benchmarks and speed runs: the test arena in `scene` and `count` fighters standing in a row
// on it, 4 m apart from x = -100 (never touching), each set up as player 1 of team 1 without a
// stick. Returns their input controllers, to be driven by code. Registers the templates.
std::vector<game::InputController*> SpawnFighterRow(engine::Scene& scene, int count);

} // namespace content
