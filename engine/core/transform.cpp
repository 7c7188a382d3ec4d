/*
 * Stores each transform's pose relative to its parent and works out world values by recursing up
 * the parent chain. World position and rotation are cached with the poseVersion() stamp they were
 * computed under, while scale and matrices are computed on each call. The setters turn world
 * values into local ones and then call Touch(), as must any code that changes a local value or
 * parent_.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    const std::uint64_t stamp = poseVersion();
    if (positionStamp_ != stamp) {
        worldPosition_ = parent_->TransformPoint(localPosition_);
        positionStamp_ = stamp;
    }
    return worldPosition_;
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    const std::uint64_t stamp = poseVersion();
    if (rotationStamp_ != stamp) {
        // Normalised at each level so that rounding errors do not build up along a deep chain.
        worldRotation_ = Normalized(parent_->rotation() * localRotation_);
        rotationStamp_ = stamp;
    }
    return worldRotation_;
}

// Multiplies scales per axis and ignores rotation, so it is only approximate below a rotated,
// unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quat& q) {
    localRotation_ = parent_ ? Normalized(glm::inverse(parent_->rotation()) * q) : Normalized(q);
    Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

// Scales, rotates, then moves: with scale 2, no rotation and position (5,0,0), the point (1,0,0)
// becomes (7,0,0) in the parent.
Vec3 Transform::TransformPoint(const Vec3& local) const {
    const Vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse order, outermost ancestor first.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to zero cannot be inverted, so it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

// Leaves out the translation, so it suits offsets and directions; scale still changes the length.
Vec3 Transform::TransformVector(const Vec3& local) const {
    const Vec3 v = localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformVector(v) : v;
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 m =
        glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 d = target - position();
    // A target at nearly the same place gives no direction, so the rotation is left alone.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(*this)) return; // would make a cycle
    // The world pose must be read before parent_ changes, because afterwards it would be computed
    // through the new parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    Touch();
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // Under a parent scaled to zero on an axis, the world scale itself is taken. Otherwise a
        // world scale of 6 below a parent scale of 2 gives a local 3.
        auto safeDiv = [](float a, float s) { return s != 0 ? a / s : a; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        Touch();
    }
    // Active state is inherited, so the new parent's state is passed down; a root counts as having
    // an active parent.
    owner_->scene().PropagateActive(*owner_, parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

// Resolves one path part per level: "a/b" looks for "b" below a child named "a". If several
// children share the name, the next one is tried when the rest of the path fails in the first.
Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name() != head) continue;
        if (slash == std::string::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

// Searches depth first, so a match deep under an earlier child wins over a later direct child.
Transform* Transform::FindDeep(const std::string& name) const {
    for (Transform* c : children_) {
        if (c->gameObject().name() == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

// A transform counts as a child of itself here.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A root has no sibling list and reports 0.
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

} // namespace engine
