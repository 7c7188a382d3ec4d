/*
 * Builds the game scene as one tree under a "Game" root and can start a match in it without the
 * menu. RegisterGameScene registers the templates and, last, the scene's own builder,
 * BuildGameScene, which runs when the scene is asked for. StartMatchAtOnce needs that scene built:
 * it sets flags on the game manager at once and leaves the map, the weapons, the seed and the
 * start itself to a MatchStarter component, whose Start runs after the managers'. MatchAskedFor
 * goes the other way and reads the current choices back into a MatchOptions.
 */
#include "content/game_scene/game_scene.h"

#include "content/ai/ai_content.h"
#include "content/camera/camera_rig.h"
#include "content/catalogs/catalog_content.h"
#include "content/fighter/fighter_template.h"
#include "content/game_scene/match_replay.h"
#include "content/maps/map_templates.h"
#include "content/menu/menu_backdrop.h"
#include "content/ui/game_ui.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/fighter/fall_detector.h"
#include "game/gameflow/panel.h"
#include "game/presentation/camera_controller.h"
#include "game/progress/catalogs.h"
#include "game/replay/replay_store.h"

namespace content {

using namespace engine;

namespace {

constexpr float kSafetyFallVolumeY = -60; // below every map's own fall volume

// Starts the requested match once the managers have started (it is created after them).
class MatchStarter : public Component {
public:
    MatchOptions options;
    void Start() override {
        game::GameManager* gm = game::GameManager::Instance();
        if (!gm) return;
        // An id that no map has, such as the empty one for a random map, makes no call here, so
        // the manager's selected map stays as it was.
        if (game::MapManager* maps = game::MapManager::Instance())
            for (const game::MapDefinitionPtr& m : maps->mapDefinitions())
                if (m && m->ID == options.mapId) gm->StoreSelectedMapFromUI(m);
        if (game::WeaponManager* weapons = game::WeaponManager::Instance()) {
            weapons->selectedWeapon_1 = options.weapon1;
            weapons->selectedWeapon_2 = options.weapon2;
        }
        gm->HideAllPanel();
        // The seed and startMatchHere have to be set before StartGame, which begins the match.
        // Without a seed in the options this also clears one left from before.
        gm->nextMatchSeed = options.seed;
        gm->startMatchHere = true;
        gm->StartGame();
    }
};

GameObject* Manager(Scene& scene, Transform* parent, const char* name) { return scene.CreateGameObject(name, parent); }

game::GameManager* AddGameManager(Scene& scene, Transform* parent) {
    auto* gm = Manager(scene, parent, "GameManager")->AddComponent<game::GameManager>();
    gm->playerPrefab = kFighterTemplate;
    gm->zombiePrefab = kZombieTemplate;
    AuthorDefaultOwnedItems(*gm);
    return gm;
}

// Each catalog is filled as soon as its component exists, so the entries are in place before the
// Start step, where MatchStarter looks up its map.
void AddCatalogs(Scene& scene, Transform* parent) {
    AuthorWeaponCatalog(*Manager(scene, parent, "WeaponManager")->AddComponent<game::WeaponManager>());
    AuthorSkinCatalog(*Manager(scene, parent, "SkinManager")->AddComponent<game::SkinManager>());
    AuthorMapCatalog(*Manager(scene, parent, "MapManager")->AddComponent<game::MapManager>());
}

// The camera rig, whose front camera the game manager finds as the main camera, and the light.
void AddCameraAndLight(Scene& scene, Transform* parent, game::GameManager& gm) {
    // If the rig cannot be created, cameraController stays unset; BuildGameScene allows for that
    // when it picks the parent for the previews.
    if (GameObject* rig = scene.Instantiate(kCameraRigTemplate, Vec3(0), Identity(), parent))
        gm.cameraController = rig->GetComponent<game::CameraController>();

    GameObject* light = scene.CreateGameObject("Directional Light", parent);
    light->transform().SetLocalRotation(Euler(50, -30, 0));
    light->AddComponent<DirectionalLight>()->intensity = 0.9f;
}

// Catches anything that leaves a map by a way its own fall volume misses.
void AddFallVolume(Scene& scene, Transform* parent) {
    GameObject* fall = scene.CreateGameObject("FallVolume", parent);
    fall->transform().SetLocalPosition(Vec3(0, kSafetyFallVolumeY, 0));
    auto* box = fall->AddComponent<BoxCollider>();
    box->SetSize(Vec3(4000, 10, 4000));
    // A trigger reports what enters it and does not stop it, so the box is no floor to land on.
    box->SetIsTrigger(true);
    fall->AddComponent<game::FallDetector>();
}

GameObject* BuildGameScene(Scene& scene) {
    GameObject* root = scene.CreateGameObject("Game");
    Transform* r = &root->transform();
    // Created first because the catalogs' start step reads the progress record that the manager's
    // start step loads; moving this below AddCatalogs would turn that order round.
    game::GameManager* gm = AddGameManager(scene, r);
    // Every match is recorded into the data folder's replays.
    Manager(scene, r, "MatchReplay")->AddComponent<MatchReplay>()->folder = game::ReplayFolder(Paths::UserDataDir());
    AddCatalogs(scene, r);
    // These three are optional: a program that has not registered one of the templates still gets
    // a working scene tree, only without that manager.
    if (Templates::Has("AudioManager")) scene.Instantiate("AudioManager", Vec3(0), Identity(), r);
    if (Templates::Has("VfxManager")) scene.Instantiate("VfxManager", Vec3(0), Identity(), r);
    if (Templates::Has("AdsManager")) scene.Instantiate("AdsManager", Vec3(0), Identity(), r);
    AddCameraAndLight(scene, r, *gm);
    AddFallVolume(scene, r);
    scene.Instantiate(kMenuBackdropTemplate, Vec3(0), Identity(), r);
    // Where computer fighters walk while they have no enemy (the survivor in a survival match).
    scene.Instantiate(kFakeEnemyTemplate, Vec3(0, kFighterHipRestHeight, 0), Identity(), r);
    // Every screen; the customization screen's previews stand in front of the main camera.
    game::CameraController* rig = gm->cameraController.get();
    // Needs AddCameraAndLight to have run, since that sets cameraController. Without a rig or a
    // front camera, the scene root stands in.
    Transform* camera = rig && rig->frontCam ? &rig->frontCam->transform() : r;
    AddGameUi(scene, *r, *camera, *gm);
    return root;
}

} // namespace

void RegisterGameScene() {
    RegisterFighterTemplates();
    RegisterCameraRig();
    RegisterAiContent();
    RegisterMapTemplates();
    RegisterHairTemplates();
    RegisterMenuBackdrop();
    // The check lets this registration be reached twice. The lambda builds nothing yet; it runs
    // when the template is instantiated.
    if (!Templates::Has(kGameScene)) Templates::Register(kGameScene, [](Scene& s) { return BuildGameScene(s); });
}

// Seed and computerDrivesEveryFighter keep their defaults, so a match started from the result
// draws a new seed. With no map selected, mapId stays empty.
MatchOptions MatchAskedFor(const game::GameManager& gm) {
    MatchOptions options;
    options.mode = gm.gameMode;
    if (gm.selectedMapDefinition) options.mapId = gm.selectedMapDefinition->ID;
    if (const game::WeaponManager* weapons = game::WeaponManager::Instance()) {
        options.weapon1 = weapons->selectedWeapon_1;
        options.weapon2 = weapons->selectedWeapon_2;
    }
    return options;
}

void StartMatchAtOnce(Scene& scene, const MatchOptions& options) {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    // Set here and not in MatchStarter, because the manager's own Start runs before that one and
    // would otherwise not see it.
    gm->testing = true; // no main menu first
    gm->gameMode = options.mode;
    gm->computerDrivesEveryFighter = options.computerDrivesEveryFighter;
    scene.CreateGameObject("MatchStarter")->AddComponent<MatchStarter>()->options = options;
}

} // namespace content
