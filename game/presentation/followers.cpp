/*
 * Moves objects along with a target by mixing the target's values and their own, flag by flag, in
 * Update. Positions go through PickAxes; rotations are mixed as raw quaternion components and then
 * pass through NormalizedOrIdentity, because such a mix need not have unit length.
 */
#include "game/presentation/followers.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace game {

namespace {

// Below this length a mixed quaternion has no meaningful direction.
constexpr float kNearZeroQuaternion = 1e-4f;

engine::Vec3 PickAxes(const engine::Vec3& from, const engine::Vec3& own, bool x, bool y, bool z) {
    return {x ? from.x : own.x, y ? from.y : own.y, z ? from.z : own.z};
}

} // namespace

engine::Quat NormalizedOrIdentity(const engine::Quat& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A NaN length fails the comparison and so gives the identity; isfinite turns away an infinite
    // one, which cannot be divided out.
    if (!(length >= kNearZeroQuaternion) || !std::isfinite(length)) return engine::Identity();
    return engine::MakeQuat(q.x / length, q.y / length, q.z / length, q.w / length);
}

void CopyLocalPosition::Update() {
    engine::GameObject* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    self.SetLocalPosition(PickAxes(t->transform().localPosition(), self.localPosition(), X, Y, Z));
}

void CopyLocalRotation::Update() {
    engine::GameObject* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    const engine::Quat from = t->transform().localRotation();
    const engine::Quat own = self.localRotation();
    // Keeping w changes the angle: a target turned 90° about y (0, 0.707, 0, 0.707) and an own
    // identity mix to (0, 0.707, 0, 1), normalised to (0, 0.577, 0, 0.816), a turn of about 70.5°.
    self.SetLocalRotation(NormalizedOrIdentity(
        engine::MakeQuat(X ? from.x : own.x, Y ? from.y : own.y, Z ? from.z : own.z, own.w)));
}

void CopyTransform::Update() {
    engine::GameObject* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    self.SetPosition(PickAxes(t->transform().position(), self.position(), positionX, positionY, positionZ));
    const engine::Quat from = t->transform().rotation();
    const engine::Quat own = self.rotation();
    self.SetRotation(NormalizedOrIdentity(engine::MakeQuat(rotationX ? from.x : own.x, rotationY ? from.y : own.y,
                                                           rotationZ ? from.z : own.z, rotationW ? from.w : own.w)));
}

void FollowTarget::Update() {
    engine::GameObject* t = target.get();
    if (!t) return;
    engine::Transform& self = transform();
    // The offset is along world axes and does not turn with the target; on a cleared axis it has
    // no effect.
    self.SetPosition(PickAxes(t->transform().position() + offset, self.position(), X, Y, Z));
}

} // namespace game
