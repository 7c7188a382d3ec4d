#pragma once
// Game time of the current scene. Scaled values follow `timeScale`; unscaled ones do not.
// Inside fixed steps `deltaTime` is `fixedDeltaTime`.
#include "engine/core/application.h"  // the platform loop's settings, long declared beside the clock

namespace engine {

struct TimeState {
    float deltaTime = 0;          // scaled frame time (fixedDeltaTime inside fixed steps)
    float unscaledDeltaTime = 0;
    double time = 0;              // scaled time at the start of this frame
    double unscaledTime = 0;
    double fixedTime = 0;         // scaled time of the current or last fixed step
    float timeScale = 1;
    float fixedDeltaTime = 0.01f;
    float holdSeconds = 0;        // real seconds left during which scaled time stands still (Hold)
    float maximumDeltaTime = 1.0f / 3.0f; // a longer frame is cut to this
    unsigned long long frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale); // negative values are taken as 0
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds); // at least 0.0001 s
    static float maximumDeltaTime();
    // At least 0.0001 s; infinity lifts the cut. NaN is refused with a warning (the value stays).
    static void SetMaximumDeltaTime(float seconds);
    // Stops scaled time for `realSeconds` of real time from the next frame on, whatever the time
    // scale (a hit-stop): frames still run, with a scaled frame time of 0. A running hold is
    // lengthened to `realSeconds` when that is longer, never shortened; 0 or less (or not finite)
    // ends it.
    static void Hold(float realSeconds);
    static float heldSeconds();
    static unsigned long long frameCount();
    static bool inFixedStep();
};

} // namespace engine
