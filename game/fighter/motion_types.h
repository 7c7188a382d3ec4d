#pragma once
// The fighter's motion states, kung-fu moves and facing, shared by the movement controller and
// everything that reads it (AI, weapons, camera).
#include <cstdint>

namespace game {

// STANDING balances and steps on its own; RUNNING runs the leg cycle and the running force;
// KUNGFU plays a move (no leg logic); RAGDOLL is a defeated, limp body.
enum class MotionType : std::int32_t { STANDING = 0, RUNNING = 1, KUNGFU = 2, RAGDOLL = 3 };

enum class KungFu : std::int32_t { NONE = 0, KF1 = 1, KF2 = 2, KF3 = 3, KF4 = 4, KF5 = 5, KF6 = 6 };

// RIGHT looks towards +x in the fight plane.
enum class Facing : std::int32_t { LEFT = 0, RIGHT = 1 };

} // namespace game
