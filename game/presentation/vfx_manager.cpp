/*
 * Builds one effect pool per hit effect at start and routes each spawn request to a pool by its
 * exact name, announcing the effect afterwards.
 */
#include "game/presentation/vfx_manager.h"

namespace game {

void VfxManager::Start() {
    blood_ = std::make_unique<EffectPool>(*this, "VfxBlood", vfxBloodPrefab, BLOOD_MAX_KEPT, true);
    weaponHit_ = std::make_unique<EffectPool>(*this, "VfxWeaponHit", vfxWeaponHitPrefab, WEAPON_HIT_MAX_KEPT, true);
}

engine::ObjectPool<engine::Handle<engine::GameObject>>* VfxManager::vfxBloodPool() const {
    return blood_ ? blood_->pool() : nullptr;
}

engine::ObjectPool<engine::Handle<engine::GameObject>>* VfxManager::vfxWeaponHitPool() const {
    return weaponHit_ ? weaponHit_->pool() : nullptr;
}

void VfxManager::SpawnVfx(const std::string& vfxName, const engine::Vec3& position) {
    EffectPool* pool = vfxName == "VfxBlood" ? blood_.get() : vfxName == "VfxWeaponHit" ? weaponHit_.get() : nullptr;
    // Also taken before Start and after OnDestroy, while both pointers are empty: nothing is
    // spawned and no event is raised.
    if (!pool) return;
    pool->Spawn(position);
    effectSpawned.Invoke(vfxName, position);
}

} // namespace game
