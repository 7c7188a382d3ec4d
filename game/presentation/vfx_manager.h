#pragma once
// Pooled hit effects for the whole scene: a blood splash where a weapon or projectile wounds a
// body part ("VfxBlood") and a spark burst where a melee weapon clashes with metal
// ("VfxWeaponHit"). Each spawn is taken back three seconds later.
//
//     if (auto* vfx = game::VfxManager::Instance()) vfx->SpawnVfx("VfxBlood", hitPoint);
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/base/singleton.h"
#include "game/presentation/effect_pool.h"

namespace game {

class VfxManager : public SingletonMonobehaviour<VfxManager> {
public:
    static constexpr int BLOOD_MAX_KEPT = 20;
    static constexpr int WEAPON_HIT_MAX_KEPT = 10;

    // Authored template names (empty when not authored).
    std::string vfxBloodPrefab;
    std::string vfxWeaponHitPrefab;

    // The pools, or nullptr when their template is not authored (set up at start).
    engine::ObjectPool<engine::Handle<engine::GameObject>>* vfxBloodPool() const;
    engine::ObjectPool<engine::Handle<engine::GameObject>>* vfxWeaponHitPool() const;

    // "VfxBlood" or "VfxWeaponHit" (exact names) at `position` in world space; other names do nothing.
    void SpawnVfx(const std::string& vfxName, const engine::Vec3& position);
    // Raised for every effect spawned, with its name and world position (the hit feedback learns
    // from it where a blow landed).
    engine::Event<const std::string&, const engine::Vec3&> effectSpawned;

    void Start() override;
    // Kept instances go while the scene is still whole.
    void OnDestroy() override {
        blood_.reset();
        weaponHit_.reset();
    }

private:
    std::unique_ptr<EffectPool> blood_;
    std::unique_ptr<EffectPool> weaponHit_;
};

} // namespace game
