#include "content/game_scene/game_scene.h"

#include <vector>

#include "content/catalogs/catalog_content.h"
#include "content/fighter/fighter_template.h"
#include "content/game_scene/match_sticks.h"
#include "content/maps/map_templates.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/fall_detector.h"
#include "game/fighter/body_part.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/catalogs.h"
#include "game/presentation/audio_manager.h"
#include "game/ui/panel.h"

namespace content {

using namespace engine;

namespace {

constexpr float kSafetyFallVolumeY = -60; // below every map's own fall volume

// The fighter's hip segment, or nullptr while it has none.
game::BodyPart* HipOf(const game::Player& p) {
    game::MovementController* mc = p.movementController.get();
    return mc ? mc->hip() : nullptr;
}

// Keeps every fighter of the match in view: centred between their hips, pulled back as they
// spread apart. (Stands in for the camera rig.)
class FramingCamera : public Component {
public:
    void LateUpdate() override {
        game::GameManager* gm = game::GameManager::Instance();
        if (!gm) return;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        int n = 0;
        for (const auto& fighter : gm->players()) {
            game::BodyPart* hip = fighter ? HipOf(*fighter) : nullptr;
            if (!hip) continue;
            const Vec3 h = hip->transform().position();
            if (!IsFinite(h)) continue;
            minX = std::min(minX, h.x);
            maxX = std::max(maxX, h.x);
            minY = std::min(minY, h.y);
            maxY = std::max(maxY, h.y);
            ++n;
        }
        if (n == 0) return;
        // Frame from the lowest feet to the highest head: pulled back far enough for that height
        // (a 50° view) and for the horizontal spread, centred between them.
        const float bottom = minY - 1.1f, top = maxY + 1.3f;
        const float distance = std::max({6.5f, 3.0f + (maxX - minX) * 0.75f, 0.5f * (top - bottom) * 2.8f});
        const Vec3 target(0.5f * (minX + maxX), std::max(kMapGroundTop + 1.6f, 0.5f * (bottom + top)), -distance);
        // Quick to widen the view (a jump must not leave it), slow to close in again.
        const bool widening = target.z < transform().position().z || target.y > transform().position().y;
        transform().SetPosition(
            SmoothDamp(transform().position(), target, velocity_, widening ? 0.08f : 0.4f, 80.0f, Time::unscaledDeltaTime()));
        transform().SetRotation(Euler(4, 0, 0));
    }

private:
    Vec3 velocity_{0};
};

// Walks every computer-driven fighter at its nearest enemy and stops next to it. (Stands in for
// the AI controller.)
class ApproachEnemy : public Component {
public:
    void Update() override {
        game::GameManager* gm = game::GameManager::Instance();
        if (!gm || gm->gameState != game::GameManager::GameState::PLAYING) return;
        std::vector<game::Player*> everyone;
        const std::vector<Handle<game::Player>>* lists[] = {&gm->players(), &gm->zombies};
    for (const auto* list : lists)
            for (const auto& h : *list)
                if (game::Player* p = h.get(); p && !p->isDefeated() && HipOf(*p)) everyone.push_back(p);
        for (game::Player* p : everyone) {
            game::InputController* input = p->inputController.get();
            if (!input || input->enableJoystickControl) continue; // a human drives this one
            const float x = HipOf(*p)->transform().position().x;
            float best = 1e9f;
            for (game::Player* other : everyone)
                if (other->team() != p->team()) {
                    const float dx = HipOf(*other)->transform().position().x - x;
                    if (std::abs(dx) < std::abs(best)) best = dx;
                }
            if (best == 1e9f || std::abs(best) < kStopDistance) input->requestStand.Invoke();
            else input->requestRun.Invoke(Vec2(best > 0 ? 1.0f : -1.0f, 0));
        }
    }

private:
    static constexpr float kStopDistance = 1.3f; // units between hips
};

// Starts the requested match once the managers have started (it is created after them).
class MatchStarter : public Component {
public:
    MatchOptions options;
    void Start() override {
        game::GameManager* gm = game::GameManager::Instance();
        if (!gm) return;
        if (game::MapManager* maps = game::MapManager::Instance())
            for (const game::MapDefinitionPtr& m : maps->mapDefinitions())
                if (m && m->ID == options.mapId) gm->StoreSelectedMapFromUI(m);
        gm->HideAllPanel();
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

void AddCatalogs(Scene& scene, Transform* parent) {
    AuthorWeaponCatalog(*Manager(scene, parent, "WeaponManager")->AddComponent<game::WeaponManager>());
    AuthorSkinCatalog(*Manager(scene, parent, "SkinManager")->AddComponent<game::SkinManager>());
    AuthorMapCatalog(*Manager(scene, parent, "MapManager")->AddComponent<game::MapManager>());
}

void AddCameraAndLight(Scene& scene, Transform* parent) {
    GameObject* camera = scene.CreateGameObject("Main Camera", parent);
    camera->transform().SetLocalPosition(Vec3(0, kMapGroundTop + 2.5f, -11));
    camera->transform().SetLocalRotation(Euler(8, 0, 0));
    camera->AddComponent<Camera>()->fieldOfView = 50;
    camera->AddComponent<FramingCamera>();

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
    box->SetIsTrigger(true);
    fall->AddComponent<game::FallDetector>();
}

GameObject* BuildGameScene(Scene& scene) {
    GameObject* root = scene.CreateGameObject("Game");
    Transform* r = &root->transform();
    game::GameManager* gm = AddGameManager(scene, r);
    AddCatalogs(scene, r);
    if (Templates::Has("AudioManager")) scene.Instantiate("AudioManager", Vec3(0), Identity(), r);
    if (Templates::Has("VfxManager")) scene.Instantiate("VfxManager", Vec3(0), Identity(), r);
    AddCameraAndLight(scene, r);
    AddFallVolume(scene, r);
    gm->playingGamePanel = Handle<game::GenericPanel>(AddMatchSticksPanel(scene, r));
    root->AddComponent<ApproachEnemy>();
    return root;
}

} // namespace

void RegisterGameScene() {
    RegisterFighterTemplates();
    RegisterMapTemplates();
    RegisterHairTemplates();
    if (!Templates::Has(kGameScene)) Templates::Register(kGameScene, [](Scene& s) { return BuildGameScene(s); });
}

void StartMatchAtOnce(Scene& scene, const MatchOptions& options) {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    gm->testing = true; // no main menu first
    gm->gameMode = options.mode;
    gm->computerDrivesEveryFighter = options.computerDrivesEveryFighter;
    scene.CreateGameObject("MatchStarter")->AddComponent<MatchStarter>()->options = options;
}

} // namespace content
