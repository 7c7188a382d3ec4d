// Trigger and collision notifications after a step: the touching points are collected, the pairs
// compared with the last step's, and what began, went on or ended delivered to the components.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

// One notification for the components on one side of a pair.
struct PhysicsWorld::Impl::Delivery {
    enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
    Kind kind;
    Handle<Collider> self, other;
    Collision collision;
};

namespace {

using Kind = PhysicsWorld::Impl::Delivery::Kind;

// The collider's body. Right after a step the world is as Sync left it, so a collider in a
// body's compound names its body itself; others (triggers on bodies) look it up.
Rigidbody* BodyOf(const Collider::Impl& c) { return c.body ? c.body : c.owner->attachedRigidbody(); }

Vec3 BodyVelocity(const Collider::Impl& c, bool beforeStep) {
    const Rigidbody* body = BodyOf(c);
    if (!body || !body->impl()->inWorld) return Vec3(0);
    if (beforeStep && !body->isKinematic()) return FromBt(body->impl()->velocityBeforeStep);
    return body->velocity();
}

bool CanTakePart(const Collider* c) {
    return c && c->isActiveAndEnabled() && !c->destroyRequested() && !c->gameObject().destroyRequested();
}

// A pair's key: the two colliders' serials, smaller first.
std::pair<std::uint64_t, std::uint64_t> KeyOf(const Collider::Impl& a, const Collider::Impl& b) {
    return a.serial < b.serial ? std::pair(a.serial, b.serial) : std::pair(b.serial, a.serial);
}

// Whether a component of `go` may act on the notification `kind` (one not yet reached counts).
bool Listens(const GameObject& go, unsigned char kind) {
    for (const auto& c : go.components())
        if (!c->IgnoresNotification(kind)) return true;
    return false;
}

template <class F>
void DeliverTo(GameObject& go, F call) {
    std::vector<Handle<Component>> receivers;
    for (const auto& c : go.components()) receivers.emplace_back(c.get());
    for (auto& h : receivers) {
        Component* c = h.get();
        if (c && c->isActiveAndEnabled() && !c->destroyRequested() && !go.destroyRequested()) call(*c);
    }
}

} // namespace

void PhysicsWorld::Impl::Notify() {
    std::vector<Delivery> deliveries;
    CollectTouching();
    DiffPairs(deliveries);
    Deliver(deliveries);
}

void PhysicsWorld::Impl::CollectTouching() {
    touchPoints.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const CollisionRecord* r0 = RecordOf(m->getBody0());
        const CollisionRecord* r1 = RecordOf(m->getBody1());
        if (!r0 || !r1) continue;
        const bool trigger = r0->trigger || r1->trigger;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            Collider::Impl* c0 = r0->ChildAt(pt.m_index0);
            Collider::Impl* c1 = r1->ChildAt(pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !CollidersMayTouch(*c0, *c1)) continue;
            const bool swapped = c1->serial < c0->serial;
            const Vec3 on0 = FromBt(pt.getPositionWorldOnA()), on1 = FromBt(pt.getPositionWorldOnB());
            const Vec3 normal = FromBt(pt.m_normalWorldOnB); // from body 1 towards body 0
            touchPoints.push_back({KeyOf(*c0, *c1), swapped ? c1 : c0, swapped ? c0 : c1, trigger, swapped ? on1 : on0,
                                   swapped ? on0 : on1, swapped ? -normal : normal, pt.getDistance(),
                                   pt.getAppliedImpulse()});
        }
    }
    // One entry per collider pair, in the order of their keys; its points in the order found.
    std::stable_sort(touchPoints.begin(), touchPoints.end(),
                     [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });
    touching.clear();
    for (size_t i = 0; i < touchPoints.size();) {
        size_t j = i;
        while (j < touchPoints.size() && touchPoints[j].key == touchPoints[i].key) ++j;
        const TouchPoint& p = touchPoints[i];
        touching.push_back(PairState{p.key, p.a, p.b, p.trigger, i, p.trigger ? 0 : j - i});
        i = j;
    }
}

