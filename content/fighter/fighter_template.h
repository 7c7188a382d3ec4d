#pragma once
// The fighter and zombie templates and the test arena, registered by name.
#include <string>

#include "engine/core/color.h"

namespace engine {
class GameObject;
class Scene;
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

} // namespace content
