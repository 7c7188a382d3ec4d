/*
 * Steers a computer-driven fighter by turning the positions of fighters and the state of their
 * weapons into run, stand, jump and special-attack requests. Update first secures an enemy and
 * then takes one of two paths. The hard level picks its target afresh each frame, packs the fight
 * into a Situation, steps the tactical fighter and raises its Decision. The other levels refresh a
 * stored decision on a timer, send it again every frame, and let separate random timers add jumps,
 * arm movement and specials. Both paths write aiState, distanceMeAndEmemy and movementDirection,
 * and all controllers draw enemies from one shared fighter source.
 */
#include "game/ai/ai_controller.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/combat/weapons/arbalest.h"
#include "game/combat/weapons/bomb.h"
#include "game/combat/weapons/boomerang.h"
#include "game/combat/weapons/hammer.h"
#include "game/combat/weapons/melee_weapon.h"
#include "game/combat/weapons/shotgun.h"
#include "game/combat/weapons/thrown_weapon.h"
#include "game/combat/weapons/axe.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

namespace game {

namespace {

constexpr float kRunStick = 0.8f;  // share of full stick the AI runs at
constexpr float kFlankDistance = 3;  // an enemy this close behind the hard fighter hems it in

// What a skill level changes: the ranges the next intervals and the arm axis are drawn from.
struct LevelParameters {
    float jumpMin, jumpMax;                // s
    float armAxisMin, armAxisMax;          // weapon-arm axis
    float armSweepInterval;                // s
    float specialMin, specialMax;          // s
};

// None for a value outside the three levels (the intervals then stay as they are).
const LevelParameters* ParametersOf(AIController::AILevel level) {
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
    case AIController::AILevel::HARD: break;  // the tactical fighter decides; no intervals
    }
    // Callers must test for null: a jump or special is still requested without a level, but its
    // period is not redrawn.
    return nullptr;
}

// Adds the frame time; true (and the timer back to 0) once it is strictly past `period`.
bool Elapsed(float& timer, float period) {
    timer += engine::Time::deltaTime();
    if (timer <= period) return false;
    // The overshoot is dropped, not carried over, so the real period is rounded up to whole
    // frames: with a period of 0.3 s and frames of 0.25 s it fires every 0.5 s.
    timer = 0;
    return true;
}

// Null when the fighter has no movement controller or that controller has no hip, so a result must
// be checked unless IsStandingEnemyOf has already vouched for the fighter.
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
    // One instance serves every controller, so setting the list once changes where all of them
    // look.
    static MatchFighterSource source;
    return source;
}

// How the tactical fighter uses the weapon it holds: the distance its blows reach and where its
// special attack lands. Distances are hip to hip along x.
WeaponTactics TacticsOf(const engine::GameObject* weapon) {
    // Empty hands get the struct's defaults, a reach of 1.5 and no special. Below, the first
    // component found decides, and a weapon matching none of the tests gets a reach of 1.3 and no
    // special.
    if (!weapon) return WeaponTactics{};
    if (weapon->GetComponent<Bomb>())
        return {.reach = 1.3f, .special = SpecialUse::CLOSE, .specialMinRange = 0, .specialMaxRange = 2.2f};
    if (weapon->GetComponent<Hammer>()) return {.reach = 1.3f, .special = SpecialUse::EMPOWER, .specialMaxRange = 3};
    if (weapon->GetComponent<Dagger>())
        return {.reach = 1.3f, .special = SpecialUse::RANGED, .specialMinRange = 2, .specialMaxRange = 6};
    if (weapon->GetComponent<ThrownMeleeWeapon>())
        return {.reach = 1.3f, .special = SpecialUse::RANGED, .specialMinRange = 2, .specialMaxRange = 6};
    if (weapon->GetComponent<Boomerang>())
        return {.reach = 1.3f, .special = SpecialUse::RANGED, .specialMinRange = 2.5f, .specialMaxRange = 8};
    if (weapon->GetComponent<Arbalest>())
        return {.reach = 1.3f, .special = SpecialUse::RANGED, .specialMinRange = 2, .specialMaxRange = 10};
    if (weapon->GetComponent<ShotGun>())
        return {.reach = 1.3f, .special = SpecialUse::RANGED, .specialMinRange = 1.5f, .specialMaxRange = 7};
    return WeaponTactics{.reach = 1.3f};
}

