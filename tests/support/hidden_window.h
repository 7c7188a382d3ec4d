#pragma once
// The hidden GL window the window tests draw into, and the loop that runs a scene in it.
#include <memory>

#include "engine/core/scene.h"
#include "engine/platform/window.h"

namespace testsupport {

// A hidden window without vsync, so frames run as fast as the machine draws them; none without GL.
inline std::unique_ptr<engine::Window> OpenHiddenWindow(int width, int height) {
    engine::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.vsync = false;
    return engine::Window::Open(o);
}

// Runs `frames` frames of `scene` in `window` at a fixed frame time.
inline void RunFrames(engine::Scene& scene, engine::Window& window, int frames, double frameSeconds) {
    engine::WindowLoopOptions loop;
    loop.maxFrames = frames;
    loop.fixedFrameSeconds = frameSeconds;
    loop.pauseWhenInactive = false;
    engine::RunWindowed(scene, window, loop);
}

} // namespace testsupport
