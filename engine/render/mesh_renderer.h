#pragma once
// The components that put solid things on screen: mesh renderers, the directional light and
// blob shadows. All of them work without a GL context (the null renderer simply draws nothing).
// Like every drawn component they keep themselves in their scene's list of their kind while
// enabled on an active object (draw_lists.cpp), which is what the renderer reads each frame.
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// Draws a shared mesh with the object's world transform and its own material instance.
// Switch it off with SetEnabled(false) (a bomb that vanishes keeps its object and colliders).
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshPtr mesh, Color color = Color::White()) : mesh_(std::move(mesh)) {
        material_.color = color;
    }

    const MeshPtr& mesh() const { return mesh_; }
    void SetMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }
    // This renderer's own material: changing it affects nothing else.
    Material& material() { return material_; }
    const Material& material() const { return material_; }
    void SetColor(const Color& c) { material_.color = c; }
    const Color& color() const { return material_.color; }

    void OnEnable() override;
    void OnDisable() override;

private:
    MeshPtr mesh_;
    Material material_;
};

// The one directional light (the first enabled one is used): it shines along its object's
// forward (+z) direction.
class DirectionalLight : public Component {
public:
    Color color = Color::White();
    float intensity = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
};

// A soft dark disc on the ground under its object, following it. The ground is the horizontal
// plane at `groundHeight`; the disc shrinks and fades as the object rises above it.
class BlobShadow : public Component {
public:
    float radius = 0.5f;
    float groundHeight = 0.0f;
    float opacity = 0.5f;
    // Height above the ground at which the shadow has faded out completely.
    float fadeHeight = 6.0f;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
