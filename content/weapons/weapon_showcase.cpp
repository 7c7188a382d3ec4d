// Scenes for looking at the weapons: every weapon in a fighter's hand, and each special attack
// caught in flight. They are screenshot subjects (brawlora --screenshot FILE --scene NAME).
#include <string>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "content/weapons/weapon_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/weapons/melee_weapon.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"

namespace content {

using engine::GameObject;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

namespace {

// Holds every fighter's weapon arm forward (a stick barely pushed: no running) and, for the
// special-attack scenes, charges the first fighter's weapon and fires it at `fireAt` seconds.
class ShowcaseDirector : public engine::Component {
public:
    std::vector<engine::Handle<game::Player>> fighters;
    float fireAt = -1;
    float aimY = 0;  // stick y of the aim: 0 points the arm forward

    void Update() override {
        elapsed_ += engine::Time::deltaTime();
        for (const auto& handle : fighters)
            if (game::Player* p = handle.get())
                if (game::InputController* input = p->inputController.get())
                    input->requestRun.Invoke(Vec2(p->playerId() == game::PlayerId::PLAYER_2 ? -0.05f : 0.05f, aimY));
        if (fireAt < 0 || fired_ || fighters.empty() || !fighters.front()) return;
        game::Player* shooter = fighters.front().get();
        GameObject* weapon = shooter->activeWeaponGO.get();
        auto* melee = weapon ? weapon->GetComponent<game::MeleeWeapon>() : nullptr;
        if (melee && elapsed_ > fireAt - 0.2f) melee->specialAttackTimer = melee->specialAttackPeriod() + 1;
        if (elapsed_ < fireAt) return;
        if (game::IWeapon* w = weapon ? weapon->GetComponent<game::IWeapon>() : nullptr) w->SpecialAttack();
        fired_ = true;
    }

private:
    float elapsed_ = 0;
    bool fired_ = false;
};

GameObject* StageRoot(Scene& scene, const char* name, const Vec3& cameraPosition, float fieldOfView) {
    engine::SkyMaterial sky;
    sky.top = engine::Color(0.22f, 0.42f, 0.85f);
    sky.horizon = engine::Color(0.85f, 0.88f, 0.92f);
    engine::RenderSettings::SetSky(sky);
    engine::RenderSettings::UpdateEnvironment();
    GameObject* root = scene.CreateGameObject(name);
    scene.Instantiate(kTestArenaTemplate, Vec3(0), engine::Identity(), &root->transform());
    if (engine::Templates::Has("VfxManager"))
        scene.Instantiate("VfxManager", Vec3(0), engine::Identity(), &root->transform());
    GameObject* camera = scene.CreateGameObject("Main Camera", &root->transform());
    camera->transform().SetLocalPosition(cameraPosition);
    camera->transform().SetLocalRotation(engine::Euler(6, 0, 0));
    camera->AddComponent<engine::Camera>()->fieldOfView = fieldOfView;
    GameObject* light = scene.CreateGameObject("Directional Light", &root->transform());
    light->transform().SetLocalRotation(engine::Euler(50, -30, 0));
    light->AddComponent<engine::DirectionalLight>()->intensity = 0.9f;
    return root;
}

game::Player* Fighter(Scene& scene, GameObject* root, game::PlayerId id, game::TeamId team, float x, float yaw) {
    GameObject* go = scene.Instantiate(kFighterTemplate, Vec3(x, 0.05f, 0), engine::Identity(), &root->transform());
    auto* p = go ? go->GetComponent<game::Player>() : nullptr;
    if (p) p->SetUp(id, team, nullptr, Vec3(0, yaw, 0), false);
    return p;
}

// Fighters holding the weapons of catalog ids first..last in a row (id 0: the pistol).
GameObject* BuildShowcase(Scene& scene, const std::vector<int>& ids) {
    constexpr float kSpacing = 1.9f;
    const int count = static_cast<int>(ids.size());
    const float width = kSpacing * static_cast<float>(count - 1);
    // The fighters lean into the aiming pose and drift a little to the right.
    const float distance = 4.5f + 0.75f * width;
    GameObject* root = StageRoot(scene, "WeaponShowcase", Vec3(0.6f + 0.06f * width, 1.5f, -distance), 36);
    auto* director = root->AddComponent<ShowcaseDirector>();
    for (int i = 0; i < count; ++i) {
        game::Player* p = Fighter(scene, root, game::PlayerId::PLAYER_1, game::TeamId::TEAM_1,
                                  -width / 2 + kSpacing * static_cast<float>(i), 0);
        if (!p) continue;
        const int id = ids[static_cast<size_t>(i)];
        if (id > 0) ArmFighter(*p, id);
        else ArmFighter(*p, "Weapon.Pistol", 0);
        director->fighters.emplace_back(p);
    }
    return root;
}

// The shooter on the left armed with `weapon`, an unarmed target on the right.
GameObject* BuildSpecial(Scene& scene, int weaponId, float gap, float fireAt, float aimY) {
    GameObject* root = StageRoot(scene, "WeaponSpecial", Vec3(0, 1.6f, -3.5f - 0.8f * gap), 42);
    auto* director = root->AddComponent<ShowcaseDirector>();
    director->fireAt = fireAt;
    director->aimY = aimY;
    game::Player* shooter = Fighter(scene, root, game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, -gap / 2, 0);
    game::Player* target = Fighter(scene, root, game::PlayerId::PLAYER_2, game::TeamId::TEAM_2, gap / 2, 180);
    if (shooter) {
        ArmFighter(*shooter, weaponId);
        director->fighters.emplace_back(shooter);
    }
    (void)target;  // stands where it is, arm down
    return root;
}

struct Special {
    int id;
    float gap, fireAt, aimY;
};
// The shooter runs at the target and fires at 0.6 s (the torch simply runs into it); the
// screenshots are taken a few frames later.
constexpr Special kSpecials[] = {{3, 9, 0.6f, 0}, {4, 9, 0.6f, 0}, {6, 9, 0.6f, 0}, {7, 11, 0.6f, 0},
                                 {8, 9, 0.6f, 0}, {9, 7, 0.6f, 0}, {10, 3, -1, 0}};

std::string SpecialSceneName(int id) {
    return "weapon-special-" + WeaponTemplateOf(id).substr(std::string("Weapon.").size());
}

} // namespace

std::vector<std::string> WeaponShowcaseScenes() {
    std::vector<std::string> names = {"weapon-showcase", "weapon-showcase-clubs", "weapon-showcase-blades",
                                      "weapon-showcase-guns"};
    for (const Special& s : kSpecials) names.push_back(SpecialSceneName(s.id));
    return names;
}

void RegisterWeaponShowcase() {
    engine::Templates::Register("weapon-showcase", [](Scene& s) {
        return BuildShowcase(s, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0});
    });
    engine::Templates::Register("weapon-showcase-clubs", [](Scene& s) { return BuildShowcase(s, {1, 2, 10, 9}); });
    engine::Templates::Register("weapon-showcase-blades", [](Scene& s) { return BuildShowcase(s, {3, 4, 5, 6}); });
    engine::Templates::Register("weapon-showcase-guns", [](Scene& s) { return BuildShowcase(s, {7, 8, 0}); });
    for (const Special& s : kSpecials)
        engine::Templates::Register(SpecialSceneName(s.id),
                                    [s](Scene& scene) { return BuildSpecial(scene, s.id, s.gap, s.fireAt, s.aimY); });
}

} // namespace content
