#pragma once
// The headless frame loop: runs a scene at a fixed frame time, as fast as the machine allows.
#include <functional>

namespace engine {

class Scene;

struct HeadlessLoopOptions {
    double frameSeconds = 1.0 / 60.0;
    long long maxFrames = -1; // -1: until Application::Quit() or `perFrame` returns false
};

// Ticks `scene` until the frame limit, a quit request, or `perFrame` (called after each frame)
// returns false. Returns the number of frames run. Clears a pending quit request first.
long long RunHeadless(Scene& scene, const HeadlessLoopOptions& options,
                      const std::function<bool(Scene&)>& perFrame = {});

} // namespace engine
