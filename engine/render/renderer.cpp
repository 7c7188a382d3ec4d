#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"

namespace engine {

namespace {

// Whether a listed component still draws this frame: it, its object or one above it may have
// been destroyed since it entered its list (it leaves at the end of the frame).
bool Live(const Component& c) {
    if (c.destroyRequested()) return false;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().destroyRequested()) return false;
    return true;
}

template <class T>
void Take(std::vector<T*>& out, const std::vector<T*>& listed) {
    out.clear();
    for (T* c : listed)
        if (Live(*c)) out.push_back(c);
}

} // namespace

void Renderer::Gather(Scene& scene) {
    Take(queue_.shadows, scene.Registered<BlobShadow>());
    Take(queue_.particles, scene.Registered<ParticleSystem>());
    Take(queue_.lines, scene.Registered<LineRenderer>());
    Take(queue_.trails, scene.Registered<TrailRenderer>());
    Take(queue_.labels, scene.Registered<TextLabel>());
    queue_.meshes.clear();
    for (MeshRenderer* m : scene.Registered<MeshRenderer>())
        if (m->mesh() && Live(*m)) queue_.meshes.push_back(m);
    queue_.light = nullptr;
    for (DirectionalLight* d : scene.Registered<DirectionalLight>())
        if (Live(*d)) {
            queue_.light = d;
            break;
        }
    queue_.camera = Camera::Active(scene);
    stats_.meshes = static_cast<int>(queue_.meshes.size());
    for (const ParticleSystem* p : queue_.particles) stats_.particles += p->particleCount();
}

void Renderer::Render(Scene& scene) {
    stats_ = RenderStats{};
    Scene& world = scene.drawnWorld();
    if (drawsScene()) {
        Gather(world);
    } else {
        for (const MeshRenderer* m : world.Registered<MeshRenderer>()) stats_.meshes += m->mesh() && Live(*m);
        for (const ParticleSystem* p : world.Registered<ParticleSystem>()) stats_.particles += p->particleCount();
    }
    // The immediate-mode pass, after the scene is gathered; what it records is drawn on top.
    scene.SendOnGUI();
    stats_.guiCommands = static_cast<int>(Draw2D::commands().size());
    if (drawsScene()) Draw(queue_, Draw2D::commands(), stats_);
    Draw2D::Clear();
    ++frames_;
}

} // namespace engine
