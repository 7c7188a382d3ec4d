#include "content/content.h"

#include "content/ai/ai_content.h"
#include "content/ads/ads_content.h"
#include "content/audio/audio_content.h"
#include "content/camera/camera_rig.h"
#include "content/catalogs/catalog_content.h"
#include "content/fighter/fighter_template.h"
#include "content/game_scene/game_scene.h"
#include "content/replay_viewer/replay_viewer.h"
#include "content/render_test/render_test_scene.h"
#include "content/vfx/vfx_content.h"
#include "content/weapons/weapon_templates.h"

namespace content {

// One explicit list: templates registered by static initialisers could be dropped by the linker,
// since the content library is static.
void RegisterAllContent() {
    RegisterRenderTestScene();
    RegisterUiGalleryScene();
    RegisterAudioContent();
    RegisterVfxContent();
    RegisterFighterTemplates();
    // Before the catalogs, which refer to the weapon templates by name.
    RegisterWeaponContent();
    RegisterCameraRig();
    RegisterAiContent();
    RegisterAdsContent();
    RegisterGameScene();
    RegisterReplayViewer();
    // Last: holders only for the weapon names nothing above registered.
    RegisterWeaponHolderTemplates();
}

} // namespace content
