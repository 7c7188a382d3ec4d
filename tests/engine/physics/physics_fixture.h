#pragma once
// The physics scene builders live in support/physics_scenes.h (the benchmarks use them too).
#include "support/physics_scenes.h"
