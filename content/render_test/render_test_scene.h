#pragma once
// The "render-test" scene: a ground, a few coloured primitives with blob shadows, a particle
// burst, a line, a 3D label, a light and the sky, seen by one camera. Screenshots and the window
// tests draw it; the headless build runs it with the null renderer.
namespace content {

// Registers the "render-test" template (safe to call more than once).
void RegisterRenderTestScene();

} // namespace content

namespace content {
// Registers "ui-gallery": the render-test scene behind one of each user-interface widget.
void RegisterUiGalleryScene();
}
