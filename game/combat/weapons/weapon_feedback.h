#pragma once
// What a weapon shows and plays around a hit: sounds through the audio manager, pooled effects
// through the effect manager, slow motion and shake through the game manager's camera rig. Each of
// those managers may be missing from a scene (tests, tools, a scene torn down mid-contact): the
// call then does nothing and says so once in the log, never failing inside contact handling.
#include <string>

#include "engine/core/math.h"

namespace engine {
class Scene;
}

namespace game::weapon_feedback {

// Plays `clip` at the sound-effect volume with a pitch drawn from [minPitch, maxPitch].
void PlaySound(const std::string& clip, float minPitch, float maxPitch);
// "VfxBlood" or "VfxWeaponHit" at `position`.
void SpawnVfx(const std::string& vfxName, const engine::Vec3& position);
// The camera rig's slow motion for `duration` seconds of game time.
void SlowMotion(const engine::Scene& scene, float duration);
// The camera rig's front-camera shake.
void ShakeFrontCamera(const engine::Scene& scene);

} // namespace game::weapon_feedback
