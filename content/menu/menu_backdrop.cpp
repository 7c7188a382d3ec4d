/*
 * Runs a duel between two computer fighters in a second scene and shows it in place of the game
 * scene's world. Update polls whether the menu wants it, builds or deletes the scene to match,
 * advances it by one tick a frame and restarts the bout after a knock-out; LateUpdate then moves
 * the camera after the fighters. Work in the second scene goes through a wrapper that swaps the
 * current scene and the random state and puts both back, and teardown makes the same swap by hand.
 * The sky is shared with the game, so it is saved and restored separately.
 */
#include "content/menu/menu_backdrop.h"

#include <cmath>

#include "content/fighter/fighter_template.h"
#include "content/maps/map_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "game/ai/ai_controller.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/gameflow/map.h"
#include "game/gameflow/panel.h"
#include "game/progress/catalogs.h"

namespace content {

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kSeatHeight = 0.05f;  // just above the ground, as the AI duel seats them
// The map's farthest hills are centred at z = 170, which is 180 from a camera at z = -10, so they
// stay inside this.
constexpr float kCameraFarClip = 300.0f;

// Exact comparison is enough: the question is whether the sky in place is still the one put up
// here, not whether two skies look alike.
bool SameSky(const engine::SkyMaterial& a, const engine::SkyMaterial& b) {
    return a.top == b.top && a.horizon == b.horizon && a.bottom == b.bottom;
}

void ApplySky(const engine::SkyMaterial& sky) {
    engine::RenderSettings::SetSky(sky);
    engine::RenderSettings::UpdateEnvironment();
}

// The first definition with this prefab wins. Null means no weapon manager or no match, and
// StartBout then skips the weapon change.
game::WeaponDefinitionPtr WeaponByTemplate(const std::string& prefab) {
    const game::WeaponManager* weapons = game::WeaponManager::Instance();
    if (!weapons) return nullptr;
    for (const game::WeaponDefinitionPtr& d : weapons->weaponDefinitions())
        if (d && d->prefab == prefab) return d;
    return nullptr;
}

float HipX(const game::Player* p) {
    const game::MovementController* movement = p ? p->movementController.get() : nullptr;
    const game::BodyPart* hip = movement ? movement->hip() : nullptr;
    return hip ? hip->transform().position().x : 0.0f;
}

// Only the component and its settings are made here. The map, fighters and camera wait for Show,
// so an unused backdrop costs next to nothing.
GameObject* BuildMenuBackdrop(engine::Scene& scene) {
    GameObject* root = scene.CreateGameObject(kMenuBackdropTemplate);
    auto* backdrop = root->AddComponent<MenuBackdrop>();
    backdrop->mapTemplate = "Map.Meadow";
    backdrop->fighterTemplate = kFighterTemplate;
    backdrop->weaponTemplates[0] = "Weapon.BaseballBat";
    backdrop->weaponTemplates[1] = "Weapon.Hammer";
    return root;
}

} // namespace

// Outside a match, while the main menu is up (the settings, the shop and the consent screen open
// over it); never in a scene that starts its match at once.
bool MenuBackdrop::Wanted() const {
    const game::GameManager* gm = game::GameManager::Instance();
    if (!gm || gm->testing || gm->gameState != game::GameManager::GameState::MENU) return false;
    const game::GenericPanel* menu = gm->mainMenuPanel.get();
    return menu && menu->isShown();
}

void MenuBackdrop::Start() {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    // Remembered so that OnDestroy unsubscribes from this same manager, if it still exists.
    _manager = gm;
    // Gone before the match's first draw or body, wherever the match is started from.
    gm->onMatchStarting.Add(this, &MenuBackdrop::Hide);
}

// The game's random state is saved first and restored last, and the duel's is stored between
// calls, so each sequence goes on where it stopped. `work` must not call OnStage again: the inner
// call would start from an outdated duel state and leave the game scene current for the rest of
// the outer work. Without a stage, `work` is not run.
template <class F>
void MenuBackdrop::OnStage(F&& work) {
    engine::Scene* stage = _stage.get();
    if (!stage) return;
    const std::string game = engine::Random::State();
    engine::Random::SetState(_stageRandom);
    stage->MakeCurrent();
    work(*stage);
    scene().MakeCurrent();
    _stageRandom = engine::Random::State();
    engine::Random::SetState(game);
}