// A fighter of another team, neither defeated nor going, with a hip to aim at.
bool IsStandingEnemyOf(const Player& self, const Player* p) {
    // The null test must come first, since the later terms dereference p. The hip test lets
    // callers use HipOf(*p) without checking it again.
    return p && p != &self && p->team() != self.team() && !p->isDefeated() && !p->gameObject().destroyRequested() &&
           HipOf(*p);
}

// Whether a special-attack request would fire now.
bool SpecialReady(const engine::GameObject* weapon) {
    if (!weapon) return false;
    if (const auto* boomerang = weapon->GetComponent<Boomerang>())
        return boomerang->isActived() && !boomerang->isShooted;
    if (const auto* shotgun = weapon->GetComponent<ShotGun>()) return shotgun->isActived() && shotgun->bulletLoaded;
    if (const auto* arbalest = weapon->GetComponent<Arbalest>()) return arbalest->isActived() && arbalest->arrowLoaded;
    if (const auto* bomb = weapon->GetComponent<Bomb>())
        return bomb->isActived() && bomb->canUseSpecialAttack() && !bomb->isThrown;
    if (const auto* thrown = weapon->GetComponent<ThrownMeleeWeapon>())
        return thrown->isActived() && thrown->canUseSpecialAttack() && !thrown->isThrown;
    // Tested last because it asks the least: a weapon already matched above is also judged on
    // being loaded, or on not being in flight.
    if (const auto* melee = weapon->GetComponent<MeleeWeapon>())
        return melee->isActived() && melee->canUseSpecialAttack();
    return false;
}

// A contact weapon that has just dealt a blow holds its lock for a while.
bool WeaponHitting(const engine::GameObject* weapon) {
    const auto* melee = weapon ? weapon->GetComponent<MeleeWeapon>() : nullptr;
    return melee && melee->justDamagedToEnemyByContact;
}

} // namespace

void AIController::SetMatchFighters(engine::Component* owner, FighterList list) {
    // Owner and list are stored together or not at all; if either is missing both are cleared, and
    // MatchFighters goes back to searching the scene.
    Source() = list && owner ? MatchFighterSource{owner, std::move(list)} : MatchFighterSource{};
}

void AIController::Awake() { player_ = GetComponent<Player>(); }

AIController* AIController::Of(const Player& fighter) {
    return dynamic_cast<AIController*>(fighter.aiController.get());
}

void AIController::SetUp(bool isAI) {
    enableControl = isAI;
    // The draw happens for human fighters too and overwrites the current level, so SetDifficulty
    // has to be called after SetUp to have a lasting effect.
    SetRandomAILevel();
}

void AIController::SetRandomAILevel() {
    // The draw gives 0, 1, 2 or 3, and only 0 leads to STUPID.
    aiLevel = engine::Random::Range(0, 4) != 0 ? AILevel::NORMAL : AILevel::STUPID;
}

void AIController::SetDifficulty(AIDifficulty difficulty) {
    switch (difficulty) {
    case AIDifficulty::EASY: SetAILevel(AILevel::STUPID); break;
    case AIDifficulty::HARD: SetAILevel(AILevel::HARD); break;
    case AIDifficulty::NORMAL: break;
    }
}

void AIController::SetUpFakeEnemy(engine::GameObject* fakeEnemyObject) {
    if (fakeEnemyObject) fakeEnemy = fakeEnemyObject;
}

// Below HARD this choice holds while the object lives, with no check of its team. On HARD the next
// Update replaces it with the nearest standing enemy, if there is one.
void AIController::SetEnemy(Player* enemy) { enemy_ = enemy; }

void AIController::Update() {
    if (!enableControl) return;
    // Needed on the hard path too: it drops an enemy whose destruction was requested, which the
    // nearest search would leave in place when it finds nobody standing.
    FindEnemy();
    if (aiLevel == AILevel::HARD) {
        FindNearestStandingEnemy();
        ProcessTactics();
        return;
    }
    // Deciding before ProcessAIControl lets a new decision act in the same frame. The arm axis is
    // drawn after the run request has gone out, so a new value is first sent on the next frame.
    if (Elapsed(updateInputTimer, updateInputTime)) ProcessAIInput();
    ProcessAIControl();
    RandomJump();
    RandomRightArmYAxis();
    RandomSpecialAttack();
}

