#include "game/ai/tactical_fighter.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kTwoPi = 6.2831853f;

// The running force pushes towards +x only when the run direction's x is above 0, else towards −x.
float ForceSign(const engine::Vec2& direction) { return direction.x > 0 ? 1.0f : -1.0f; }

float RoomTowards(const Situation& s, float sign) {
    return sign > 0 ? s.groundMaxX - s.self.x : s.self.x - s.groundMinX;
}

Decision Run(float x, float y) { return Decision{.run = true, .direction = {x, y}}; }

bool SpecialCanLand(const Situation& s, float distance) {
    if (!s.specialReady || s.weapon.special == SpecialUse::NONE) return false;
    return distance >= s.weapon.specialMinRange && distance <= s.weapon.specialMaxRange;
}

} // namespace

void TacticalFighter::Enter(Phase phase) {
    phase_ = phase;
    phaseTime_ = 0;
    phaseStartDistance_ = lastDistance_.value_or(0);
}

Decision TacticalFighter::Step(const Situation& s) {
    phaseTime_ += s.deltaTime;
    swingTime_ += s.deltaTime;
    if (s.enemyDefeated) return Decision{};

    const float dx = s.enemy.x - s.self.x;
    const float towards = dx >= 0 ? 1.0f : -1.0f;
    const float distance = std::abs(dx);
    if (lastDistance_ && s.deltaTime > 0) {
        const float rate = (*lastDistance_ - distance) / s.deltaTime;
        closing_ += (rate - closing_) * std::min(1.0f, s.deltaTime / kClosingSmoothing);
    }
    lastDistance_ = distance;

    if (s.hitLanded && phase_ != Phase::RETREAT && phase_ != Phase::AIM) {
        Enter(Phase::RETREAT);
        retreatFor_ = kRetreatSeconds;
    }
    // The enemy's blow just landed: its weapon is harmless for a while, ours is not.
    if (s.enemyWeaponLocked && !enemyWasLocked_ && !s.ownWeaponLocked && phase_ == Phase::RETREAT)
        Enter(Phase::APPROACH);
    enemyWasLocked_ = s.enemyWeaponLocked;
    if (phase_ != Phase::AIM && SpecialCanLand(s, distance)) Enter(Phase::AIM);

    Decision d;
    switch (phase_) {
    case Phase::AIM:
        // Arm level with the enemy while closing in, then let go.
        d = Run(towards, 0);
        if (phaseTime_ > kAimSeconds) {
            d.specialAttack = true;
            const bool close = s.weapon.special == SpecialUse::CLOSE;
            Enter(close ? Phase::RETREAT : Phase::APPROACH);
            retreatFor_ = close ? kBlastRetreatSeconds : kRetreatSeconds;
        }
        break;
    case Phase::RETREAT:
        d = Retreat(s, towards);
        break;
    case Phase::STRIKE:
        if (!s.enemyWeaponLocked && (distance < s.weapon.reach * kTooCloseShare || phaseTime_ > kStrikeSeconds)) {
            Enter(Phase::RETREAT);
            retreatFor_ = kRetreatSeconds;
            d = Retreat(s, towards);
        } else if (distance > s.weapon.reach + kOutOfReachGap) {
            Enter(Phase::APPROACH);
            d = Run(towards, kSwingMid + kSwingHalf);
        } else {
            d = Strike(towards);
        }
        break;
    case Phase::APPROACH:
        if (distance <= s.weapon.reach) {
            Enter(Phase::STRIKE);
            swingTime_ = 0;
            d = Strike(towards);
        } else {
            d = Run(towards, kSwingMid + kSwingHalf);  // the weapon leads, a little raised
        }
        break;
    }
    return KeptOnGround(s, d);
}

Decision TacticalFighter::Strike(float towards) const {
    // The weapon hangs across the arm: the arm swings between raised (the weapon level, pointing
    // at the enemy) and forward (the weapon chopping down) and back.
    const float y = kSwingMid + kSwingHalf * std::cos(kTwoPi * swingTime_ / kSwingPeriod);
    return Run(towards, y);
}

Decision TacticalFighter::Retreat(const Situation& s, float towards) {
    // Cornered, by the edge or by a second enemy: over the enemy instead.
    if (s.flanked || RoomTowards(s, -towards) < kEdgeMargin + 1) {
        Enter(Phase::APPROACH);
        Decision d = Run(towards, 1);
        d.jump = true;
        return d;
    }
    const float distance = std::abs(s.enemy.x - s.self.x);
    const bool safe = distance >= s.weapon.reach + kRetreatGap || s.enemyWeaponLocked;
    if ((safe && !s.ownWeaponLocked) || phaseTime_ > retreatFor_) {
        Enter(Phase::APPROACH);
        return Run(towards, kSwingMid + kSwingHalf);
    }
    // An enemy that follows would strike the turned back: face it, the weapon raised between.
    const bool followed =
        closing_ > kChasingSpeed || (phaseTime_ > kFollowCheckSeconds && distance < phaseStartDistance_ + kFollowGap);
    if (followed) return Run(-towards * kBackStick, 1);
    return Run(-towards, kSwingMid);
}

Decision TacticalFighter::KeptOnGround(const Situation& s, Decision d) {
    if (d.run && RoomTowards(s, ForceSign(d.direction)) < kEdgeMargin) {
        d.run = false;
        d.direction = {0, 0};
    }
    return d;
}

} // namespace game
