#pragma once
// Small physics scenes shared by the physics tests and the benchmarks (boxes, ground, a rough
// stick figure). Header only, on the engine alone.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"

namespace engine::testing {

inline GameObject* MakeBox(Scene& scene, const std::string& name, const Vec3& position, const Vec3& size, float mass,
                           Transform* parent = nullptr) {
    GameObject* go = scene.CreateGameObject(name, parent);
    go->transform().SetPosition(position);
    go->AddComponent<BoxCollider>()->SetSize(size);
    if (mass > 0) go->AddComponent<Rigidbody>()->SetMass(mass);
    return go;
}

inline GameObject* MakeGround(Scene& scene, float top = 0) {
    GameObject* g = MakeBox(scene, "Ground", Vec3(0, top - 0.5f, 0), Vec3(100, 1, 100), 0);
    g->SetTag("Ground");
    return g;
}

// Angle in degrees of a rotation (0..180).
inline float AngleDegrees(const Quat& q) {
    const float w = std::fabs(Normalized(q).w);
    return 2.0f * std::acos(std::fmin(1.0f, w)) * kRad2Deg;
}

// A rough thirteen-segment stick figure standing on the ground at `origin` (feet at its height):
// hip at the root, every other segment a child object on a limited joint with 5000/10 drives.
struct StickFigure {
    GameObject* hip = nullptr;
    std::vector<Rigidbody*> bodies;
    std::vector<ConfigurableJoint*> joints;
};

inline StickFigure BuildStickFigure(Scene& scene, const Vec3& origin) {
    StickFigure f;
    struct Part {
        const char* name;
        int parent;   // index into the parts, -1 for the hip
        Vec3 center;  // relative to origin
        Vec3 size;
        float mass;
        Vec3 joint;  // the joint's point relative to origin
    };
    static const Part parts[13] = {
        {"Hip", -1, {0, 1.0f, 0}, {0.3f, 0.2f, 0.2f}, 10, {}},
        {"Chest", 12, {0, 1.45f, 0}, {0.34f, 0.3f, 0.2f}, 8, {0, 1.3f, 0}},
        {"RightArm", 1, {0.24f, 1.35f, 0}, {0.08f, 0.3f, 0.08f}, 2, {0.24f, 1.55f, 0}},
        {"RightForearm", 2, {0.24f, 1.04f, 0}, {0.07f, 0.3f, 0.07f}, 1.5f, {0.24f, 1.2f, 0}},
        {"LeftArm", 1, {-0.24f, 1.35f, 0}, {0.08f, 0.3f, 0.08f}, 2, {-0.24f, 1.55f, 0}},
        {"LeftForearm", 4, {-0.24f, 1.04f, 0}, {0.07f, 0.3f, 0.07f}, 1.5f, {-0.24f, 1.2f, 0}},
        {"RightThigh", 0, {0.1f, 0.7f, 0}, {0.1f, 0.4f, 0.1f}, 4, {0.1f, 0.9f, 0}},
        {"RightShin", 6, {0.1f, 0.3f, 0}, {0.09f, 0.38f, 0.09f}, 3, {0.1f, 0.5f, 0}},
        {"RightFoot", 7, {0.1f, 0.05f, 0.04f}, {0.1f, 0.08f, 0.22f}, 1, {0.1f, 0.1f, 0}},
        {"LeftThigh", 0, {-0.1f, 0.7f, 0}, {0.1f, 0.4f, 0.1f}, 4, {-0.1f, 0.9f, 0}},
        {"LeftShin", 9, {-0.1f, 0.3f, 0}, {0.09f, 0.38f, 0.09f}, 3, {-0.1f, 0.5f, 0}},
        {"LeftFoot", 10, {-0.1f, 0.05f, 0.04f}, {0.1f, 0.08f, 0.22f}, 1, {-0.1f, 0.1f, 0}},
        {"Belly", 0, {0, 1.2f, 0}, {0.28f, 0.18f, 0.18f}, 5, {0, 1.1f, 0}},
    };
    // Build parents first: hip, belly, chest, then the limbs.
    static const int order[13] = {0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<GameObject*> objects(13, nullptr);
    f.bodies.assign(13, nullptr);
    f.joints.assign(13, nullptr);
    for (int i : order) {
        const Part& p = parts[i];
        Transform* parent = p.parent < 0 ? nullptr : &objects[static_cast<size_t>(p.parent)]->transform();
        GameObject* go = MakeBox(scene, p.name, origin + p.center, p.size, p.mass, parent);
        objects[static_cast<size_t>(i)] = go;
        f.bodies[static_cast<size_t>(i)] = go->GetComponent<Rigidbody>();
        if (p.parent < 0) continue;
        const engine::ConfigurableJointSettings joint{.connectedBody = f.bodies[static_cast<size_t>(p.parent)],
                                                      .anchor = go->transform().InverseTransformPoint(origin + p.joint),
                                                      .angularXMotion = JointMotion::Limited,
                                                      .angularYMotion = JointMotion::Limited,
                                                      .angularZMotion = JointMotion::Limited,
                                                      .lowAngularXLimit = -60,
                                                      .highAngularXLimit = 60,
                                                      .angularYLimit = 45,
                                                      .angularZLimit = 45,
                                                      .angularXDrive = {5000, 10, INFINITY},
                                                      .angularYZDrive = {5000, 10, INFINITY}};
        f.joints[static_cast<size_t>(i)] = &joint.Create(*go);
    }
    f.hip = objects[0];
    return f;
}

// Largest distance between the two ends of any joint of the figure.
inline float LargestJointGap(const StickFigure& f) {
    float worst = 0;
    for (ConfigurableJoint* j : f.joints) {
        if (!j) continue;
        const Vec3 a = j->transform().TransformPoint(j->anchor());
        const Vec3 b = j->connectedBody()->transform().TransformPoint(j->connectedAnchor());
        worst = std::fmax(worst, glm::length(a - b));
    }
    return worst;
}

}  // namespace engine::testing
