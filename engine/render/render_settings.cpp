/*
 * Keeps one process-wide set of sky and ambient values behind static accessors, where changing the
 * sky leaves the ambient colours alone until UpdateEnvironment copies them from the sky's top,
 * horizon and bottom.
 */
#include "engine/render/material.h"

namespace engine {
namespace {
struct State {
    SkyMaterial sky;
    Color ambientSky{0.33f, 0.55f, 0.85f}, ambientEquator{0.78f, 0.86f, 0.93f}, ambientGround{0.42f, 0.40f, 0.38f};
    float intensity = 0.6f;
};
State& S() {
    static State s;
    return s;
}
} // namespace

const SkyMaterial& RenderSettings::sky() { return S().sky; }
void RenderSettings::SetSky(const SkyMaterial& sky) { S().sky = sky; }
Color RenderSettings::ambientSky() { return S().ambientSky; }
Color RenderSettings::ambientEquator() { return S().ambientEquator; }
Color RenderSettings::ambientGround() { return S().ambientGround; }
float RenderSettings::ambientIntensity() { return S().intensity; }
// Negative input is stored as 0; there is no upper limit.
void RenderSettings::SetAmbientIntensity(float intensity) { S().intensity = intensity < 0 ? 0 : intensity; }
void RenderSettings::UpdateEnvironment() {
    State& s = S();
    s.ambientSky = s.sky.top;
    s.ambientEquator = s.sky.horizon;
    s.ambientGround = s.sky.bottom;
}
void RenderSettings::Reset() { S() = State{}; }

} // namespace engine