void MenuBackdrop::Update() {
    const bool wanted = Wanted();
    if (wanted && !isShown()) Show();
    else if (!wanted && isShown()) Hide();
    if (!isShown()) return;

    // Taken before the switch, because the duel's scene keeps a time of its own. Unscaled, so slow
    // motion in the game doesn't slow the duel.
    const float frameSeconds = engine::Time::unscaledDeltaTime();  // the game's frame, read here
    OnStage([frameSeconds](engine::Scene& stage) { stage.Tick(frameSeconds, false); });
    const game::Player* a = _fighters[0].get();
    const game::Player* b = _fighters[1].get();
    // A missing fighter counts as a finished bout, so a fighter that failed to spawn is tried
    // again after restartSeconds.
    const bool boutOver = !a || !b || a->isDefeated() || b->isDefeated();
    _knockedOutFor = boutOver ? _knockedOutFor + engine::Time::unscaledDeltaTime() : 0.0f;
    if (_knockedOutFor >= restartSeconds)
        OnStage([this](engine::Scene&) {
            EndBout();
            StartBout();
        });
}

void MenuBackdrop::LateUpdate() {
    engine::Camera* cam = _camera.get();
    if (!cam) return;
    const game::Player* a = _fighters[0].get();
    const game::Player* b = _fighters[1].get();
    // With a fighter missing the camera keeps its last centre instead of jumping.
    if (a && b) {
        const float target = 0.5f * (HipX(a) + HipX(b));
        _centreX = engine::SmoothDamp(_centreX, target, _centreVelocity, followSmoothTime, 1e9f,
                                      engine::Time::unscaledDeltaTime());
    }
    // The camera stands aside so that the fight falls where the menu leaves the screen open.
    const float aspect = engine::Screen::height() > 0 ? static_cast<float>(engine::Screen::width()) /
                                                            static_cast<float>(engine::Screen::height())
                                                      : 16.0f / 9.0f;
    // Half the width of the view at the fight plane. With the defaults: 10 * tan(22.5 degrees) =
    // 4.14, times 16/9 = 7.36. framedAcross = -0.6 then moves the camera 4.42 to the right, which
    // puts the fighters 0.6 of the way to the left edge. A screen height of 0 falls back to 16:9
    // to avoid dividing by it.
    const float halfWidth = std::abs(cameraOffset.z) * std::tan(glm::radians(0.5f * cameraFieldOfView)) * aspect;
    cam->transform().SetLocalPosition(Vec3(_centreX - framedAcross * halfWidth, 0, 0) + cameraOffset);
}

void MenuBackdrop::Show() {
    // A scene made current on construction: the game scene stays the current one.
    _stage = std::make_unique<engine::Scene>();
    scene().MakeCurrent();
    const std::string game = engine::Random::State();
    // InitState overwrites the shared generator, so the game's state is saved around it. The seed
    // goes up by one, which gives the next showing a different duel.
    engine::Random::InitState(seed++);
    _stageRandom = engine::Random::State();
    engine::Random::SetState(game);
    // Must be read before the map's sky is applied below. _skyShown stays empty if the map brings
    // none, and Hide then leaves the sky alone.
    _skyBefore = engine::RenderSettings::sky();
    _skyShown.reset();

    OnStage([this](engine::Scene& stage) {
        if (GameObject* map = stage.Instantiate(mapTemplate, Vec3(0), engine::Identity()))
            if (const game::Map* m = map->GetComponent<game::Map>(); m && m->skyboxMaterial) {
                ApplySky(*m->skyboxMaterial);
                _skyShown = *m->skyboxMaterial;
            }
        GameObject* light = stage.CreateGameObject("Directional Light");
        light->transform().SetLocalRotation(engine::Euler(50, -30, 0));
        light->AddComponent<engine::DirectionalLight>()->intensity = 0.9f;
        GameObject* camGO = stage.CreateGameObject("MenuBackdropCamera");
        camGO->transform().SetLocalPosition(cameraOffset);
        camGO->transform().SetLocalRotation(engine::Euler(cameraPitch, 0, 0));
        auto* cam = camGO->AddComponent<engine::Camera>();
        cam->fieldOfView = cameraFieldOfView;
        cam->farClipPlane = kCameraFarClip;
        _camera = cam;
        // The fighters start at -seatHalfGap and +seatHalfGap, so their centre is 0 and the camera
        // begins at rest on it.
        _centreX = _centreVelocity = 0;
        StartBout();
    });
    // Last, so the world is shown only once it has a map, a light and a camera.
    scene().ShowWorldOf(_stage.get());
}

