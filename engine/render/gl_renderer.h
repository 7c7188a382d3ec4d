#pragma once
// The OpenGL back end (OpenGL ES 3.0, or desktop GL 3.3 core where ES is missing). It draws into a
// multisampled off-screen target, resolves it, and from there presents to the window or hands out
// pixels for screenshots. Meshes, textures and font atlases upload on first use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class GLRenderer final : public Renderer {
public:
    using ProcLoader = void* (*)(const char* name);
    // Needs the GL context current. `gles` picks the shader dialect; `msaaSamples` 0 or 1 turns
    // multisampling off (it is clamped to what the driver offers).
    GLRenderer(ProcLoader loader, bool gles, int width, int height, int msaaSamples = 4);
    ~GLRenderer() override;

    // False when the context could not be used (missing functions, shaders that do not build);
    // the renderer then draws nothing.
    bool ok() const;
    // The drawable size changed (window resized or fullscreen toggled).
    void Resize(int width, int height);
    int width() const;
    int height() const;
    int msaaSamples() const;
    // Multisampling from the next frame on: 0 or 1 off, more clamped to what the driver offers.
    void SetMsaaSamples(int samples);

    // Waits until the GPU has finished every command issued so far (benchmarks time whole frames).
    void Finish();
    // Copies the last frame to the window's back buffer (call before swapping), scaled to fill a
    // back buffer of `targetWidth` x `targetHeight` (0: the renderer's own size) when the frame is
    // drawn at another size (a render scale).
    void Present(int targetWidth = 0, int targetHeight = 0);
    // The last frame's pixels, RGBA, rows from the top.
    std::vector<std::uint8_t> ReadPixels() const;
    bool SaveScreenshot(const std::string& path) const;

protected:
    void Draw(const RenderQueue& queue, const std::vector<Draw2D::Command>& gui, RenderStats& stats) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
