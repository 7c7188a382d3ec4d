/*
 * Reduces the simulation state to one 64-bit number, so that two runs can be compared by value.
 * StateHash feeds the poses and velocities of the bodies in the world, then the random draw count,
 * through Fnv1a. FoldStepHash chains such results into a running hash, which SetStepHashing
 * restarts when hashing is switched on.
 */
#include <cstring>

#include <btBulletDynamicsCommon.h>

#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"

namespace engine {
namespace {

// FNV-1a over 64 bits: simple, and the same on every build.
struct Fnv1a {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the bit pattern, so 0.0 and -0.0 count as different. The copy relies on btScalar
    // being a 32-bit float.
    void Float(btScalar f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Vector(const btVector3& v) {
        Float(v.x());
        Float(v.y());
        Float(v.z());
    }
    void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
};

} // namespace

std::uint64_t PhysicsWorld::StateHash() const {
    Fnv1a hash;
    std::uint64_t index = 0; // not the serial: bodies made before a match (menus) must not count
    // The order of `bodies` is part of the result.
    for (const Rigidbody::Impl* body : impl_->bodies) {
        if (!body->inWorld || !body->rb) continue;
        const btRigidBody& rb = *body->rb;
        const btTransform& pose = rb.getWorldTransform();
        hash.U64(index++);
        hash.Vector(pose.getOrigin());
        for (int row = 0; row < 3; ++row) hash.Vector(pose.getBasis()[row]);
        hash.Vector(rb.getLinearVelocity());
        hash.Vector(rb.getAngularVelocity());
    }
    hash.U64(Random::DrawCount());
    return hash.h;
}

void PhysicsWorld::Impl::FoldStepHash() {
    Fnv1a fold;
    // Continues from the stored value, so the order of steps matters too.
    fold.h = stepHashes;
    fold.U64(owner->StateHash());
    stepHashes = fold.h;
    ++hashedSteps;
}

void PhysicsWorld::SetStepHashing(bool on) {
    // Switching on twice does not restart the count.
    if (on && !impl_->hashSteps) {
        impl_->stepHashes = Fnv1a{}.h;
        impl_->hashedSteps = 0;
    }
    impl_->hashSteps = on;
}

std::uint64_t PhysicsWorld::stepHashes() const { return impl_->stepHashes; }
std::uint64_t PhysicsWorld::hashedSteps() const { return impl_->hashedSteps; }

} // namespace engine
