#pragma once
// Drives a fighter without a human: the computer opponent and every zombie. It raises the same
// requests as the joystick's input controller (run with a direction, stand, jump, special attack),
// so the movement controller and the weapon cannot tell who is driving.
//
// Every frame while `enableControl` is set: find the first fighter of the other team, decide every
// 0.3 s whether there is a target (the enemy's hip, else an active fake enemy), run at it at 0.8 of
// full stick, sweep the weapon arm up and down at random, and request jumps and special attacks
// at random intervals whose ranges depend on the skill level. All timers run on scaled frame time,
// so slow motion slows the AI's rhythm with the game and a time scale of 0 holds it.
//
// The level HARD, never drawn, hands the decisions to the tactical fighter (tactical_fighter.h)
// instead; the requests it raises are the same.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/ai/tactical_fighter.h"
#include "game/fighter/fighter_ai.h"
#include "game/progress/game_data.h"

namespace engine {
class GameObject;
class Transform;
}

namespace game {

class Player;

class AIController : public FighterAI {
public:
    enum class AILevel : std::int32_t { STUPID = 0, NORMAL = 1, SMART = 2, HARD = 3 };
    // Only STAND and ATTACK are ever entered.
    enum class AIState : std::int32_t { STAND = 0, ATTACK = 1, SPECIAL_ATTACK = 2, ESCAPE = 3, JUMP = 4 };

    AILevel aiLevel = AILevel::NORMAL;  // drawn at set-up
    AIState aiState = AIState::STAND;   // authored; the first decision comes after updateInputTime
    // enableControl and the requests: FighterAI (game/fighter/fighter_ai.h).

    // Fallback target while there is no enemy, used while its object is active (authored or set by
    // SetUpFakeEnemy).
    engine::Handle<engine::GameObject> fakeEnemy;
    engine::Vec3 enemyPosition{0};       // kept for authored content; nothing reads it
    engine::Vec3 distanceMeAndEmemy{0};  // target minus own hip (world), refreshed by each decision

    // Timers count scaled seconds and fire when strictly past their period.
    float updateInputTimer = 0, updateInputTime = 0.3f;      // s: decision period
    float jumpTimer = 0, jumpTime = 2;                       // s: first jump, then the level's range
    float rightArmYAxisTimer = 0, rightArmYAxisTime = 1;     // s: first arm sweep, then the level's
    float specialAttackTimer = 0, specialAttackTime = 5;     // s: first special attack, then the level's
    engine::Vec2 movementDirection{0, 0};  // sent with run requests: x running, y weapon-arm axis

    // Where the AI looks for enemies: the match's fighters in creation order, zombies excluded
    // (the game manager's `players`). `owner` provides the list while it exists; before one is
    // given, or once its owner is gone, the scene's fighters that are not zombies are taken, in
    // creation order. An empty list clears it.
    using FighterList = std::function<std::vector<Player*>()>;
    static void SetMatchFighters(engine::Component* owner, FighterList list);

    // Called by the fighter's set-up: control on for a computer fighter, and a level drawn (three
    // chances in four NORMAL, else STUPID; SMART is never drawn).
    void SetUp(bool isAI) override;
    // The AI controller driving `fighter`, or none.
    static AIController* Of(const Player& fighter);
    void SetRandomAILevel();
    void SetAILevel(AILevel level) { aiLevel = level; }
    // The player's choice: EASY is STUPID, NORMAL keeps the drawn level, HARD is HARD.
    void SetDifficulty(AIDifficulty difficulty);
    // Takes the object as the fallback target; none leaves the field as it is.
    void SetUpFakeEnemy(engine::GameObject* fakeEnemyObject);

    // Fights `enemy` from now on, whatever the match's list holds (none: looks for one again).
    void SetEnemy(Player* enemy);
    // The chosen enemy (none until one is found); it stays chosen, defeated or not, while its
    // object exists.
    Player* enemy() const { return enemy_.get(); }

    void Awake() override;
    void Update() override;

private:
    std::vector<Player*> MatchFighters() const;
    void FindEnemy();
    // The hard fighter faces the nearest enemy still standing (the one it beat is left lying).
    void FindNearestStandingEnemy();
    void ProcessAIInput();
    void ProcessAIControl();
    void RandomJump();
    void RandomRightArmYAxis();
    void RandomSpecialAttack();
    engine::Transform* Target() const;
    void ProcessTactics();
    Situation DescribeFight(Player& self, Player& enemy);
    void Raise(const Decision& decision);
    void FindGround();

    engine::Handle<Player> player_;
    engine::Handle<Player> enemy_;
    TacticalFighter tactics_;
    std::optional<std::pair<float, float>> ground_;  // the walkable ground's ends along x
    bool weaponWasHitting_ = false;
};

} // namespace game
