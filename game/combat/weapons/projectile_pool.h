#pragma once
// The projectiles of a shooting weapon: an object pool of template instances (default capacity
// 20, at most 40 kept idle; a release beyond that destroys the projectile) and the set of
// projectiles currently out of the pool, each tracked once. Releasing one that is not out (already
// back, or never taken) does nothing, so no projectile enters the pool twice.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/pool.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
} // namespace engine

namespace game {

class ProjectilePool {
public:
    static constexpr int kDefaultCapacity = 20;
    static constexpr int kMaxSize = 40;

    // Projectiles are instances of `templateName`, created under `parent` (may be none).
    ProjectilePool(engine::Scene& scene, std::string templateName, engine::Transform* parent);
    ~ProjectilePool();
    ProjectilePool(const ProjectilePool&) = delete;
    ProjectilePool& operator=(const ProjectilePool&) = delete;

    // A projectile out of the pool (idle or new); none when the template builds nothing.
    engine::GameObject* Get();
    // Back to the pool (deactivated), when it is out.
    void Release(engine::GameObject* projectile);
    // Releases every live projectile that is out, then destroys everything the pool keeps.
    void ReleaseAllAndClear();

    const std::vector<engine::Handle<engine::GameObject>>& outOfPool() const { return outOfPool_; }
    int CountInactive() const { return pool_.CountInactive(); }

private:
    engine::Scene* scene_;
    std::string templateName_;
    engine::Handle<engine::GameObject> parent_;
    engine::ObjectPool<engine::Handle<engine::GameObject>> pool_;
    std::vector<engine::Handle<engine::GameObject>> outOfPool_;
};

// The square fan of a shot: n = √count rounded to the nearest whole number (halves to even), and
// for i, j in 0..n−1 the direction u + (0, s·i − n·s/2, s·j − n·s/2), outer index i first.
std::vector<engine::Vec3> FanDirections(int count, float step, const engine::Vec3& up);

} // namespace game
