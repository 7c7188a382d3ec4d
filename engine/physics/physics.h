#pragma once
// Rigid-body physics on Bullet: the world, bodies, colliders, contacts, queries.
//
// Bodies and colliders are components. A Rigidbody makes its object a body; a Collider on the same
// object, or on a child that has no Rigidbody of its own, belongs to the nearest body above it; a
// collider with no body above is static. The scene's PhysicsWorld (a SceneSystem, created on first
// use) steps at Time.fixedDeltaTime inside the frame's fixed steps, writes body poses back into
// transforms (parents before children) and then delivers trigger and collision notifications to
// the components of both objects (and of the body's object when the collider sits on a child).
// Kinematic bodies follow their transforms (and so their parents). Objects that are inactive or
// being destroyed send and receive nothing.
//
// Units, for this library as a whole: lengths in metres (m), masses in kilograms (kg), times in
// seconds (s), angles in radians (joint limits, named so, in degrees), velocities in m/s and rad/s,
// forces in newtons (N), torques in N·m, impulses in N·s. Gravity is −9.81 m/s² on y.
//
// Bullet's headers stay inside this library's .cpp files.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/mesh_data.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

class Rigidbody;
class Collider;
class ConfigurableJoint;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class CollisionDetectionMode { Discrete, Continuous };

struct ContactPoint {
    Vec3 point{0};         // world, m
    Vec3 normal{0};        // pointing from the other collider towards this one
    float separation = 0;  // m, negative when penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision notification reports, seen from the receiving object.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other collider's body, if any
    GameObject* gameObject = nullptr; // the other collider's object
    Transform* transform = nullptr;
    Vec3 relativeVelocity{0};  // m/s, other minus this at first contact (or current, for stay)
    Vec3 impulse{0};           // N·s
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0};  // world, m
    Vec3 normal{0};
    float distance = 0;  // m from the ray's origin
    Transform* transform = nullptr;
};

constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

class PhysicsWorld : public SceneSystem {
public:
    // The world of `scene`, created (and added as a system) on first use.
    static PhysicsWorld& Of(Scene& scene);
    static PhysicsWorld* Current(); // of Scene::Current(), nullptr without a scene

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    int order() const override { return -100; }
    void FixedStep(Scene& scene, float dt) override;

    Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    // Colliders whose shapes reach into the sphere, each once; enabled colliders of active objects
    // on the layers in `layerMask`, triggers included unless `includeTriggers` is false.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                         bool includeTriggers = true);
    // The first collider along the ray within `maxDistance`; triggers are skipped unless asked.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask = kAllLayers, bool includeTriggers = false);
    // Stops (or restores) contacts between two colliders.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const;
    // Stops (or restores) contacts between two layers (0..31).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);

    // Steps the world by `dt` directly (used by FixedStep; tools and tests may call it).
    void Step(float dt);

    // A hash of the simulation's state: every body in the world (its pose and velocities, in
    // creation order) and the number of random draws so far. Two runs that agree on it every step
    // played the same match; the first step where they differ is where they parted.
    std::uint64_t StateHash() const;
    // The number of bodies in each awake island after the last step (in no particular order).
    std::vector<int> IslandSizes() const;
    // The awake island the last step solved `body` in (the bodies of one island share the number),
    // or -1: a static, kinematic or sleeping body, or one of another world.
    int IslandOf(const Rigidbody& body) const;
    // Steps so far in which a crowd made an island too large to solve whole, so it was split.
    std::uint64_t splitSteps() const;

    // Every step's StateHash folded into one, from the step SetStepHashing(true) came before on:
    // two runs with the same stepHashes() over the same hashedSteps() agreed after every step.
    // Off by default (it costs a pass over the bodies per step).
    void SetStepHashing(bool on);
    std::uint64_t stepHashes() const;
    std::uint64_t hashedSteps() const;

    // Islands solved on this many threads (Bullet's task scheduler, one for the process; 1, the
    // default: on the stepping thread). The result is the same bit for bit whatever the count.
    // Call from the main thread between steps; false (and one error) for a count below 1 or
    // without threads; counts above the machine's are cut to it.
    static bool SetSolverThreads(int count);
    static int solverThreads();

