#pragma once
// Small scene builders shared by the physics tests and benchmarks.
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"

namespace engine::testing {

inline GameObject* MakeBox(Scene& scene, const std::string& name, const Vec3& position, const Vec3& size,
                           float mass, Transform* parent = nullptr) {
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

} // namespace engine::testing
