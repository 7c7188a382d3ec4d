#include "content/fighter/foot_grip.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"

namespace content {

using engine::Vec3;

void FootGrip::Record(const engine::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Ground") || collision.contacts.empty()) return;
    touching_ = true;
    Vec3 p(0), n(0);
    for (const auto& c : collision.contacts) {
        p += c.point;
        n += c.normal;
    }
    point_ = p / float(collision.contacts.size());
    normal_ = engine::Normalized(n);
    if (glm::length(normal_) < 0.5f) normal_ = Vec3(0, 1, 0);
    normalImpulse_ = std::abs(glm::dot(collision.impulse, normal_));
}

void FootGrip::OnCollisionEnter(const engine::Collision& collision) { Record(collision); }
void FootGrip::OnCollisionStay(const engine::Collision& collision) { Record(collision); }
void FootGrip::OnCollisionExit(const engine::Collision& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag("Ground")) touching_ = false;
}

void FootGrip::FixedUpdate() {
    if (!touching_) return;
    touching_ = false;  // renewed by the next step's contact report
    auto* rb = GetComponent<engine::Rigidbody>();
    const float dt = scene().time().fixedDeltaTime;
    if (!rb || dt <= 0 || normalImpulse_ <= 0) return;
    // Sliding of the foot in the ground's plane. The force acts at the centre of mass (a force at
    // the sole would rock the foot and feed back into the slide) and takes away at most 80 % of the
    // slide per step, so it cannot overshoot; the friction bound caps it.
    const Vec3 v = rb->velocity();
    const Vec3 slide = v - glm::dot(v, normal_) * normal_;
    const float speed = glm::length(slide);
    if (speed < minSlideSpeed) return;
    const float maxForce = extraFriction * normalImpulse_ / dt;
    const float force = std::min(maxForce, 0.8f * rb->mass() * speed / dt);
    rb->AddForce(-slide / speed * force, engine::ForceMode::Force);
}

} // namespace content
