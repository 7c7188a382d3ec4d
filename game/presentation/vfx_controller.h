#pragma once
// A fighter's own blood-effect pool (every fighter template carries one). Its only effect name
// is "blood"; instances stay at the root of the scene.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/presentation/effect_pool.h"

namespace game {

class VfxController : public engine::Component {
public:
    static constexpr int BLOOD_MAX_KEPT = 20;

    // Authored template name of the blood effect.
    std::string bloodPrefab;

    engine::ObjectPool<engine::Handle<engine::GameObject>>* vfxBloodPool() const {
        return blood_ ? blood_->pool() : nullptr;
    }

    // Only "blood" spawns; other names do nothing.
    void SpawnVfx(const std::string& name, const engine::Vec3& position);

    void Start() override;
    // Kept instances go while the scene is still whole.
    void OnDestroy() override {
        blood_.reset();
    }

private:
    std::unique_ptr<EffectPool> blood_;
};

} // namespace game
