#pragma once
// The renderer: a scene system whose Render step draws the current scene through the active
// camera — sky, mesh renderers, blob shadows, lines, trails, particles, 3D text — then runs every
// component's OnGUI and draws the 2D commands recorded during the frame (Draw2D).
//
// `Renderer` gathers what is visible from the lists drawn components keep in their scene (see
// draw_lists.h), never by scanning the scene; a back end draws it. `NullRenderer` draws nothing and
// gathers nothing (headless runs and tests); the GL back end is in gl_renderer.h.
#include <unordered_map>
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
// were enabled, with the poses they are drawn at (their own, or between the last game frame's and
// their own: see Renderer::KeepPoses).
struct RenderQueue {
    Camera* camera = nullptr;
    Mat4 view{1};                        // the camera's view matrix as drawn
    Vec3 eye{0}, right{1, 0, 0}, up{0, 1, 0}; // and its position and axes
    DirectionalLight* light = nullptr;
    std::vector<MeshRenderer*> meshes;
    std::vector<Mat4> meshModels;        // each mesh's world matrix as drawn
    std::vector<BlobShadow*> shadows;
    std::vector<Vec3> shadowPositions;   // each shadow's object's position as drawn
    std::vector<ParticleSystem*> particles;
    std::vector<LineRenderer*> lines;
    std::vector<TrailRenderer*> trails;
    std::vector<TextLabel*> labels;
    std::vector<Mat4> labelModels;       // each label's world matrix as drawn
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

    // Drawing between game frames (the window, whose game frames and shown frames keep different
    // times): called right before the game frame that renders, it keeps the pose of everything
    // `scene` draws (meshes, blob shadows, 3D text, the camera) as the game frame before left it,
    // and that render draws each of them `alpha` (0..1) of the way from the kept pose to its own.
    // Only that one render uses them; something made since, moved more than kTeleportDistance or
    // in another drawn world is drawn as it stands, and so is every frame of a renderer never
    // told (headless runs, screenshots). Particles, lines and trails are drawn as they stand. Reads
    // poses only: the game runs the same whether it is drawn this way or not. A renderer that
    // draws nothing keeps nothing.
    void KeepPoses(Scene& scene, float alpha);
    static constexpr float kTeleportDistance = 1.0f; // in one game frame: a jump, not a motion

protected:
    // False for a back end that draws nothing: the frame then gathers nothing either.
    virtual bool drawsScene() const { return true; }
    // Draws the gathered frame and the 2D commands, counting draw calls and triangles in `stats`.
    virtual void Draw(const RenderQueue& queue, const std::vector<Draw2D::Command>& gui, RenderStats& stats) = 0;

private:
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    void Gather(Scene& scene);
    void Keep(const Transform& t);
    // `t`'s world matrix as this frame draws it.
    Mat4 Drawn(const Transform& t) const;
    void PlaceCamera();

    RenderQueue queue_;
    RenderStats stats_;
    unsigned long long frames_ = 0;
    std::unordered_map<const Transform*, Pose> kept_;
    const Scene* keptWorld_ = nullptr; // the drawn world the kept poses are of; none: none kept
    float alpha_ = 1;
    bool interpolating_ = false;       // this frame's gather draws between poses
};

class NullRenderer final : public Renderer {
protected:
    bool drawsScene() const override { return false; }
    void Draw(const RenderQueue&, const std::vector<Draw2D::Command>&, RenderStats&) override {}
};

} // namespace engine
