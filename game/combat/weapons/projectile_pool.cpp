/*
 * Recycles a shooting weapon's projectiles and computes the directions of a fan of shots. Get
 * moves a handle from the engine's pool into outOfPool_, and Release hands it back only when that
 * list holds it. ReleaseAllAndClear, which the destructor also runs, empties both.
 */
#include "game/combat/weapons/projectile_pool.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace game {

// The pool's callbacks capture `this`, so the object must stay at one address; the deleted copy
// operations keep it there. No callback runs on taking: a reused projectile comes out inactive,
// and the pellet's Shoot switches it on.
ProjectilePool::ProjectilePool(engine::Scene& scene, std::string templateName, engine::Transform* parent)
    : scene_(&scene), templateName_(std::move(templateName)), parent_(parent ? &parent->gameObject() : nullptr),
      pool_([this] {
                engine::GameObject* p = parent_.get();
                return engine::Handle<engine::GameObject>(scene_->Instantiate(
                    templateName_, engine::Vec3(0), engine::Identity(), p ? &p->transform() : nullptr));
            },
            nullptr,
            [](engine::Handle<engine::GameObject> go) {
                if (go) go->SetActive(false);
            },
            [this](engine::Handle<engine::GameObject> go) {
                if (go) scene_->Destroy(go.get());
            },
            false, kDefaultCapacity, kMaxSize) {}

ProjectilePool::~ProjectilePool() { ReleaseAllAndClear(); }

engine::GameObject* ProjectilePool::Get() {
    // Idle projectiles destroyed from outside (with their parent) are skipped.
    for (;;) {
        engine::Handle<engine::GameObject> go = pool_.Get();
        if (go && !go->destroyRequested()) {
            if (std::find(outOfPool_.begin(), outOfPool_.end(), go) == outOfPool_.end()) outOfPool_.push_back(go);
            return go.get();
        }
        if (pool_.CountInactive() == 0 && !go) return nullptr;
    }
}

void ProjectilePool::Release(engine::GameObject* projectile) {
    if (!projectile) return;
    auto it = std::find_if(outOfPool_.begin(), outOfPool_.end(),
                           [projectile](const auto& h) { return h.get() == projectile; });
    if (it == outOfPool_.end()) return;
    outOfPool_.erase(it);
    pool_.Release(engine::Handle<engine::GameObject>(projectile));
}

void ProjectilePool::ReleaseAllAndClear() {
    // The list is emptied before the releases, so a Release reached through a deactivation finds
    // nothing listed and cannot return a projectile twice.
    const auto out = std::move(outOfPool_);
    outOfPool_.clear();
    for (const auto& go : out)
        if (go) pool_.Release(go);
    pool_.Clear();
}

std::vector<engine::Vec3> FanDirections(int count, float step, const engine::Vec3& up) {
    // The result holds n * n directions, not count: 5 gives 2 × 2 = 4 and 7 gives 3 × 3 = 9. A
    // negative count becomes 0 and yields an empty list.
    const int n = static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(std::max(0, count)))));
    std::vector<engine::Vec3> directions;
    directions.reserve(static_cast<size_t>(n * n));
    // A count of 4 with step 0.05 gives n = 2 and start = 0.05, so the y and z offsets each take
    // the values -0.05 and 0.
    const float start = static_cast<float>(n) * step / 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            directions.push_back(
                up + engine::Vec3(0, step * static_cast<float>(i) - start, step * static_cast<float>(j) - start));
    return directions;
}

} // namespace game