// Call it from within OnStage, as Show and Update do, so that its objects and random draws belong
// to the duel. Both fighters hang under one root, which lets EndBout remove them together.
void MenuBackdrop::StartBout() {
    engine::Scene* stage = _stage.get();
    if (!stage) return;
    GameObject* bout = stage->CreateGameObject("MenuBackdropBout");
    _boutRoot = bout;
    _knockedOutFor = 0;
    const game::PlayerId ids[2] = {game::PlayerId::PLAYER_1, game::PlayerId::PLAYER_2};
    const game::TeamId teams[2] = {game::TeamId::TEAM_1, game::TeamId::TEAM_2};
    const Vec3 facings[2] = {Vec3(0, 0, 0), Vec3(0, 180, 0)};  // player 2 faces player 1
    for (int i = 0; i < 2; ++i) {
        // Cleared first, so a failed spawn leaves an empty handle rather than last bout's fighter.
        _fighters[i].reset();
        const float side = i == 0 ? -1.0f : 1.0f;
        GameObject* go = stage->Instantiate(fighterTemplate, Vec3(side * seatHalfGap, kSeatHeight, 0),
                                            engine::Identity(), &bout->transform());
        game::Player* p = go ? go->GetComponent<game::Player>() : nullptr;
        if (!p) continue;
        p->SetUp(ids[i], teams[i], nullptr, facings[i], true);
        go->SetName(i == 0 ? "Sparring Fighter 1" : "Sparring Fighter 2");
        if (game::WeaponDefinitionPtr weapon = WeaponByTemplate(weaponTemplates[i])) p->ChangeWeapon(weapon);
        // Their bars would only clutter the menu.
        if (engine::Transform* bar = go->transform().FindDeep("HealthBar")) bar->gameObject().SetActive(false);
        _fighters[i] = p;
    }
    // A second pass, because each fighter needs the other as its enemy and the first is set up
    // before the second exists. 1 - i turns 0 into 1 and 1 into 0.
    for (int i = 0; i < 2; ++i)
        if (game::Player* p = _fighters[i].get())
            if (game::AIController* ai = game::AIController::Of(*p)) {
                ai->SetAILevel(game::AIController::AILevel::NORMAL);
                ai->SetEnemy(_fighters[1 - i].get());
            }
}

void MenuBackdrop::EndBout() {
    if (GameObject* bout = _boutRoot.get()) {
        // Switched off before it is destroyed, so the old fighters are out of play at once, even
        // if the object outlives this call.
        bout->SetActive(false);
        _stage->Destroy(bout);
    }
    _boutRoot.reset();
    for (auto& f : _fighters) f.reset();
}

// Update, OnDisable and the match-starting event all lead here, so a second call returns at once.
// The order matters: the game scene stops showing the stage before the stage is deleted, and the
// handles into it are dropped first. The duel's random state is not saved again, since Show seeds
// a new one.
void MenuBackdrop::Hide() {
    if (!isShown()) return;
    scene().ShowWorldOf(nullptr);
    for (auto& f : _fighters) f.reset();
    _boutRoot.reset();
    _camera.reset();
    // Deleted in its own scene and sequence: what its components do on the way out stays there.
    const std::string game = engine::Random::State();
    engine::Random::SetState(_stageRandom);
    _stage->MakeCurrent();
    _stage.reset();
    scene().MakeCurrent();
    engine::Random::SetState(game);
    // The sky goes back unless a screen has put up its own since.
    if (_skyBefore && _skyShown && SameSky(engine::RenderSettings::sky(), *_skyShown)) ApplySky(*_skyBefore);
    _skyBefore.reset();
    _skyShown.reset();
}

void MenuBackdrop::OnDisable() { Hide(); }

void MenuBackdrop::OnDestroy() {
    if (game::GameManager* gm = _manager.get()) gm->onMatchStarting.Remove(this, &MenuBackdrop::Hide);
}

// Defined here because the header only declares Scene, and deleting the unique_ptr's scene needs
// the full type.
MenuBackdrop::~MenuBackdrop() = default;

void RegisterMenuBackdrop() {
    // The duel instantiates its fighters and map by template name, so those must be registered as
    // well.
    RegisterFighterTemplates();
    RegisterMapTemplates();
    if (!engine::Templates::Has(kMenuBackdropTemplate))
        engine::Templates::Register(kMenuBackdropTemplate, BuildMenuBackdrop);
}

} // namespace content