std::vector<Player*> AIController::MatchFighters() const {
    std::vector<Player*> fighters;
    // A list that comes back empty is taken as it is; the scene is searched only when the owner or
    // the list is missing. Entries may be null, so callers check each one.
    if (const MatchFighterSource& source = Source(); source.owner && source.list) {
        fighters = source.list();
    } else {
        for (Player* p : scene().FindObjectsOfType<Player>())
            if (p->playerId() != PlayerId::OTHER) fighters.push_back(p);
    }
    return fighters;
}

void AIController::FindEnemy() {
    Player* enemy = enemy_.get();
    // Defeat is not tested here, so a beaten enemy stays the target until its object goes.
    if (enemy && !enemy->gameObject().destroyRequested()) return;
    enemy_.reset();
    Player* self = player_.get();
    if (!self) return;
    for (Player* p : MatchFighters()) {
        if (p && p != self && !p->gameObject().destroyRequested() && p->team() != self->team()) {
            enemy_ = p;
            return;
        }
    }
}

void AIController::FindNearestStandingEnemy() {
    Player* self = player_.get();
    engine::Transform* ownHip = self ? HipOf(*self) : nullptr;
    if (!ownHip) return;
    Player* nearest = nullptr;
    float best = 0;
    for (Player* p : MatchFighters()) {
        if (!IsStandingEnemyOf(*self, p)) continue;
        const float d = std::abs(HipOf(*p)->position().x - ownHip->position().x);
        // The strict comparison gives a tie to the earlier fighter in the list: with enemies 2
        // units to the left and 2 to the right, the first listed is chosen.
        if (!nearest || d < best) {
            nearest = p;
            best = d;
        }
    }
    if (nearest) enemy_ = nearest;
}

engine::Transform* AIController::Target() const {
    // An enemy without a hip yields null here; the fake enemy is considered only when there is no
    // enemy at all.
    if (Player* enemy = enemy_.get()) return HipOf(*enemy);
    engine::GameObject* fake = fakeEnemy.get();
    if (fake && fake->activeInHierarchy() && !fake->destroyRequested()) return &fake->transform();
    return nullptr;
}

void AIController::FindGround() {
    float lo = 0, hi = 0;
    bool found = false;
    for (engine::GameObject* ground : scene().FindGameObjectsWithTag("Ground")) {
        const auto* box = ground->GetComponent<engine::BoxCollider>();
        if (!box || !ground->activeInHierarchy()) continue;
        const engine::Transform& t = ground->transform();
        const float centre = t.TransformPoint(box->center()).x;
        const float half = 0.5f * box->size().x * std::abs(t.lossyScale().x);
        // Merges all boxes into one span, gaps included. A box centred at 0 with size 10 and scale
        // 2 covers -10 to 10; another covering 10 to 20 widens the result to -10 to 20.
        lo = found ? std::min(lo, centre - half) : centre - half;
        hi = found ? std::max(hi, centre + half) : centre + half;
        found = true;
    }
    if (found) ground_ = std::make_pair(lo, hi);
}

void AIController::ProcessTactics() {
    Player* self = player_.get();
    Player* enemy = enemy_.get();
    if (!self || !enemy || !HipOf(*self) || !HipOf(*enemy)) {
        // The tactical fighter is not stepped on this branch, so its phase and timers wait
        // unchanged until both hips exist again.
        requestStand.Invoke();
        return;
    }
    // Searched each frame until some ground is found, then kept for good. Until then the
    // Situation's huge default limits apply and no edge holds the fighter back.
    if (!ground_) FindGround();
    Raise(tactics_.Step(DescribeFight(*self, *enemy)));
}

