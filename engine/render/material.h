#pragma once
// Materials, the sky and the scene-wide lighting settings.
#include "engine/core/color.h"

namespace engine {

// What a mesh renderer's surface looks like. Each mesh renderer owns its own instance, so
// recolouring one object never recolours another that shares its mesh or template.
struct Material {
    Color color = Color::White();
    // Lit surfaces take the directional light and the hemisphere ambient; unlit ones show `color`.
    bool lit = true;
    // Mixed over the surface's final colour by its alpha (hit flashes, depth haze); clear by default.
    Color overlay{0, 0, 0, 0};
};

// The sky: a vertical gradient seen behind everything.
struct SkyMaterial {
    Color top{0.33f, 0.55f, 0.85f};
    Color horizon{0.78f, 0.86f, 0.93f};
    Color bottom{0.42f, 0.40f, 0.38f};
};

// Scene-wide lighting. Changing the sky does not change the ambient light until
// UpdateEnvironment() refreshes it (as an engine's ambient probe would).
class RenderSettings {
public:
    static const SkyMaterial& sky();
    static void SetSky(const SkyMaterial& sky);
    // Hemisphere ambient: light from above, from the horizon and from below.
    static Color ambientSky();
    static Color ambientEquator();
    static Color ambientGround();
    static float ambientIntensity();
    static void SetAmbientIntensity(float intensity);
    // Takes the ambient colours from the current sky.
    static void UpdateEnvironment();
    // Back to the built-in sky and ambient (tests start from here).
    static void Reset();
};

} // namespace engine
