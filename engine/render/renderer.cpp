/*
 * Turns a scene's registered components into a RenderQueue and passes it to the back end's Draw.
 * KeepPoses may run before a game frame to record poses; the next Render then blends each recorded
 * pose with the current one. Render resets the statistics, gathers the queue, lets components
 * record their 2D commands, draws both and clears the commands. A back end that draws nothing
 * skips the gathering but still gets its counts and the OnGUI calls.
 */
#include "engine/render/renderer.h"

#include <cmath>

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
    // The walk up the parents matters because a destroy request on an ancestor is not looked up
    // through the component itself.
    if (c.destroyRequested()) return false;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().destroyRequested()) return false;
    return true;
}

// Refills out in list order, reusing its storage from frame to frame.
template <class T>
void Take(std::vector<T*>& out, const std::vector<T*>& listed) {
    out.clear();
    for (T* c : listed)
        if (Live(*c)) out.push_back(c);
}

} // namespace

void Renderer::KeepPoses(Scene& scene, float alpha) {
    if (!drawsScene()) return;
    Scene& world = scene.drawnWorld();
    kept_.clear();
    keptWorld_ = &world;
    // A non-finite alpha becomes 1, which Gather treats as no blending.
    alpha_ = Clamp01(std::isfinite(alpha) ? alpha : 1.0f);
    for (const MeshRenderer* m : world.Registered<MeshRenderer>()) Keep(m->transform());
    for (const BlobShadow* b : world.Registered<BlobShadow>()) Keep(b->transform());
    for (const TextLabel* l : world.Registered<TextLabel>()) Keep(l->transform());
    if (const Camera* c = Camera::Active(world)) Keep(c->transform());
}

// Keyed by transform, so an object with both a mesh and a label keeps a single pose.
void Renderer::Keep(const Transform& t) {
    kept_.insert_or_assign(&t, Pose{t.position(), t.rotation(), t.lossyScale()});
}

namespace {

// Scale applies first, then rotation, then translation; undo in Drawn reverses exactly this order.
Mat4 Compose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    return glm::scale(glm::translate(Mat4(1), position) * glm::mat4_cast(rotation), scale);
}

Vec3 Mix(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// Guards the division by scale in Drawn; an object flattened to zero on one axis is drawn at its
// current matrix.
bool Invertible(const Vec3& s) { return std::abs(s.x) > 1e-8f && std::abs(s.y) > 1e-8f && std::abs(s.z) > 1e-8f; }

} // namespace

// Blends position, rotation and scale separately. An object that went from x = 2 to x = 2.4 is
// drawn at 2.1 for alpha 0.25, while one that moved 1.5 units is past kTeleportDistance and is
// drawn where it stands.
Mat4 Renderer::Drawn(const Transform& t) const {
    const Mat4 now = t.localToWorldMatrix();
    if (!interpolating_) return now;
    const auto it = kept_.find(&t);
    if (it == kept_.end()) return now;
    const Pose& was = it->second;
    const Vec3 position = t.position(), scale = t.lossyScale();
    const Quat rotation = t.rotation();
    if (glm::length(position - was.position) > kTeleportDistance || !Invertible(scale)) return now;
    // The pose between, with whatever of the world matrix a position, rotation and scale do not
    // say (a shear from scaled parents) kept as it is now.
    const Mat4 between = Compose(Mix(was.position, position, alpha_), Slerp(was.rotation, rotation, alpha_),
                                 Mix(was.scale, scale, alpha_));
    // The inverse of the current pose: undo * now leaves just the shear, or the identity when
    // there is none, and between then places it. The conjugate inverts a unit quaternion.
    const Mat4 undo = glm::scale(Mat4(1), 1.0f / scale) * glm::mat4_cast(glm::conjugate(rotation)) *
                      glm::translate(Mat4(1), -position);
    return between * undo * now;
}

void Renderer::PlaceCamera() {
    // Without a camera the view, eye and axes keep their earlier values, so they have meaning only
    // while queue_.camera is set.
    if (!queue_.camera) return;
    const Transform& t = queue_.camera->transform();
    Vec3 position = t.position();
    Quat rotation = t.rotation();
    if (interpolating_)
        if (const auto it = kept_.find(&t);
            it != kept_.end() && glm::length(position - it->second.position) <= kTeleportDistance) {
            position = Mix(it->second.position, position, alpha_);
            rotation = Slerp(it->second.rotation, rotation, alpha_);
        }
    // As Camera::ViewMatrix: our cameras look along +z, GL's along -z.
    queue_.view = glm::scale(Mat4(1), Vec3(1, 1, -1)) *
                  glm::inverse(glm::translate(Mat4(1), position) * glm::mat4_cast(rotation));
    // Eye and axes come from the same blended pose as the view, so what is built from them agrees
    // with it.
    queue_.eye = position;
    queue_.right = rotation * Vec3(1, 0, 0);
    queue_.up = rotation * Vec3(0, 1, 0);
}

void Renderer::Gather(Scene& scene) {
    // Poses kept for another drawn world are ignored, and at alpha 1 the blend would equal the
    // current pose anyway.
    interpolating_ = keptWorld_ == &scene && alpha_ < 1;
    Take(queue_.shadows, scene.Registered<BlobShadow>());
    Take(queue_.particles, scene.Registered<ParticleSystem>());
    Take(queue_.lines, scene.Registered<LineRenderer>());
    Take(queue_.trails, scene.Registered<TrailRenderer>());
    Take(queue_.labels, scene.Registered<TextLabel>());
    queue_.meshes.clear();
    queue_.meshModels.clear();
    // Filled in step so that meshModels[i] belongs to meshes[i]; a renderer without a mesh enters
    // neither.
    for (MeshRenderer* m : scene.Registered<MeshRenderer>())
        if (m->mesh() && Live(*m)) {
            queue_.meshes.push_back(m);
            queue_.meshModels.push_back(Drawn(m->transform()));
        }
    queue_.shadowPositions.clear();
    // Column 3 of the matrix holds the translation.
    for (const BlobShadow* b : queue_.shadows) queue_.shadowPositions.push_back(Vec3(Drawn(b->transform())[3]));
    queue_.labelModels.clear();
    for (const TextLabel* l : queue_.labels) queue_.labelModels.push_back(Drawn(l->transform()));
    queue_.light = nullptr;
    for (DirectionalLight* d : scene.Registered<DirectionalLight>())
        if (Live(*d)) {
            queue_.light = d;
            break;
        }
    // The camera has to be chosen before PlaceCamera, which must run while interpolating_ still
    // holds.
    queue_.camera = Camera::Active(scene);
    PlaceCamera();
    stats_.meshes = static_cast<int>(queue_.meshes.size());
    for (const ParticleSystem* p : queue_.particles) stats_.particles += p->particleCount();
    // The kept poses serve this one frame.
    keptWorld_ = nullptr;
    interpolating_ = false;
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
    // Cleared even when nothing was drawn, or the commands would pile up from frame to frame.
    Draw2D::Clear();
    ++frames_;
}

} // namespace engine
