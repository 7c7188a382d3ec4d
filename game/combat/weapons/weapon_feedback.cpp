#include "game/combat/weapons/weapon_feedback.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/match_stage.h"
#include "game/presentation/vfx_manager.h"

namespace game::weapon_feedback {

namespace {

// Blows struck behind the main menu (its sparring fighters, in a scene of their own) leave the
// match's rig, time and effect pools alone.
bool InMenu() {
    const MatchStage* stage = Provided<MatchStage>::Current();
    return stage && stage->inMainMenu();
}

// One line per missing manager for the whole run: a match without one would otherwise log on
// every hit.
void ReportMissingOnce(bool& reported, const char* what) {
    if (reported) return;
    reported = true;
    engine::Log::Warning(std::string("Weapons: ") + what);
}

} // namespace

void PlaySound(const std::string& clip, float minPitch, float maxPitch) {
    static bool reported = false;
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return ReportMissingOnce(reported, "no AudioManager in the scene, weapon sounds are skipped");
    audio->PlaySound(clip, minPitch, maxPitch, audio->sfxVolume());
}

void SpawnVfx(const std::string& vfxName, const engine::Vec3& position) {
    static bool reported = false;
    if (InMenu()) return;
    VfxManager* vfx = VfxManager::Instance();
    if (!vfx) return ReportMissingOnce(reported, "no VfxManager in the scene, hit effects are skipped");
    vfx->SpawnVfx(vfxName, position);
}

namespace {

// The rig is the match's (the game manager's camera controller); the scene's own rig stands in for
// it in scenes without a game manager (tools, showcases).
CameraController* CameraRig(const engine::Scene& scene) {
    if (const MatchStage* stage = Provided<MatchStage>::Current()) return stage->matchCamera();
    return CameraController::Of(scene);
}

} // namespace

void SlowMotion(const engine::Scene& scene, float duration) {
    static bool reported = false;
    if (InMenu()) return;
    CameraController* rig = CameraRig(scene);
    if (!rig) return ReportMissingOnce(reported, "no camera rig in the scene, slow motion is skipped");
    rig->SlowMotion(duration);
}

void ShakeFrontCamera(const engine::Scene& scene) {
    static bool reported = false;
    if (InMenu()) return;
    CameraController* rig = CameraRig(scene);
    if (!rig) return ReportMissingOnce(reported, "no camera rig in the scene, camera shake is skipped");
    rig->ShakeFrontCamrea();
}

} // namespace game::weapon_feedback
