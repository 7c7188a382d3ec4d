/*
 * Turns the scene into one frame's draw lists and passes them to the back end. Render empties the
 * queue, walks the active objects once to sort their enabled components by type, runs the OnGUI
 * calls, and then gives Draw both the queue and the recorded 2D commands. The queue holds plain
 * pointers that are only meant for the frame that gathered them.
 */
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_label.h"

namespace engine {

void Renderer::Render(Scene& scene) {
    queue_.meshes.clear();
    queue_.shadows.clear();
    queue_.particles.clear();
    queue_.lines.clear();
    queue_.trails.clear();
    queue_.labels.clear();
    queue_.camera = Camera::Active(scene);
    queue_.light = nullptr;
    stats_ = RenderStats{};

    // Handlers are collected here and called later, so none runs while the scene's object list is
    // being iterated.
    std::vector<Component*> gui;
    for (const auto& object : scene.objects()) {
        if (!object->activeInHierarchy() || object->destroyRequested()) continue;
        for (Component* c : object->GetComponents<Component>()) {
            if (!c->enabled()) continue;
            gui.push_back(c);
            if (auto* m = dynamic_cast<MeshRenderer*>(c)) {
                // A renderer without a mesh is neither drawn nor counted, yet it still gets its
                // OnGUI.
                if (m->mesh()) queue_.meshes.push_back(m);
            } else if (auto* p = dynamic_cast<ParticleSystem*>(c)) {
                queue_.particles.push_back(p);
                stats_.particles += p->particleCount();
            } else if (auto* l = dynamic_cast<LineRenderer*>(c)) {
                queue_.lines.push_back(l);
            } else if (auto* t = dynamic_cast<TrailRenderer*>(c)) {
                queue_.trails.push_back(t);
            } else if (auto* s = dynamic_cast<BlobShadow*>(c)) {
                queue_.shadows.push_back(s);
            } else if (auto* x = dynamic_cast<TextLabel*>(c)) {
                queue_.labels.push_back(x);
            } else if (auto* d = dynamic_cast<DirectionalLight*>(c)) {
                // The first enabled light in scene order wins.
                if (!queue_.light) queue_.light = d;
            }
        }
    }
    stats_.meshes = static_cast<int>(queue_.meshes.size());

    // The immediate-mode pass, after the scene is gathered; what it records is drawn on top.
    for (Component* c : gui) c->OnGUI();
    stats_.guiCommands = static_cast<int>(Draw2D::commands().size());
    stats_.drawCalls = Draw(queue_, Draw2D::commands());
    // Must follow Draw, which receives the command list by reference.
    Draw2D::Clear();
    ++frames_;
}

} // namespace engine
