/*
 * Registers the marker and the two-fighter duel scene, and measures that duel while it plays.
 * BuildAiDuel puts the arena, light, marker, camera rig and fighters under one root, gives the
 * fighters' hips to the camera and hands both players to a DuelWatcher on the root. The watcher
 * fills its own DuelRecord frame by frame; FindDuelRecord looks the watcher up in the scene and
 * DuelRecordJson prints what it gathered. Register before instantiating, since the scene is built
 * from templates looked up by name.
 */
#include "content/ai/ai_content.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "content/camera/camera_rig.h"
#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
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

// Null when the player has no movement controller or the controller has no hip, so callers need
// only one test.
game::BodyPart* HipOf(game::Player& p) {
    game::MovementController* movement = p.movementController.get();
    return movement ? movement->hip() : nullptr;
}

// Watches the two fighters of the duel every frame for its record.
class DuelWatcher : public engine::Component {
public:
    // Lives inside the component: FindDuelRecord hands out a pointer to it, which is good only as
    // long as the watcher.
    DuelRecord record;

    // Call once per watcher: the handlers are added to the AI's events, so a second call with the
    // same players would count each request twice. A player without an AI is still measured, only
    // its requests are not counted.
    void Watch(game::Player* a, game::Player* b) {
        fighters_[0] = a;
        fighters_[1] = b;
        for (game::Player* p : {a, b}) {
            game::AIController* ai = p ? game::AIController::Of(*p) : nullptr;
            if (!ai) continue;
            ai->requestJump += [this] { ++record.jumpRequests; };
            ai->requestSpecialAttack += [this] { ++record.specialRequests; };
        }
    }

    // A frame in which either hip is missing is skipped whole, its time included, so `seconds`
    // covers only frames that could be measured.
    void LateUpdate() override {
        game::Player* a = fighters_[0].get();
        game::Player* b = fighters_[1].get();
        game::BodyPart* hipA = a ? HipOf(*a) : nullptr;
        game::BodyPart* hipB = b ? HipOf(*b) : nullptr;
        if (!hipA || !hipB) return;
        const float gap = std::abs(hipB->transform().position().x - hipA->transform().position().x);
        // The first measured frame seeds the minima; left at their default of 0, no later distance
        // could go below them.
        if (!watching_) {
            record.startGap = record.closestHipGap = gap;
            record.closestSegmentGap = std::numeric_limits<float>::max();
            watching_ = true;
        }
        record.seconds += engine::Time::deltaTime();
        record.closestHipGap = std::min(record.closestHipGap, gap);
        // The negative start value doubles as "not yet met", so only the first meeting is kept: a
        // gap of 0.9 at 3.2 s sets 3.2, and later meetings leave it alone.
        if (record.metAt < 0 && gap < kMetGap) record.metAt = record.seconds;
        // Compares each segment of one fighter with each of the other, in all three axes, unlike
        // the hip gap, which is along x only.
        for (const auto& pa : a->movementController->bodyParts)
            for (const auto& pb : b->movementController->bodyParts) {
                if (!pa || !pb) continue;
                const engine::Vec3 p = pa->transform().position(), q = pb->transform().position();
                // Sticky: one bad pose marks the whole record. The minimum below would not show
                // it, because std::min keeps its first argument when the second is NaN.
                record.nan |= !engine::IsFinite(p) || !engine::IsFinite(q);
                record.closestSegmentGap = std::min(record.closestSegmentGap, glm::distance(p, q));
            }
    }

private:
    engine::Handle<game::Player> fighters_[2];
    bool watching_ = false;
};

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
    // Sound and effects are optional here: without their templates the duel is still built.
    if (engine::Templates::Has("AudioManager")) scene.Instantiate("AudioManager", Vec3(0), engine::Identity(), r);
    if (engine::Templates::Has("VfxManager")) scene.Instantiate("VfxManager", Vec3(0), engine::Identity(), r);
    GameObject* light = scene.CreateGameObject("Directional Light", r);
    light->transform().SetLocalRotation(engine::Euler(50, -30, 0));
    light->AddComponent<engine::DirectionalLight>()->intensity = 0.9f;
    // Stands at x = 0, midway between the seats at -4 and 4, at hip height. It is made before the
    // fighters because their AIs are given it in the loop below.
    GameObject* fakeEnemy =
        scene.Instantiate(kFakeEnemyTemplate, Vec3(0, kFighterHipRestHeight, 0), engine::Identity(), r);
    GameObject* rig = scene.Instantiate(kCameraRigTemplate, Vec3(0), engine::Identity(), r);

    std::vector<engine::Transform*> hips;
    std::vector<game::Player*> players;
    for (const Seat& seat : kSeats) {
        // Spawned unrotated; the facing goes through SetUp as the seat's hip direction.
        GameObject* fighter = scene.Instantiate(kFighterTemplate, seat.position, engine::Identity(), r);
        auto* player = fighter ? fighter->GetComponent<game::Player>() : nullptr;
        if (!player) continue;
        player->SetUp(seat.id, seat.team, nullptr, seat.hipDirection, true);
        players.push_back(player);
        // Numbered by fighters made so far, not by seat.
        fighter->SetName("Player " + std::to_string(players.size()));
        if (auto* ai = game::AIController::Of(*player)) ai->SetUpFakeEnemy(fakeEnemy);
        game::MovementController* movement = player->movementController.get();
        if (game::BodyPart* hip = movement ? movement->hip() : nullptr) hips.push_back(&hip->transform());
    }
    if (auto* controller = rig ? rig->GetComponent<game::CameraController>() : nullptr) controller->SetTargets(hips);
    // The record needs a pair; with fewer players no watcher is added and FindDuelRecord returns
    // nullptr.
    if (players.size() == 2) root->AddComponent<DuelWatcher>()->Watch(players[0], players[1]);
    return root;
}

} // namespace

void RegisterAiContent() {
    RegisterFighterTemplates();
    RegisterCameraRig();
    if (!engine::Templates::Has(kFakeEnemyTemplate)) engine::Templates::Register(kFakeEnemyTemplate, BuildFakeEnemy);
    if (!engine::Templates::Has(kAiDuelScene)) engine::Templates::Register(kAiDuelScene, BuildAiDuel);
}

const DuelRecord* FindDuelRecord(const engine::Scene& scene) {
    const DuelWatcher* watcher = scene.FindObjectOfType<DuelWatcher>();
    return watcher ? &watcher->record : nullptr;
}

std::string DuelRecordJson(const DuelRecord& r) {
    char buf[320];
    // `met_at` prints as -1.00 when the hips never came close enough.
    std::snprintf(buf, sizeof buf,
                  "{\"seconds\":%.2f,\"start_gap\":%.2f,\"met_at\":%.2f,\"closest_hip_gap\":%.2f,"
                  "\"closest_segment_gap\":%.2f,\"jump_requests\":%d,\"special_requests\":%d,\"nan\":%s}",
                  r.seconds, r.startGap, r.metAt, r.closestHipGap, r.closestSegmentGap, r.jumpRequests,
                  r.specialRequests, r.nan ? "true" : "false");
    return buf;
}

} // namespace content
