#pragma once
// The renderer: a scene system whose Render step draws the current scene through the active
// camera — sky, mesh renderers, blob shadows, lines, trails, particles, 3D text — then runs every
// component's OnGUI and draws the 2D commands recorded during the frame (Draw2D).
//
// `Renderer` gathers what is visible from the lists drawn components keep in their scene (see
// draw_lists.h), never by scanning the scene; a back end draws it. `NullRenderer` draws nothing and
// gathers nothing (headless runs and tests); the GL back end is in gl_renderer.h.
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

// Everything one frame draws: the enabled drawn components on active objects, in the order they
// were enabled.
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
    int meshes = 0;          // mesh renderers enabled on active objects
    int particles = 0;       // live particles
    int guiCommands = 0;     // 2D commands recorded
    int drawCalls = 0;       // draw calls issued by the back end (0 for the null renderer)
    long long triangles = 0; // triangles those draw calls drew
    long long glCalls = 0;   // calls into GL while drawing (0 for the null renderer)
};

class Renderer : public SceneSystem {
public:
    // Runs after every other system's Render.
    int order() const override { return 1000; }
    void Render(Scene& scene) final;

    const RenderStats& lastFrame() const { return stats_; }
    unsigned long long framesRendered() const { return frames_; }

protected:
    // False for a back end that draws nothing: the frame then gathers nothing either.
    virtual bool drawsScene() const { return true; }
    // Draws the gathered frame and the 2D commands, counting draw calls and triangles in `stats`.
    virtual void Draw(const RenderQueue& queue, const std::vector<Draw2D::Command>& gui, RenderStats& stats) = 0;

private:
    void Gather(Scene& scene);

    RenderQueue queue_;
    RenderStats stats_;
    unsigned long long frames_ = 0;
};

class NullRenderer final : public Renderer {
protected:
    bool drawsScene() const override { return false; }
    void Draw(const RenderQueue&, const std::vector<Draw2D::Command>&, RenderStats&) override {}
};

} // namespace engine
