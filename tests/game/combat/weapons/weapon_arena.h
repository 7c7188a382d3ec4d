#pragma once
// Two fighters from the fighter template facing each other in the test arena, driven by hand
// (the computer's control is off), each armed through its weapon holder like the game does.
#include <string>

#include "content/content.h"
#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/ai/ai_controller.h"
#include "game/combat/stats.h"
#include "game/combat/weapons/melee_weapon.h"
#include "game/combat/weapons/physic_event.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

namespace weapons_test {

constexpr float kFrame = 1.0f / 60.0f;

struct WeaponArena {
    engine::Scene scene;
    game::Player* p1 = nullptr;
    game::Player* p2 = nullptr;

    // `gap`: distance between the two fighters along x. `withManagers` adds the effect manager.
    explicit WeaponArena(float gap = 3, bool withVfx = true, game::TeamId secondTeam = game::TeamId::TEAM_2) {
        engine::Random::InitState(7);
        content::RegisterAllContent();
        scene.Instantiate(content::kTestArenaTemplate);
        if (withVfx) scene.Instantiate("VfxManager");
        p1 = Spawn("Player 1", game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, -gap / 2, 0);
        p2 = Spawn("Player 2", game::PlayerId::PLAYER_2, secondTeam, gap / 2, 180);
        Run(0.05f);
    }

    game::Player* Spawn(const std::string& name, game::PlayerId id, game::TeamId team, float x, float yaw) {
        engine::GameObject* go = scene.Instantiate(content::kFighterTemplate, engine::Vec3(x, 0.05f, 0));
        go->SetName(name);
        auto* p = go->GetComponent<game::Player>();
        // Computer-driven so that no stick is needed, with the computer's control switched off.
        p->SetUp(id, team, nullptr, engine::Vec3(0, yaw, 0), true);
        if (game::FighterAI* ai = p->aiController.get()) ai->enableControl = false;
        return p;
    }

    // The weapon instance under the fighter's holder, set up with `id` like the fighter does.
    template <class W>
    W* Arm(game::Player* p, const std::string& templateName, int id = 1) {
        engine::GameObject* go =
            scene.Instantiate(templateName, engine::Vec3(0), engine::Identity(), &p->weaponHolder->transform());
        go->transform().SetLocalPosition(engine::Vec3(0));
        go->transform().SetLocalRotation(engine::Identity());
        p->activeWeaponGO = go;
        auto* w = go->GetComponent<W>();
        w->SetUp(id, p);
        return w;
    }

    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) scene.Tick(kFrame);
    }

    // Charges a melee weapon at once (its next update completes the charge).
    void Charge(game::MeleeWeapon& w) {
        w.specialAttackTimer = w.specialAttackPeriod() + 1;
        Run(kFrame);
    }

    static game::BodyPart* Part(game::Player* p, int segment) {
        return p->movementController->bodyParts[segment].get();
    }
    static engine::Collider* ColliderOf(game::BodyPart* part) { return part->GetComponent<engine::Collider>(); }

    // Reports a trigger contact of the weapon's first relay with `touched`, as the physics would.
    static void Touch(game::MeleeWeapon& weapon, engine::Collider* touched) {
        for (const auto& handle : weapon.childPhysicEvents)
            if (game::PhysicEvent* relay = handle.get())
                return relay->triggerEnter.Invoke(&relay->gameObject(), touched);
    }
};

} // namespace weapons_test
