#pragma once
// Private to engine/physics: the Bullet side of worlds, bodies, colliders and joints.
//
// A Bullet collision object carries a compound shape, the one shape of its collider bare (a body
// of one centred convex collider, a static or trigger collider of its own), or an empty shape for
// a body without colliders. A contact or query names the child shape it touched, or none for a
// bare shape, and through the record's children the Collider. Solid colliders of a body are the
// children of the body's compound; a static collider and every trigger collider get a collision
// object of their own (triggers never push anything, so they cannot share a compound with solid
// shapes).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"

namespace engine {

class JointConstraint;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return MakeQuat(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// A contact closer than this counts as touching (Bullet keeps points up to its breaking threshold).
constexpr float kContactOffset = 0.01f;

inline bool IsFinite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
inline bool IsFinite(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return IsFinite(t.getOrigin()) && IsFinite(m[0]) && IsFinite(m[1]) && IsFinite(m[2]);
}
// The same pose, bit for bit.
inline bool SameRotation(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] && a.getBasis()[1] == b.getBasis()[1] &&
           a.getBasis()[2] == b.getBasis()[2];
}

template <class T>
void Erase(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

// What a Bullet collision object stands for; its user pointer points here.
struct CollisionRecord {
    Rigidbody* body = nullptr;             // the owning body, none for static colliders
    bool trigger = false;
    std::vector<Collider::Impl*> children; // child i of the compound is children[i]; one for a bare shape
    Collider::Impl* ChildAt(int index) const {
        if (children.size() == 1) return children[0];
        return index >= 0 && static_cast<size_t>(index) < children.size() ? children[static_cast<size_t>(index)]
                                                                          : nullptr;
    }

    // What the broadphase pair filter asks of every pair it is offered, kept here so that it reads
    // nothing else (Refresh; again when a layer, a shape or an ignored pair changes).
    bool dynamic = false;          // a body that is not kinematic
    Collider::Impl* only = nullptr; // the collider of a bare shape
    int layer = -1;                 // its object's layer
    bool ignores = false;           // it has pairs told to ignore each other
    void Refresh(const btCollisionObject& object);
};

inline CollisionRecord* RecordOf(const btCollisionObject* o) {
    return o ? static_cast<CollisionRecord*>(o->getUserPointer()) : nullptr;
}

// A kinematic body reads its pose from here when Bullet steps (Bullet derives its velocity).
struct KinematicMotionState : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override {}
};

struct Collider::Impl {
    Collider* owner = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    std::uint64_t serial = 0;
    bool wanted = false;    // enabled and active in the hierarchy
    bool dirty = true;      // the shape must be rebuilt
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    Rigidbody* body = nullptr; // the body whose compound holds this shape, if any

    // Own collision object (static colliders and triggers), carrying the shape bare.
    std::unique_ptr<btCollisionObject> object;
    CollisionRecord record;
    bool inWorld = false;
    btTransform lastPose = btTransform::getIdentity();
    int ignoredPairs = 0; // pairs with this collider told to ignore each other
};

struct Rigidbody::Impl {
    Rigidbody* owner = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    std::uint64_t serial = 0;
    bool wanted = false; // enabled and active in the hierarchy
    bool dirty = true;   // shape, mass or kind changed: rebuild and re-add
    bool inWorld = false;

    KinematicMotionState motion;
    btEmptyShape empty;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    CollisionRecord record;
    std::vector<Collider::Impl*> children;
    btVector3 inertiaPerMass{0.1f, 0.1f, 0.1f};
    float smallestExtent = 0.1f;

    // The transform's world pose as last written (or read), to see game code moving it, and the
    // transform stamp it was read at: while the stamp is not passed, nobody moved the transform.
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    bool hasLastPose = false;
    std::uint64_t seenVersion = 0;
    btTransform lastWritten = btTransform::getIdentity(); // the Bullet frame the transform holds
    btTransform lastFinite = btTransform::getIdentity();
    btVector3 velocityBeforeStep{0, 0, 0};
    int depth = 0;

