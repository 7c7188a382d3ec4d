#pragma once
// The computer opponent's content: the "FakeEnemy" marker that AI fighters walk to while they
// have no enemy, and the "ai-duel" scene: two computer fighters in the test arena, framed by the
// camera rig.
#include <string>

namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kFakeEnemyTemplate = "FakeEnemy";
// The name AI set-up looks the marker up by.
inline constexpr const char* kFakeEnemyName = "FakeEnemy";
inline constexpr const char* kAiDuelScene = "ai-duel";

// What the duel scene's watcher saw, from the first frame on.
struct DuelRecord {
    float seconds = 0;              // game time watched
    float startGap = 0;             // hip distance along x at the first frame
    float metAt = -1;               // s: first time the hips were less than kMetGap apart (-1: never)
    float closestHipGap = 0;        // smallest hip distance along x
    float closestSegmentGap = 0;    // smallest distance between segment centres of the two
    int jumpRequests = 0, specialRequests = 0;  // of both AIs
    bool nan = false;               // a segment pose turned non-finite
};
inline constexpr float kMetGap = 1.0f;

// Registers the marker and the scene (idempotent).
void RegisterAiContent();

// The record of the duel scene built in `scene`, or nullptr when there is none.
const DuelRecord* FindDuelRecord(const engine::Scene& scene);
// The record's figures as one JSON object.
std::string DuelRecordJson(const DuelRecord& record);

} // namespace content
