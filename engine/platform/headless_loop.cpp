/*
 * Ticks the scene with one constant step and no waiting in between, then sends the quit notice
 * whichever way the loop ended.
 */
#include "engine/platform/headless_loop.h"

#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

long long RunHeadless(Scene& scene, const HeadlessLoopOptions& options, const std::function<bool(Scene&)>& perFrame) {
    Application::ClearQuitRequest();
    long long frames = 0;
    while (options.maxFrames < 0 || frames < options.maxFrames) {
        scene.Tick(static_cast<float>(options.frameSeconds));
        ++frames;
        // Tested before the callback, so a quit requested during the tick skips `perFrame`.
        if (Application::quitRequested()) break;
        if (perFrame && !perFrame(scene)) break;
    }
    scene.SendApplicationQuit();
    return frames;
}

} // namespace engine
