/*
 * Turns timers and the position of one chosen enemy into the run, stand, jump and special attack
 * requests that move a fighter. Each frame it makes sure an enemy is held, and at a slower pace it
 * decides between attacking and standing. The last decision is then sent again every frame until
 * the next one. The arm sweep shares `movementDirection` with running, so its value travels with
 * the run requests. Jumps and special attacks follow their own timers, whatever the decision is.
 */
#include "game/ai/ai_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

namespace game {

namespace {

constexpr float kRunStick = 0.8f;  // share of full stick the AI runs at

// What a skill level changes: the ranges the next intervals and the arm axis are drawn from.
struct LevelParameters {
    float jumpMin, jumpMax;                // s
    float armAxisMin, armAxisMax;          // weapon-arm axis
    float armSweepInterval;                // s
    float specialMin, specialMax;          // s
};

// None for a value outside the three levels (the intervals then stay as they are).
const LevelParameters* ParametersOf(AIController::AILevel level) {
    // From STUPID to SMART the arm range narrows and is redrawn more often, and special attacks
    // come sooner, but jumps become rarer.
    static const LevelParameters kStupid{.jumpMin = 5, .jumpMax = 10, .armAxisMin = -0.7f, .armAxisMax = 0.7f,
                                         .armSweepInterval = 1.2f, .specialMin = 15, .specialMax = 30};
    static const LevelParameters kNormal{.jumpMin = 8, .jumpMax = 15, .armAxisMin = -0.4f, .armAxisMax = 0.4f,
                                         .armSweepInterval = 0.8f, .specialMin = 8, .specialMax = 12};
    static const LevelParameters kSmart{.jumpMin = 10, .jumpMax = 20, .armAxisMin = -0.1f, .armAxisMax = 0.1f,
                                        .armSweepInterval = 0.5f, .specialMin = 5, .specialMax = 10};
    switch (level) {
    case AIController::AILevel::STUPID: return &kStupid;
    case AIController::AILevel::NORMAL: return &kNormal;
    case AIController::AILevel::SMART: return &kSmart;
    }
    return nullptr;
}

// Adds the frame time; true (and the timer back to 0) once it is strictly past `period`.
bool Elapsed(float& timer, float period) {
    timer += engine::Time::deltaTime();
    if (timer <= period) return false;
    timer = 0;
    return true;
}

// Null if the fighter has no movement controller or that has no hip; callers take this as having
// no position.
engine::Transform* HipOf(const Player& fighter) {
    MovementController* movement = fighter.movementController.get();
    BodyPart* hip = movement ? movement->hip() : nullptr;
    return hip ? &hip->transform() : nullptr;
}

// The match's fighter list and the component that provides it.
struct MatchFighterSource {
    engine::Handle<engine::Component> owner;
    AIController::FighterList list;
};
MatchFighterSource& Source() {
    static MatchFighterSource source;
    return source;
}

} // namespace

void AIController::SetMatchFighters(engine::Component* owner, FighterList list) {
    // Both an owner and a list are needed; if either is missing the source is cleared and
    // FindEnemy searches the scene.
    Source() = list && owner ? MatchFighterSource{owner, std::move(list)} : MatchFighterSource{};
}

void AIController::Awake() { _player = GetComponent<Player>(); }

void AIController::SetUp(bool isAI) {
    // A level is drawn for human fighters too, but has no effect while control is off.
    enableControl = isAI;
    SetRandomAILevel();
}

void AIController::SetRandomAILevel() {
    // Of the four draws 0 to 3, only 0 gives STUPID.
    aiLevel = engine::Random::Range(0, 4) != 0 ? AILevel::NORMAL : AILevel::STUPID;
}

void AIController::SetUpFakeEnemy(engine::GameObject* fakeEnemyObject) {
    if (fakeEnemyObject) fakeEnemy = fakeEnemyObject;
}

void AIController::Update() {
    // Timers also stand still while control is off and go on from where they were.
    if (!enableControl) return;
    FindEnemy();
    if (Elapsed(updateInputTimer, updateInputTime)) ProcessAIInput();
    ProcessAIControl();
    RandomJump();
    RandomRightArmYAxis();
    RandomSpecialAttack();
}

void AIController::FindEnemy() {
    Player* enemy = _enemy.get();
    // The choice is kept until the enemy's object is gone or about to be destroyed, so the list is
    // not gathered every frame while an enemy is held.
    if (enemy && !enemy->gameObject().destroyRequested()) return;
    _enemy.reset();
    Player* self = _player.get();
    if (!self) return;

    std::vector<Player*> fighters;
    if (const MatchFighterSource& source = Source(); source.owner && source.list) {
        fighters = source.list();
    } else {
        for (Player* p : scene().FindObjectsOfType<Player>())
            if (p->playerId() != PlayerId::OTHER) fighters.push_back(p);
    }
    for (Player* p : fighters) {
        // Takes the first match in list order, not the nearest fighter.
        if (p && p != self && !p->gameObject().destroyRequested() && p->team() != self->team()) {
            _enemy = p;
            return;
        }
    }
}

engine::Transform* AIController::Target() const {
    // A held enemy rules out the fake one, even when its hip cannot be found; the result is then
    // null and the fighter stands.
    if (Player* enemy = _enemy.get()) return HipOf(*enemy);
    engine::GameObject* fake = fakeEnemy.get();
    if (fake && fake->activeInHierarchy() && !fake->destroyRequested()) return &fake->transform();
    return nullptr;
}

void AIController::ProcessAIInput() {
    // Standing is the answer unless both hips are found. In that case the old distance is left in
    // place, as standing does not use it.
    aiState = AIState::STAND;
    engine::Transform* target = Target();
    engine::Transform* ownHip = _player ? HipOf(*_player) : nullptr;
    if (!target || !ownHip) return;
    distanceMeAndEmemy = target->position() - ownHip->position();
    aiState = AIState::ATTACK;
}

void AIController::ProcessAIControl() {
    switch (aiState) {
    case AIState::ATTACK:
        // Only the side matters, not how far away the target is: -3 and -0.1 both give -0.8, and
        // exactly 0 runs to the right. The y value is left alone, as it belongs to the arm sweep.
        movementDirection.x = distanceMeAndEmemy.x < 0 ? -kRunStick : kRunStick;
        requestRun.Invoke(movementDirection);
        break;
    case AIState::STAND:
        requestStand.Invoke();
        break;
    default:
        break;
    }
}

void AIController::RandomJump() {
    if (!Elapsed(jumpTimer, jumpTime)) return;
    // The next interval is drawn each time the timer fires, so the authored one covers just the
    // first jump.
    if (const LevelParameters* level = ParametersOf(aiLevel))
        jumpTime = engine::Random::Range(level->jumpMin, level->jumpMax);
    requestJump.Invoke();
}

void AIController::RandomRightArmYAxis() {
    if (!Elapsed(rightArmYAxisTimer, rightArmYAxisTime)) return;
    const LevelParameters* level = ParametersOf(aiLevel);
    if (!level) return;
    // Stays in force until the next sweep. A NORMAL fighter holds one value from -0.4 to 0.4 for a
    // little over 0.8 s, and it is sent only while attacking.
    movementDirection.y = engine::Random::Range(level->armAxisMin, level->armAxisMax);
    rightArmYAxisTime = level->armSweepInterval;
}

void AIController::RandomSpecialAttack() {
    if (!Elapsed(specialAttackTimer, specialAttackTime)) return;
    engine::Log::Info(gameObject().name() + " requestSpecialAttack?.Invoke();");
    requestSpecialAttack.Invoke();
    if (const LevelParameters* level = ParametersOf(aiLevel))
        specialAttackTime = engine::Random::Range(level->specialMin, level->specialMax);
}

} // namespace game