    // How long a body must stay below its sleep thresholds before it may sleep (seconds).
    float sleepDelay() const;
    void SetSleepDelay(float seconds); // default 0.5; 0 or less: nothing sleeps

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // kg, > 0
    float drag() const { return drag_; }
    void SetDrag(float drag);  // 1/s: linear damping per second, >= 0
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);  // 1/s: angular damping per second, default 0.05
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);              // kinematic bodies follow their transforms
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radPerSecond); // default 7; applied every step
    CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;              // radians per second, world axes
    void SetAngularVelocity(const Vec3& w);

    // Centre of mass in the body's local space (default: the origin of the object).
    Vec3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const Vec3& local);
    Vec3 worldCenterOfMass() const;

    // Forces and torques in world axes. Force and Acceleration act over the next step;
    // Impulse and VelocityChange change the velocity at once. Non-finite input is refused with
    // one error in the log.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A force applied every step until changed (the engine's continuous-force component in one).
    Vec3 constantForce() const { return constantForce_; }
    void SetConstantForce(const Vec3& force);

    Vec3 position() const;                     // the body's world position
    Quat rotation() const;
    // Moves a body to a pose (kinematic bodies sweep there during the next step).
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    // Sleeping. A body whose speed stays below both thresholds for the world's sleep delay, together
    // with every body it is jointed to or touches, stops being simulated (its velocities read 0)
    // until something wakes it: a non-zero force, impulse or torque, a velocity or constant force
    // that changes, a pose written by game code, a change of mass, gravity, kind or material, a
    // joint on it whose target, drives, limits or motions change or that comes or goes, a body or
    // moving kinematic body touching it, or a collider it rests on moving or going away.
    // A threshold of 0 keeps the body awake.
    bool IsSleeping() const;
    void WakeUp();
    float sleepVelocity() const { return sleepVelocity_; }
    void SetSleepVelocity(float metresPerSecond);     // default 0.2
    float sleepAngularVelocity() const { return sleepAngularVelocity_; }
    void SetSleepAngularVelocity(float radPerSecond); // default 1

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
    bool useGravity_ = true, isKinematic_ = false;
    float maxAngularVelocity_ = 7.0f;
    CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
    Vec3 centerOfMass_{0};
    Vec3 constantForce_{0};
    float sleepVelocity_ = 0.2f, sleepAngularVelocity_ = 1.0f;
    std::unique_ptr<Impl> impl_;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    // Offset of the shape from the object's origin, in local space.
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& c);
    // The body this collider belongs to (its own object's or the nearest above), or nullptr.
    Rigidbody* attachedRigidbody() const;
    // The point on (or inside) the collider closest to `worldPosition`.
    Vec3 ClosestPoint(const Vec3& worldPosition) const;

    // Surface material. Where two colliders touch, the contact uses the average of their
    // frictions (Coulomb coefficient, default 0.6), of their bouncinesses (0 keeps nothing of the
    // approach speed, 1 keeps all of it; default 0) and of their rolling frictions (the lever, in
    // m, of the torque that resists rolling: torque = rolling friction × normal force; default
    // 0). Each collider of a body keeps its own.
    float friction() const { return friction_; }
    void SetFriction(float friction);     // >= 0
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness); // 0..1
    float rollingFriction() const { return rollingFriction_; }
    void SetRollingFriction(float rollingFriction); // >= 0

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

protected:
    Collider();
    // Rebuilds the collision shape after a size change.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_{0};
    float friction_ = 0.6f, bounciness_ = 0, rollingFriction_ = 0;
    std::unique_ptr<Impl> impl_;
};

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void SetSize(const Vec3& s);
private:
    Vec3 size_{1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);
private:
    float radius_ = 0.5f;
};

// A capsule along one local axis: 0 = x, 1 = y (default), 2 = z. `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
private:
    float radius_ = 0.5f, height_ = 2.0f;
    int direction_ = 1;
};

// A static triangle mesh (never on a dynamic body).
class MeshCollider : public Collider {
public:
    const MeshData& mesh() const { return mesh_; }
    void SetMesh(MeshData mesh);
private:
    MeshData mesh_;
};

} // namespace engine
