#pragma once
// A relay on a weapon's child collider: forwards the contacts of that collider to the weapon, with
// the relay's own scene object as the source. Both events start with one do-nothing handler.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/physics.h"

namespace game {

class PhysicEvent : public engine::Component {
public:
    PhysicEvent() {
        collisionEnter.Add([](engine::GameObject*, const engine::Collision&) {});
        triggerEnter.Add([](engine::GameObject*, engine::Collider*) {});
    }

    engine::Event<engine::GameObject*, const engine::Collision&> collisionEnter;
    engine::Event<engine::GameObject*, engine::Collider*> triggerEnter;

    void OnCollisionEnter(const engine::Collision& collision) override {
        collisionEnter.Invoke(&gameObject(), collision);
    }
    void OnTriggerEnter(engine::Collider& other) override { triggerEnter.Invoke(&gameObject(), &other); }
};

} // namespace game
