#pragma once
// The renderer: a scene system whose Render step draws the current scene through the active
// camera — sky, mesh renderers, blob shadows, lines, trails, particles, 3D text — then runs every
// component's OnGUI and draws the 2D commands recorded during the frame (Draw2D).
//
// `Renderer` gathers what is visible; a back end draws it. `NullRenderer` draws nothing (headless
// runs and tests); the GL back end is in gl_renderer.h.
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/draw2d.h"

namespace engine {

class Camera;
class DirectionalLight;
class MeshRenderer;
class BlobShadow;
class ParticleSystem;
class LineRenderer;
class TrailRenderer;
class TextLabel;

// Everything one frame draws, gathered from the active objects and enabled components.
struct RenderQueue {
    Camera* camera = nullptr;
    DirectionalLight* light = nullptr;
    std::vector<MeshRenderer*> meshes;
    std::vector<BlobShadow*> shadows;
    std::vector<ParticleSystem*> particles;
    std::vector<LineRenderer*> lines;
    std::vector<TrailRenderer*> trails;
    std::vector<TextLabel*> labels;
};

struct RenderStats {
    int meshes = 0;          // mesh renderers gathered
    int particles = 0;       // live particles gathered
    int guiCommands = 0;     // 2D commands recorded
    int drawCalls = 0;       // draw calls issued by the back end (0 for the null renderer)
};

class Renderer : public SceneSystem {
public:
    // Runs after every other system's Render.
    int order() const override { return 1000; }
    void Render(Scene& scene) final;

    const RenderStats& lastFrame() const { return stats_; }
    unsigned long long framesRendered() const { return frames_; }

protected:
    // Draws the gathered frame and the 2D commands; returns the number of draw calls.
    virtual int Draw(const RenderQueue& queue, const std::vector<Draw2D::Command>& gui) = 0;

private:
    RenderQueue queue_;
    RenderStats stats_;
    unsigned long long frames_ = 0;
};

class NullRenderer final : public Renderer {
protected:
    int Draw(const RenderQueue&, const std::vector<Draw2D::Command>&) override { return 0; }
};

} // namespace engine