Situation AIController::DescribeFight(Player& self, Player& enemy) {
    const engine::Vec3 ownHip = HipOf(self)->position(), enemyHip = HipOf(enemy)->position();
    const engine::GameObject* weapon = self.activeWeaponGO.get();
    const bool hitting = WeaponHitting(weapon);
    Situation s;
    s.deltaTime = engine::Time::deltaTime();
    s.self = {ownHip.x, ownHip.y};
    s.enemy = {enemyHip.x, enemyHip.y};
    s.enemyDefeated = enemy.isDefeated();
    const MovementController* movement = self.movementController.get();
    s.facingRight = !movement || movement->facing == Facing::RIGHT;
    if (ground_) std::tie(s.groundMinX, s.groundMaxX) = *ground_;
    // True only on the frame the lock begins: a lock reading off, on, on, off reports one hit, at
    // the first on. This depends on weaponWasHitting_ being updated below, so the method must run
    // exactly once per step.
    s.hitLanded = hitting && !weaponWasHitting_;
    s.ownWeaponLocked = hitting;
    s.enemyWeaponLocked = WeaponHitting(enemy.activeWeaponGO.get());
    s.specialReady = SpecialReady(weapon);
    s.weapon = TacticsOf(weapon);
    weaponWasHitting_ = hitting;
    distanceMeAndEmemy = enemyHip - ownHip;
    // Another standing enemy close on the far side from this one.
    const float away = ownHip.x - enemyHip.x >= 0 ? 1.0f : -1.0f;
    for (Player* other : MatchFighters()) {
        if (other == &enemy || !IsStandingEnemyOf(self, other)) continue;
        // Positive means the far side from the enemy. With the fighter at 5 and the enemy at 3,
        // another at 7 gives 2 and flanks it, one at 1 gives -4 and does not, and one at 8 gives
        // exactly 3, which is just too far.
        const float behind = (HipOf(*other)->position().x - ownHip.x) * away;
        if (behind > 0 && behind < kFlankDistance) s.flanked = true;
    }
    return s;
}

void AIController::Raise(const Decision& d) {
    aiState = d.run ? AIState::ATTACK : AIState::STAND;
    if (d.run) {
        // Replaces both axes, so the hard level's arm follows the tactical sweep and not the
        // random one.
        movementDirection = d.direction;
        requestRun.Invoke(movementDirection);
    } else {
        requestStand.Invoke();
    }
    if (d.jump) requestJump.Invoke();
    if (d.specialAttack) requestSpecialAttack.Invoke();
}

void AIController::ProcessAIInput() {
    // Set first so that each early return below leaves the fighter standing.
    aiState = AIState::STAND;
    engine::Transform* target = Target();
    engine::Transform* ownHip = player_ ? HipOf(*player_) : nullptr;
    if (!target || !ownHip) return;
    distanceMeAndEmemy = target->position() - ownHip->position();
    aiState = AIState::ATTACK;
}

void AIController::ProcessAIControl() {
    switch (aiState) {
    case AIState::ATTACK:
        // Only the sign of x matters, so there is no stopping distance: -2 gives -0.8, while 0
        // gives 0.8. The distance can be a decision period old, so a fighter that passes its
        // target runs on until the next decision. The y set by the arm sweep is left alone.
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
    // The first jump uses the authored period; each later wait is drawn as the previous jump
    // fires, for example 8 to 15 s on NORMAL.
    if (!Elapsed(jumpTimer, jumpTime)) return;
    if (const LevelParameters* level = ParametersOf(aiLevel))
        jumpTime = engine::Random::Range(level->jumpMin, level->jumpMax);
    requestJump.Invoke();
}

void AIController::RandomRightArmYAxis() {
    if (!Elapsed(rightArmYAxisTimer, rightArmYAxisTime)) return;
    const LevelParameters* level = ParametersOf(aiLevel);
    if (!level) return;
    // The value holds until the next sweep, so the arm moves in steps: on STUPID a new height
    // between -0.7 and 0.7 about every 1.2 s.
    movementDirection.y = engine::Random::Range(level->armAxisMin, level->armAxisMax);
    rightArmYAxisTime = level->armSweepInterval;
}

void AIController::RandomSpecialAttack() {
    if (!Elapsed(specialAttackTimer, specialAttackTime)) return;
    engine::Log::Info(gameObject().name() + " requestSpecialAttack?.Invoke();");
    // Raised whether or not the weapon is ready or the enemy in range; only the hard path consults
    // SpecialReady and the ranges first.
    requestSpecialAttack.Invoke();
    if (const LevelParameters* level = ParametersOf(aiLevel))
        specialAttackTime = engine::Random::Range(level->specialMin, level->specialMax);
}

} // namespace game
