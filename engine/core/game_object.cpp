/*
 * Hands each new component and each real change of the active flag on to the owning scene.
 */
#include "engine/core/game_object.h"

#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    // Taken before the move, which leaves `c` null.
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_->OnComponentAttached(ref);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    // An object without a parent counts as having an active one.
    scene_->PropagateActive(*this, p ? p->gameObject().activeInHierarchy() : true);
}

}  // namespace engine
