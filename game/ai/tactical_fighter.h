#pragma once
// The hard computer opponent's decisions, kept apart from the scene so they can be reasoned about
// (and tested) on plain numbers: each frame the AI controller describes the fight as a
// `Situation` and raises the requests of the `Decision` it gets back, the same requests as the
// joystick (run with a direction, stand, jump, special attack).
//
// The fighter closes to its weapon's reach, sweeps the weapon arm while the enemy is in reach,
// steps back after every landed blow (and when it got too close), strikes back at once while the
// enemy's weapon is locked after a blow of its own, fires its special where it can
// land (thrown and shot weapons from range, the bomb up close), jumps over an enemy that corners
// it or that has company behind the fighter, and never pushes itself over the ground's edge.
//
// Two things of the locomotion make this work. The facing turns only when the run direction's x
// leaves −0.1..0.1, but the running force follows the sign of x alone, so a run direction of
// (∓0.05, 1) backs away with the face and the raised weapon kept towards the enemy. And the
// weapon arm aims along the run direction, so the y of the direction swings the weapon while
// the fighter advances.
#include <cstdint>
#include <optional>

#include "engine/core/math.h"

namespace game {

// What the held weapon's special attack asks of the fighter.
enum class SpecialUse : std::int32_t {
    NONE = 0,      // no special worth aiming (the bat, the torch: their blows are all they have)
    RANGED = 1,    // launched along the weapon's aim: thrown blades, the boomerang, bolts, pellets
    CLOSE = 2,     // thrown at the feet and bursting there: the bomb
    EMPOWER = 3,   // makes the weapon itself stronger for a while: the hammer
};

struct WeaponTactics {
    float reach = 1.5f;          // hip-to-hip distance along x at which the weapon touches the enemy
    SpecialUse special = SpecialUse::NONE;
    float specialMinRange = 0;   // hip-to-hip distances within which the special lands
    float specialMaxRange = 0;
};

struct Situation {
    float deltaTime = 0;         // scaled seconds since the last step
    engine::Vec2 self{0};        // own hip (x, y)
    engine::Vec2 enemy{0};       // the enemy's hip
    bool enemyDefeated = false;
    bool facingRight = true;
    float groundMinX = -1e9f, groundMaxX = 1e9f;  // the walkable ground's ends along x
    bool hitLanded = false;      // own weapon dealt a blow since the last step
    // A contact weapon that dealt a blow deals none for a while (its contact lock): while its
    // own is locked the fighter keeps away, while the enemy's is locked it presses in.
    bool ownWeaponLocked = false;
    bool enemyWeaponLocked = false;
    // Another enemy stands close behind the fighter (several zombies): backing off would walk
    // into it.
    bool flanked = false;
    bool specialReady = false;   // the special would fire if requested now
    WeaponTactics weapon;
};

struct Decision {
    bool run = false;            // run with `direction`; otherwise stand
    engine::Vec2 direction{0};
    bool jump = false;
    bool specialAttack = false;
};

class TacticalFighter {
public:
    enum class Phase : std::int32_t { APPROACH = 0, STRIKE = 1, RETREAT = 2, AIM = 3 };

    // Seconds and distances of the fighter's rhythm.
    static constexpr float kEdgeMargin = 3.5f;     // never run towards an edge nearer than this
    static constexpr float kStrikeSeconds = 1.1f;  // longest strike before stepping back anyway
    static constexpr float kRetreatSeconds = 0.6f;
    static constexpr float kBlastRetreatSeconds = 1;  // away from a thrown bomb
    static constexpr float kTooCloseShare = 0.45f;    // of the reach: a strike this close steps back
    static constexpr float kOutOfReachGap = 0.8f;     // beyond the reach: a strike turns into an approach
    static constexpr float kAimSeconds = 0.25f;    // the arm settles on the enemy before a special
    static constexpr float kSwingPeriod = 0.3f;    // one full sweep of the weapon arm
    static constexpr float kSwingMid = 0.2f, kSwingHalf = 0.8f;  // the arm sweep's y range
    static constexpr float kRetreatGap = 0.4f;     // a retreat ends this far beyond the reach
    static constexpr float kBackStick = 0.05f;     // |x| of a run inside the facing dead band
    static constexpr float kChasingSpeed = 0.8f;   // units/s of closing that mean the enemy follows
    static constexpr float kClosingSmoothing = 0.15f;  // s
    // A retreat that has not gained this much distance after this long is being followed.
    static constexpr float kFollowCheckSeconds = 0.25f, kFollowGap = 0.3f;

    Decision Step(const Situation& s);
    Phase phase() const { return phase_; }

private:
    void Enter(Phase phase);
    Decision Strike(float towards) const;
    Decision Retreat(const Situation& s, float towards);
    // Keeps the run off the edges: a run whose force would take the hip nearer than the margin to
    // an end of the ground turns into standing.
    static Decision KeptOnGround(const Situation& s, Decision d);

    Phase phase_ = Phase::APPROACH;
    float phaseTime_ = 0;  // s in the current phase
    float swingTime_ = 0;  // s, drives the arm sweep
    float retreatFor_ = kRetreatSeconds;
    std::optional<float> lastDistance_;
    float phaseStartDistance_ = 0;
    bool enemyWasLocked_ = false;
    float closing_ = 0;  // units/s the enemy gains on us, smoothed
};

} // namespace game
