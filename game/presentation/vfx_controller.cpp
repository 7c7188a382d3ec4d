/*
 * Builds the blood pool in Start, so a SpawnVfx call made before then does nothing.
 */
#include "game/presentation/vfx_controller.h"

namespace game {

void VfxController::Start() {
    blood_ = std::make_unique<EffectPool>(*this, "blood", bloodPrefab, BLOOD_MAX_KEPT, false);
}

void VfxController::SpawnVfx(const std::string& name, const engine::Vec3& position) {
    if (name == "blood" && blood_) blood_->Spawn(position);
}

} // namespace game
