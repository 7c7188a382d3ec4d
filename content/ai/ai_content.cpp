#include "content/ai/ai_content.h"

#include <vector>

#include "content/camera/camera_rig.h"
#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/ai/ai_controller.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/presentation/camera_controller.h"

namespace content {

using engine::GameObject;
using engine::Scene;
using engine::Vec3;

namespace {

// An empty marker; where it stands and whether it is active is up to the scene that places it.
GameObject* BuildFakeEnemy(Scene& scene) { return scene.CreateGameObject(kFakeEnemyName); }

struct Seat {
    game::PlayerId id;
    game::TeamId team;
    Vec3 position;
    Vec3 hipDirection;  // Euler degrees: player 2 faces player 1
};
// The match's fixed start places: 8 units apart on the ground.
const Seat kSeats[2] = {{game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, Vec3(-4, 0.05f, 0), Vec3(0, 0, 0)},
                        {game::PlayerId::PLAYER_2, game::TeamId::TEAM_2, Vec3(4, 0.05f, 0), Vec3(0, 180, 0)}};

GameObject* BuildAiDuel(Scene& scene) {
    engine::SkyMaterial sky;
    sky.top = engine::Color(0.22f, 0.42f, 0.85f);
    sky.horizon = engine::Color(0.85f, 0.88f, 0.92f);
    sky.bottom = engine::Color(0.40f, 0.38f, 0.36f);
    engine::RenderSettings::SetSky(sky);
    engine::RenderSettings::UpdateEnvironment();

    GameObject* root = scene.CreateGameObject("AiDuel");
    engine::Transform* r = &root->transform();
    scene.Instantiate(kTestArenaTemplate, Vec3(0), engine::Identity(), r);
    if (engine::Templates::Has("AudioManager")) scene.Instantiate("AudioManager", Vec3(0), engine::Identity(), r);
    if (engine::Templates::Has("VfxManager")) scene.Instantiate("VfxManager", Vec3(0), engine::Identity(), r);
    GameObject* light = scene.CreateGameObject("Directional Light", r);
    light->transform().SetLocalRotation(engine::Euler(50, -30, 0));
    light->AddComponent<engine::DirectionalLight>()->intensity = 0.9f;
    GameObject* fakeEnemy = scene.Instantiate(kFakeEnemyTemplate, Vec3(0, kFighterHipRestHeight, 0), engine::Identity(), r);
    GameObject* rig = scene.Instantiate(kCameraRigTemplate, Vec3(0), engine::Identity(), r);

    std::vector<engine::Transform*> hips;
    int count = 0;
    for (const Seat& seat : kSeats) {
        GameObject* fighter = scene.Instantiate(kFighterTemplate, seat.position, engine::Identity(), r);
        auto* player = fighter ? fighter->GetComponent<game::Player>() : nullptr;
        if (!player) continue;
        player->SetUp(seat.id, seat.team, nullptr, seat.hipDirection, true);
        fighter->SetName("Player " + std::to_string(++count));
        if (auto* ai = player->aiController.get()) ai->SetUpFakeEnemy(fakeEnemy);
        game::MovementController* movement = player->movementController.get();
        if (game::BodyPart* hip = movement ? movement->hip() : nullptr) hips.push_back(&hip->transform());
    }
    if (auto* controller = rig ? rig->GetComponent<game::CameraController>() : nullptr) controller->SetTargets(hips);
    return root;
}

} // namespace

void RegisterAiContent() {
    RegisterFighterTemplates();
    RegisterCameraRig();
    if (!engine::Templates::Has(kFakeEnemyTemplate)) engine::Templates::Register(kFakeEnemyTemplate, BuildFakeEnemy);
    if (!engine::Templates::Has(kAiDuelScene)) engine::Templates::Register(kAiDuelScene, BuildAiDuel);
}

} // namespace content
