#pragma once
// A pool of short-lived effect instances built from one template, shared by the effect manager
// and the per-fighter effect controller: a spawn takes an instance, places it, and gives it
// back three seconds (scaled time) later through a delayed call on the owning component.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/pool.h"

namespace engine {
class Component;
class GameObject;
} // namespace engine

namespace game {

class EffectPool {
public:
    // Seconds an instance stays out before it goes back to the pool.
    static constexpr float LIFETIME = 3.0f;
    static constexpr int DEFAULT_CAPACITY = 5;

    // A pool for `templateName` owned by `owner`; with `attachToOwner` instances are put under
    // the owner's scene object (keeping their world pose) when handed out. An empty or unknown
    // template gives no pool: spawns then do nothing but warn once.
    EffectPool(engine::Component& owner, std::string effectName, std::string templateName, int maxSize,
               bool attachToOwner);

    bool exists() const { return pool_ != nullptr; }
    engine::ObjectPool<engine::Handle<engine::GameObject>>* pool() const { return pool_.get(); }

    // Hands out an instance at `position` (world) and schedules its release; returns it (none
    // without a pool).
    engine::Handle<engine::GameObject> Spawn(const engine::Vec3& position);

private:
    engine::Component& owner_;
    std::string effectName_;
    std::unique_ptr<engine::ObjectPool<engine::Handle<engine::GameObject>>> pool_;
    bool warned_ = false;
};

} // namespace game
