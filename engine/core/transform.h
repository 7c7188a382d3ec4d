#pragma once
// The position, rotation and scale of a scene object, relative to its parent.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local pose (relative to the parent).
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) { localPosition_ = p; Touch(); }
    void SetLocalRotation(const Quat& q) { localRotation_ = Normalized(q); Touch(); }
    void SetLocalScale(const Vec3& s) { localScale_ = s; Touch(); }
    Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { localRotation_ = Euler(e); Touch(); }

    // Change stamps, from one counter shared by every transform (a larger stamp is a later
    // change): `version` is the last write to this local pose or parent, `poseVersion` the
    // latest of this one and its parents', so the world pose cannot have changed while it
    // stays at or below a stamp read before. Lets the physics skip transforms nobody moved.
    std::uint64_t version() const { return version_; }
    std::uint64_t poseVersion() const {
        std::uint64_t v = version_;
        for (const Transform* p = parent_; p; p = p->parent_) v = p->version_ > v ? p->version_ : v;
        return v;
    }
    static std::uint64_t latestVersion() { return counter_; }

    // World pose (each remembered until this transform or a parent changes).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
    Vec3 TransformVector(const Vec3& local) const; // with scale
    Mat4 localToWorldMatrix() const;

    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    // Rotates by Euler angles about the local axes (the usual in-place rotate).
    void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(localRotation_ * Euler(eulerDegrees)); }
    void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

    // Hierarchy. With `worldPositionStays` the world pose is kept; otherwise the local pose is.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Child by name, or a path of names separated by '/'; nullptr when absent.
    Transform* Find(const std::string& path) const;
    // First descendant (depth first) with this name; nullptr when absent.
    Transform* FindDeep(const std::string& name) const;
    bool IsChildOf(const Transform& other) const;
    Transform& root();
    int GetSiblingIndex() const;

private:
    friend class GameObject;
    friend class Scene;
    void Touch() { version_ = ++counter_; }
    inline static std::uint64_t counter_ = 0;
    std::uint64_t version_ = 0;
    static constexpr std::uint64_t kNever = ~std::uint64_t(0);
    mutable std::uint64_t positionStamp_ = kNever, rotationStamp_ = kNever; // poseVersion they were made at
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
};

} // namespace engine
