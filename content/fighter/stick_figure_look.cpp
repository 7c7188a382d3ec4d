/*
 * Redraws a fighter's figure each frame from where its segments stand. LateUpdate asks FarSide
 * once which side is turned away, then PlaceSpans stretches the limb meshes between segment points
 * and Shade tints the renderers. Hits come in separately, through the listeners added in Start:
 * they only set a timer on a flash part, which the next Shade turns into colour.
 */
#include "content/fighter/stick_figure_look.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/fighter/body_part.h"

namespace content {

using engine::Color;
using engine::Vec3;

namespace {

float Luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The colour a far-side part is hazed towards, for a part of colour `c`.
Color HazeFor(const Color& c) {
    // Pure red has a luminance of 0.2126 and goes to grey; pure green has 0.7152 and goes to
    // black.
    return Luminance(c) < 0.3f ? Color(0.45f, 0.47f, 0.52f) : Color(0, 0, 0);
}

} // namespace

Vec3 StickFigureLook::PointIn(const engine::GameObject& space, const engine::GameObject& owner, const Vec3& local) {
    return space.transform().InverseTransformPoint(owner.transform().TransformPoint(local));
}

bool StickFigureLook::IsFarSide(float side) const { return IsFar(side, FarSide()); }

int StickFigureLook::FarSide() const {
    const engine::GameObject* h = hip.get();
    if (!h) return 0;
    const Vec3 centre = h->transform().position();
    // Without a camera the fight is watched from −z.
    Vec3 toEye(0, 0, -1);
    if (engine::Camera* camera = engine::Camera::Active(const_cast<engine::Scene&>(scene())))
        toEye = camera->transform().position() - centre;
    const float d = glm::dot(h->transform().right(), toEye);
    // Only the sign counts, so toEye need not be normalised. With right at (0, 0, 1) and the eye
    // towards −z, d is negative and the +x side is far. Exactly 0 leaves neither side far.
    return d < 0 ? 1 : (d > 0 ? -1 : 0);
}

void StickFigureLook::Start() {
    if (subscribed_) return;
    for (FlashPart& f : flashParts)
        if (game::BodyPart* part = f.part.get()) part->onPhysicalImpacted.Add(this, &StickFigureLook::OnPartImpacted);
    subscribed_ = true;
}

void StickFigureLook::OnDestroy() {
    if (!subscribed_) return;
    // Walks the same list as Start, so flashParts must keep its entries in between: one added
    // later has no listener, one taken out stays subscribed.
    for (FlashPart& f : flashParts)
        if (game::BodyPart* part = f.part.get())
            part->onPhysicalImpacted.Remove(this, &StickFigureLook::OnPartImpacted);
    subscribed_ = false;
}

void StickFigureLook::OnPartImpacted(game::BodyPart* part) {
    for (FlashPart& f : flashParts)
        if (f.part.get() == part) f.left = flashSeconds;
}

void StickFigureLook::LateUpdate() {
    // Which side is away from the camera, once a frame for every part.
    const int far = FarSide();
    PlaceSpans(far);
    Shade(far);
}

void StickFigureLook::PlaceSpans(int far) {
    for (const Span& s : spans) {
        engine::GameObject* mesh = s.mesh.get();
        const engine::GameObject* from = s.from.get();
        const engine::GameObject* to = s.to.get();
        if (!mesh || !from || !to) continue;
        const Vec3 a = from->transform().TransformPoint(s.fromPoint);
        const Vec3 b = to->transform().TransformPoint(s.toPoint);
        const Vec3 along = b - a;
        const float length = glm::length(along);
        // Keep the turn of the segment the mesh hangs under about the limb's own axis.
        const engine::Transform* parent = mesh->transform().parent();
        const engine::Quat frame = parent ? parent->rotation() : engine::Identity();
        engine::Quat rotation = frame;
        // The shortest turn from the parent's y axis onto the limb. Points that coincide give no
        // direction, so the mesh then keeps the parent's rotation and nothing is divided by zero.
        if (length > 1e-5f) rotation = engine::FromToRotation(frame * Vec3(0, 1, 0), along / length) * frame;
        mesh->transform().SetPositionAndRotation((a + b) * 0.5f, rotation);
        const float width = IsFar(s.side, far) ? farThickness : 1.0f;
        // With radius 0.1 and height 1.2, points 1.0 apart give a y scale of 1, points 1.6 apart
        // 1.5.
        mesh->transform().SetLocalScale(Vec3(width, (length + 2 * s.radius) / s.height, width));
    }
}

void StickFigureLook::Shade(int far) {
    // Cleared first: a flash renderer that is no side part gets no haze below to overwrite last
    // frame's flash.
    for (const FlashPart& f : flashParts)
        for (const auto& handle : f.renderers)
            if (engine::MeshRenderer* r = handle.get()) r->material().overlay.a = 0;
    for (const SidePart& p : sideParts) {
        engine::MeshRenderer* r = p.renderer.get();
        if (!r) continue;
        Color haze = HazeFor(r->color());
        haze.a = IsFar(p.side, far) ? farHaze : 0.0f;
        r->material().overlay = haze;
    }
    // A flash lasts the same on screen in slow motion.
    const float dt = scene().time().unscaledDeltaTime;
    for (FlashPart& f : flashParts) {
        if (f.left <= 0) continue;
        f.left -= dt;
        Color c = flashColor;
        c.a *= f.left > 0 ? f.left / flashSeconds : 0.0f;
        // The stronger overlay wins: over a haze of 0.4, a flash that starts at 0.85 shows until
        // about 0.07 of its 0.15 seconds are left.
        for (const auto& handle : f.renderers)
            if (engine::MeshRenderer* r = handle.get(); r && c.a > r->material().overlay.a) r->material().overlay = c;
    }
}

} // namespace content
