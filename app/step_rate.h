#pragma once
// Physics steps per second of N running fighters in the test arena, measured the same way by the
// native program (brawlora-step-rate) and the browser build (index.html?steprate=N), so the two
// figures divide into a fair ratio.
#include <string>

namespace app {

struct StepRate {
    int fighters = 0;
    long long steps = 0;         // fixed physics steps run while measuring
    double wallSeconds = 0;
    double stepsPerSecond = 0;
    std::string Json() const;
};

// Registers the fighter templates, settles the fighters for half a second, then runs 1/60 s
// frames (every fighter asked to run) for at least `seconds` of wall time.
StepRate MeasureStepRate(int fighters, double seconds);

// A crowd: fighters in rows close together running into one another for a number of frames, so
// that they pile into an island too large to solve whole. The state hash after those frames is
// the same on every build (and in the page), as is the number of steps whose island was split.
struct CrowdRun {
    int fighters = 0;
    int frames = 0;
    unsigned long long splitSteps = 0;
    unsigned long long stateHash = 0;
    std::string Json() const;
};
CrowdRun PlayCrowd(int fighters, int frames);

} // namespace app