    Impl();
    // Wakes the body (and what it is jointed to) if it is in a world.
    void Wake();
    // The Bullet frame of the body: the object's world pose moved to the centre of mass.
    btTransform FrameFromTransform() const;
    void ApplyMassProperties();
    void ApplyGravityFlag();
};

struct ConfigurableJoint::Impl {
    ConfigurableJoint* owner = nullptr;
    PhysicsWorld::Impl* world = nullptr;
    std::uint64_t serial = 0;
    bool wanted = false;
    bool inWorld = false;
    bool rebuild = false;
    bool orphaned = false; // a linked body was destroyed: no constraint until rebuilt
    std::unique_ptr<JointConstraint> constraint;
    btRigidBody* rbA = nullptr;
    btRigidBody* rbB = nullptr; // none for a world joint

    ~Impl();
    // Creates the constraint in the pose of this moment; false while a body is not in the world.
    bool CreateConstraint();
    // Copies the component's motions, limits, drives and target into the constraint; true when
    // any of them differs from what the constraint had.
    bool CopySettings(float step, float erp);
};

struct PhysicsWorld::Impl {
    PhysicsWorld* owner = nullptr;
    Scene* scene = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::uint64_t nextSerial = 1;
    std::vector<Rigidbody::Impl*> bodies;        // creation order
    std::vector<Rigidbody::Impl*> writeOrder;    // in world, parents before children
    std::vector<btRigidBody*> kinematicBodies;   // in the world, as the sync before this step found them
    int sweptBodies = 0;                         // of those in the world, how many sweep (continuous collision)
    std::vector<Collider::Impl*> colliders;      // creation order
    std::vector<Collider::Impl*> ownObjects;     // of those, the ones in the world with objects of their own
    std::vector<ConfigurableJoint::Impl*> joints; // creation order
    bool topologyDirty = true;

    // Collider pairs told to ignore each other, by serials (smaller first); asked of every pair
    // the broadphase finds, so a lookup that does not grow with the count.
    struct SerialPairHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& k) const {
            return std::hash<std::uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
        }
    };
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, SerialPairHash> ignoredPairs;
    std::uint32_t layerMasks[32];
    float sleepDelay = 0.5f;
    bool hashSteps = false;       // fold every step's state hash into stepHashes
    std::uint64_t stepHashes = 0, hashedSteps = 0;
    std::uint64_t splitSteps = 0; // steps whose largest island was split (dynamics_world.cpp)

    // A touching pair, keyed by collider serials (smaller first); in this step's list, its points
    // are touchPoints[firstPoint, firstPoint + pointCount) (none for a trigger).
    struct PairState {
        std::pair<std::uint64_t, std::uint64_t> key;
        Collider::Impl* a = nullptr;
        Collider::Impl* b = nullptr;
        bool trigger = false;
        size_t firstPoint = 0, pointCount = 0;
    };
    // The pairs touching after the last step and after this one, each sorted by key; the two
    // lists trade places at the end of a step, so neither is made anew.
    std::vector<PairState> pairs, touching;
    // The touching points of this step, one entry per point, kept between steps for their room.
    struct TouchPoint {
        std::pair<std::uint64_t, std::uint64_t> key;
        Collider::Impl* a;
        Collider::Impl* b;
        bool trigger;
        Vec3 onA, onB, normal; // normal from b towards a
        float separation, impulse;
    };
    std::vector<TouchPoint> touchPoints;

    Impl(PhysicsWorld& owner, Scene& scene);
    ~Impl();

    void Register(Rigidbody::Impl& b);
    void Register(Collider::Impl& c);
    void Register(ConfigurableJoint::Impl& j);
    void Unregister(Rigidbody::Impl& b);
    void Unregister(Collider::Impl& c);
    void Unregister(ConfigurableJoint::Impl& j);

    // Brings Bullet's world in line with the components (membership, shapes, joints).
    void Sync();
    bool CollidersMayTouch(const Collider::Impl& a, const Collider::Impl& b) const;
    bool LayersMayTouch(int a, int b) const {
        return a < 0 || a > 31 || b < 0 || b > 31 || ((layerMasks[a] >> b) & 1u) != 0;
    }
    // The records of the objects that hold the collider (its body's, or its own).
    void RefreshRecordsOf(Collider::Impl& c);
    std::uint64_t seenLayerChanges = 0;
    bool IsIgnored(std::uint64_t a, std::uint64_t b) const;
    void Step(float dt);

    // Waking. A sleeping body wakes together with every body jointed to it (so all of them take
    // part in the whole coming step); an awake one only restarts its sleep delay.
    void Wake(btRigidBody& rb);
    void WakeAll();
    // Bodies with contacts against `object` (it is about to go away or change).
    void WakeTouching(const btCollisionObject& object);
    // Bodies whose bounds overlap the box.
    void WakeInBox(const btVector3& lo, const btVector3& hi);
    // What a change of the collider's shape, pose or material affects: its body, or for a
    // collider of its own, the bodies touching it.
    void WakeAround(Collider::Impl& c);

    // One notification for the components on one side of a touching pair (physics_notify.cpp).
    struct Delivery;

