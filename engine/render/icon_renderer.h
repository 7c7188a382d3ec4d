#pragma once
// Pictures of models drawn on the CPU: every active mesh renderer below an object, seen from a
// direction with an orthographic view fitted to the model, flat shaded with one light, on a
// transparent background. Item icons and map thumbnails are made this way from the items' own
// templates, once, without a GL context.
#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

class GameObject;

struct IconOptions {
    int width = 128, height = 128;          // pixels of the picture
    Vec3 viewDirection{0, 0, 1};            // the direction the view looks along
    Vec3 up{0, 1, 0};
    Vec3 lightDirection{0.4f, -0.6f, 0.7f}; // the direction the light shines along
    float ambient = 0.45f;                  // share of the colour lit from everywhere
    float margin = 0.08f;                   // free border, as a share of the picture
    Color background = Color::Clear();
    int supersample = 2;                    // pixels per picture pixel and axis, averaged
    // When frameMin < frameMax (every axis), the view frames this world box instead of the whole
    // model; what lies outside it is cut off (a map's middle, not its far ground).
    Vec3 frameMin{0}, frameMax{0};
};

// A picture of the meshes below `root` (its own included). With no mesh, the background only.
TexturePtr RenderIcon(const GameObject& root, const IconOptions& options = {});

} // namespace engine