void PhysicsWorld::Impl::DiffPairs(std::vector<Delivery>& deliveries) {
    auto emit = [&](Kind kind, const PairState& t, bool firstContact) {
        static constexpr unsigned char kIdleBit[6] = {Component::kIdleTriggerEnter,   Component::kIdleTriggerStay,
                                                      Component::kIdleTriggerExit,    Component::kIdleCollisionEnter,
                                                      Component::kIdleCollisionStay,  Component::kIdleCollisionExit};
        const unsigned char bit = kIdleBit[static_cast<int>(kind)];
        for (int side = 0; side < 2; ++side) {
            Collider::Impl* self = side == 0 ? t.a : t.b;
            Collider::Impl* other = side == 0 ? t.b : t.a;
            // Nobody on this side listens: no contacts to gather (the feet on the ground, most of
            // the time).
            const Rigidbody* listenerBody = self->owner->attachedRigidbody();
            if (!Listens(self->owner->gameObject(), bit) &&
                !(listenerBody && &listenerBody->gameObject() != &self->owner->gameObject() &&
                  Listens(listenerBody->gameObject(), bit)))
                continue;
            Delivery d{kind, self->owner, other->owner, {}};
            if (!t.trigger) {
                Collision& c = d.collision;
                c.collider = other->owner;
                c.rigidbody = BodyOf(*other);
                c.gameObject = &other->owner->gameObject();
                c.transform = &other->owner->transform();
                c.relativeVelocity = BodyVelocity(*other, firstContact) - BodyVelocity(*self, firstContact);
                const float sign = side == 0 ? 1.0f : -1.0f;
                for (size_t i = t.firstPoint; i < t.firstPoint + t.pointCount; ++i) {
                    const TouchPoint& p = touchPoints[i];
                    c.contacts.push_back(
                        {side == 0 ? p.onA : p.onB, p.normal * sign, p.separation, self->owner, other->owner});
                    c.impulse += p.normal * (sign * p.impulse);
                }
            }
            deliveries.push_back(std::move(d));
        }
    };
    // Both lists are sorted by key: a walk through the two finds the pairs that go on, begin and end.
    size_t last = 0;
    for (const PairState& t : touching) {
        while (last < pairs.size() && pairs[last].key < t.key) ++last;
        const bool known = last < pairs.size() && pairs[last].key == t.key;
        if (t.trigger) emit(known ? Kind::TriggerStay : Kind::TriggerEnter, t, !known);
        else emit(known ? Kind::CollisionStay : Kind::CollisionEnter, t, !known);
    }
    size_t now = 0;
    for (const PairState& old : pairs) {
        while (now < touching.size() && touching[now].key < old.key) ++now;
        if (now < touching.size() && touching[now].key == old.key) continue;
        // A collider that was switched off or deactivated takes its pairs away silently.
        if (!CanTakePart(old.a->owner) || !CanTakePart(old.b->owner)) continue;
        PairState t = old;
        t.pointCount = 0;
        emit(old.trigger ? Kind::TriggerExit : Kind::CollisionExit, t, false);
    }
    pairs.swap(touching);
}

void PhysicsWorld::Impl::Deliver(std::vector<Delivery>& deliveries) {
    for (Delivery& d : deliveries) {
        Collider* self = d.self.get();
        Collider* other = d.other.get();
        if (!CanTakePart(self) || !CanTakePart(other)) continue;
        auto call = [&](Component& c) {
            switch (d.kind) {
            case Kind::TriggerEnter: c.OnTriggerEnter(*other); break;
            case Kind::TriggerStay: c.OnTriggerStay(*other); break;
            case Kind::TriggerExit: c.OnTriggerExit(*other); break;
            case Kind::CollisionEnter: c.OnCollisionEnter(d.collision); break;
            case Kind::CollisionStay: c.OnCollisionStay(d.collision); break;
            case Kind::CollisionExit: c.OnCollisionExit(d.collision); break;
            }
        };
        DeliverTo(self->gameObject(), call);
        Rigidbody* body = self->attachedRigidbody();
        if (body && &body->gameObject() != &self->gameObject() && CanTakePart(self))
            DeliverTo(body->gameObject(), call);
    }
}

} // namespace engine