private:
    void SyncColliderObject(Collider::Impl& c, bool standalone);
    void RebuildBody(Rigidbody::Impl& b, std::vector<Collider::Impl*> children);
    void RemoveBodyFromWorld(Rigidbody::Impl& b);
    void AddBodyToWorld(Rigidbody::Impl& b);
    void SyncJoints();
    // Brings every record's filter data up to date (after Sync, and when a layer changed).
    void RefreshRecords();
    // Takes the joint's constraint out of Bullet's world, waking both of its bodies.
    void RemoveConstraint(ConfigurableJoint::Impl& j);
    bool CreateConstraint(ConfigurableJoint::Impl& j);
    void PrepareBodies(float dt);
    void WriteBack();
    void FoldStepHash(); // state_hash.cpp

    // Notifications after a step (physics_notify.cpp).
    void Notify();
    // This step's touching points into `touchPoints`, and one entry per pair into `touching`.
    void CollectTouching();
    // The pairs that begin, go on and end against the last step's list, as deliveries for their
    // listening sides; `touching` becomes the last step's list.
    void DiffPairs(std::vector<Delivery>& deliveries);
    // Calls the components of both objects of every delivery still able to take part.
    static void Deliver(std::vector<Delivery>& deliveries);
};

// Made in contact_dispatch.cpp: Bullet's dispatcher, on the solver threads when there are several.
std::unique_ptr<btCollisionDispatcher> MakeContactDispatcher(btCollisionConfiguration* configuration);
// Made in dynamics_world.cpp: the Bullet world subclass stepping the world's bodies.
std::unique_ptr<btDiscreteDynamicsWorld> MakeDynamicsWorld(PhysicsWorld::Impl& owner, btDispatcher* dispatcher,
                                                           btBroadphaseInterface* broadphase,
                                                           btConstraintSolver* solver,
                                                           btCollisionConfiguration* configuration);
// Made in physics_filter.cpp: the broadphase's pair filter, and the contact callbacks (child pairs
// of compounds, materials), which Bullet keeps as globals.
std::unique_ptr<btOverlapFilterCallback> MakePairFilter(const PhysicsWorld::Impl& world);
void InstallContactCallbacks();

// Builds the Bullet shape of a collider with the object's world scale applied.
std::unique_ptr<btCollisionShape> BuildColliderShape(Collider& collider, std::unique_ptr<btTriangleMesh>& mesh);
// The collider's world frame: the object's world pose moved by the scaled centre.
btTransform ColliderWorldFrame(const Collider& collider);
// Inertia about the shape's own frame for a unit mass, and its volume.
btVector3 UnitInertia(const btCollisionShape& shape);
float ShapeVolume(const btCollisionShape& shape);

} // namespace engine
