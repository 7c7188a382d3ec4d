#pragma once
// The computer opponent's content: the "FakeEnemy" marker that AI fighters walk to while they
// have no enemy, and the "ai-duel" scene: two computer fighters in the test arena, framed by the
// camera rig.
#include <string>

namespace content {

inline constexpr const char* kFakeEnemyTemplate = "FakeEnemy";
// The name AI set-up looks the marker up by.
inline constexpr const char* kFakeEnemyName = "FakeEnemy";
inline constexpr const char* kAiDuelScene = "ai-duel";

// Registers the marker and the scene (idempotent).
void RegisterAiContent();

} // namespace content
