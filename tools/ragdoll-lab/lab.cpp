/*
 * Runs one fighter through a named scenario at a fixed time step and returns what it measured as
 * JSON. Run seeds the random generator, builds the arena and the fighter, then works with two
 * closures around the tick: frame raises the input requests before it, and after advances the
 * clock, applies a push or damage and updates the measurements. Both share the clock, the frame
 * counter and the Subject, so their order decides which tick a request reaches. The loop ends when
 * after returns false, and the scenario's results are written after that.
 */
#include "tools/ragdoll-lab/lab.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless_loop.h"
#include "game/combat/stats.h"
#include "game/fighter/body_part.h"
#include "game/fighter/fighter_sounds.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"

namespace lab {

using engine::Vec2;
using engine::Vec3;
using game::MovementController;
using json = nlohmann::ordered_json;

namespace {

// The scenarios also time events by frame number (60 is 1 s, 120 is 2 s), so changing this step
// moves those events as well.
constexpr double kFrame = 1.0 / 60.0;

// Scales, rounds halves away from zero and scales back: 0.12345 with 3 digits becomes 123.45, then
// 123, then 0.123.
double Round(double v, int digits = 3) {
    const double f = std::pow(10.0, digits);
    return std::round(v * f) / f;
}

// The fighter under test and what the lab reads of it.
struct Subject {
    // The pointers are borrowed: the scene belongs to Run, and the Subject must not be used after
    // it is gone.
    engine::Scene* scene = nullptr;
    game::Player* player = nullptr;
    MovementController* mc = nullptr;
    game::InputController* input = nullptr;
    // Counts plays of the jump sound, not requests, so a request that leads to no jump sound adds
    // nothing.
    int jumps = 0;

    Vec3 hip() const { return mc->hip()->transform().position(); }
    Vec3 chest() const { return mc->chest()->transform().position(); }
    // Standing: not lying (the hip clearly below the chest) and the hip at least 70 % of its
    // rest height above the ground.
    bool standing() const {
        const Vec3 h = hip(), c = chest();
        // The 0.1 margin makes a nearly level body count as lying: with the hip at 0.50, a chest
        // at 0.55 is lying (0.50 >= 0.45) and a chest at 0.65 is not.
        const bool lying = h.y >= c.y - 0.1f;
        return !lying && h.y >= 0.7f * content::kFighterHipRestHeight;
    }
    // Infinite values count too. Positions and linear velocities are tested, rotations and angular
    // velocities are not.
    bool anyNaN() const {
        for (const auto& part : mc->bodyParts) {
            const Vec3 p = part->transform().position();
            const Vec3 v = part->rb()->velocity();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(v.x) ||
                !std::isfinite(v.y) || !std::isfinite(v.z))
                return true;
        }
        return false;
    }
    // Takes the fastest single part, so one twitching limb is enough to keep the body from
    // counting as still.
    float maxSpeed() const {
        float s = 0;
        for (const auto& part : mc->bodyParts) s = std::max(s, glm::length(part->rb()->velocity()));
        return s;
    }
    float maxAngularSpeed() const {
        float s = 0;
        for (const auto& part : mc->bodyParts) s = std::max(s, glm::length(part->rb()->angularVelocity()));
        return s;
    }
    // The comparison with 0 is exact, and one spring or damper left on in either drive of a part
    // makes the answer false.
    bool allDrivesZero() const {
        for (const auto& part : mc->bodyParts) {
            const auto* j = part->joint();
            for (const auto* d : {&j->angularXDrive(), &j->angularYZDrive()})
                if (d->positionSpring != 0 || d->positionDamper != 0) return false;
        }
        return true;
    }
    // The joystick, as the input controller turns it into requests every frame.
    void Stick(Vec2 d) {
        // Only an exactly centred stick asks to stand; the slightest tilt is a run request.
        if (glm::length(d) != 0) input->requestRun.Invoke(d);
        else input->requestStand.Invoke();
        // Sent in addition to the run request. The scripted sticks have y = 0, so only fuzz can
        // jump this way, and only with a stick longer than 0.9: straight up at 0.95 jumps, at 0.8
        // it does not.
        if (d.y > 0.9f) input->requestJump.Invoke();
    }
};

// Tracks a "stood again for 0.5 s" moment after an event.
struct Recovery {
    // Negative means that no event has happened yet, and Frame ignores calls until it is set.
    double eventTime = -1;
    bool fell = false;
    double standingSince = -1;
    std::optional<double> recovered;
    // The reported time includes the 0.5 s of standing. With a push at 2.0 s, a fall, and standing
    // from 4.0 s on, recovered becomes 4.5 - 2.0 = 2.5 s. A later fall clears it, so the last
    // recovery counts; a fighter that never falls gets about 0.5.
    void Frame(double t, bool standing) {
        if (eventTime < 0 || t < eventTime) return;
        if (!standing) {
            fell = true;
            standingSince = -1;
            recovered.reset();
            return;
        }
        if (standingSince < 0) standingSince = t;
        if (!recovered && t - standingSince >= 0.5) recovered = t - eventTime;
    }
};

// Settles the fighter and adds the seed's small initial perturbation.
void Perturb(Subject& s) {
    // One draw from the seeded generator; removing it would shift the draws that follow in push,
    // topple and fuzz.
    const Vec3 kick(engine::Random::Range(-0.3f, 0.3f), 0, 0);
    // Multiplying by the mass makes the impulse a change of speed, at most 0.3 along x whatever
    // the chest weighs.
    s.mc->chest()->rb()->AddForce(kick * s.mc->chest()->rb()->mass(), engine::ForceMode::Impulse);
}

} // namespace

const std::vector<std::string>& Scenarios() {
    // These strings must match the comparisons in Run. A name without a branch there would run for
    // the default 30 s and report only the common fields.
    static const std::vector<std::string> names = {"stand", "push", "topple", "run-right", "run-left",
                                                   "jump", "defeat", "fuzz", "kungfu"};
    return names;
}

json Run(const LabOptions& options) {
    json out;
    out["scenario"] = options.scenario;
    out["seed"] = options.seed;
    if (std::find(Scenarios().begin(), Scenarios().end(), options.scenario) == Scenarios().end()) {
        out["error"] = "unknown scenario";
        return out;
    }

    // Seeded before anything is built, so the lab's own draws repeat for the same seed.
    engine::Random::InitState(options.seed);
    content::RegisterFighterTemplates();
    auto scene = std::make_unique<engine::Scene>();
    scene->MakeCurrent();
    engine::PhysicsWorld::Of(*scene);
    scene->Instantiate(content::kTestArenaTemplate);
    engine::GameObject* root =
        scene->Instantiate(options.zombie ? content::kZombieTemplate : content::kFighterTemplate, Vec3(0, 0, 0));

    Subject s;
    s.scene = scene.get();
    s.player = root->GetComponent<game::Player>();
    s.mc = root->GetComponent<MovementController>();
    s.input = root->GetComponent<game::InputController>();
    s.player->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr, Vec3(0), false);
    if (options.setup) options.setup(*scene, root);
    // The listener holds a reference to the local s, so it has to be removed before Run returns.
    game::FighterSounds::SetListener([&s](const std::string& clip, float, float) {
        if (clip == "KungfuJump") ++s.jumps;
    });

    const std::string& sc = options.scenario;
    const bool perturb = true;
    bool nan = false;
    long long frames = 0, standingFrames = 0;
    double t = 0;
    double duration = 30;
    if (sc == "push" || sc == "topple") duration = sc == "push" ? 8 : 12;
    if (sc == "run-right" || sc == "run-left") duration = 3.5;
    if (sc == "jump") duration = 4;
    if (sc == "defeat") duration = 8;
    if (sc == "fuzz") duration = 600;
    if (sc == "kungfu") duration = 5;

    // Reference point for drift, distance and rise, taken at a different frame in each scenario.
    // Kungfu never sets it, so its hip_dx is measured from the origin, where the fighter is
    // spawned.
    Vec3 startHip(0);
    double maxRise = 0;
    Recovery recovery;
    float pushImpulse = 0;
    int jumpsAtSecond = -1;
    double restSince = -1;
    std::optional<double> restAt;
    bool drivesZero = false;
    Vec2 fuzzStick(0);
    double fuzzNext = 0;
    long long measuredFrames = 0, measuredStanding = 0;
    // Running: which thigh's knee is further ahead in the running direction (+1 right, −1 left),
    // and how often that changes (with a margin, so a thigh wobbling level counts nothing).
    int thighAhead = 0, strides = 0;

    // Here frames is the number of finished ticks, so a request raised at frames == 60 first acts
    // in tick 61.
    auto frame = [&](engine::Scene&) -> bool {
        // Requests for this frame (before the tick, as the input controller raises them in its update).
        Vec2 stick(0);
        if (sc == "run-right" && t >= 0.5) stick = Vec2(1, 0);
        if (sc == "run-left" && t >= 0.5) stick = Vec2(-1, 0);
        if (sc == "fuzz") {
            // fuzzNext starts at 0, so the first stick is drawn before the first tick; each one is
            // then held for 0.2 to 1.2 s.
            if (t >= fuzzNext) {
                fuzzNext = t + engine::Random::Range(0.2f, 1.2f);
                fuzzStick = engine::Random::Value() < 0.3f ? Vec2(0) : engine::Random::InsideUnitCircle();
                // Normalizing a zero vector would give NaN, so a centred stick stays as it is.
                // Otherwise the direction is kept and the length redrawn between 0.3 and 1.0.
                if (glm::length(fuzzStick) > 0)
                    fuzzStick = glm::normalize(fuzzStick) * engine::Random::Range(0.3f, 1.0f);
            }
            stick = fuzzStick;
        }
        // A defeated fighter gets no more stick requests, not even to stand, so the defeat
        // scenario measures the body without input.
        if (!s.player->isDefeated()) s.Stick(stick);
        if (sc == "jump" && frames == 60) s.input->requestJump.Invoke();
        if (sc == "jump" && frames == 90) {
            // Saved before the second request, so that a jump sound played during the call itself
            // still counts as the second jump.
            jumpsAtSecond = s.jumps;
            s.input->requestJump.Invoke();
        }
        if (sc == "kungfu" && frames == 60) s.mc->PerformKungfu(game::KungFu::KF1);

        return true;
    };

    // Runs after each tick. The clock moves first, so frames == 1 means the state after the first
    // tick.
    auto after = [&](engine::Scene& sceneRef) -> bool {
        t += kFrame;
        ++frames;
        if (frames == 1 && perturb) Perturb(s);
        if (s.anyNaN()) nan = true;
        const bool standing = s.standing();
        if (standing) ++standingFrames;

        if (sc == "push" || sc == "topple") {
            // After 2 s of standing. The standing value above was read before this impulse, which
            // shows in the measurements from the next tick on.
            if (frames == 120) {
                const float magnitude = sc == "push" ? engine::Random::Range(40.0f, 59.0f) : 300.0f;
                const float sign = engine::Random::Value() < 0.5f ? -1.0f : 1.0f;
                pushImpulse = sign * magnitude;
                s.mc->chest()->rb()->AddForce(Vec3(pushImpulse, 0, 0), engine::ForceMode::Impulse);
                recovery.eventTime = t;
            }
            recovery.Frame(t, standing);
        }
        if ((sc == "run-right" || sc == "run-left")) {
            if (frames == 30) startHip = s.hip();
            // Measuring starts at frame 31, once the run has been requested; a full 3.5 s run is
            // 210 frames, of which 180 are measured.
            if (frames > 30) {
                ++measuredFrames;
                if (standing) ++measuredStanding;
                const float forward = sc == "run-right" ? 1.0f : -1.0f;
                // Multiplying by forward makes positive mean "right thigh in front" both ways:
                // running left with right at -0.2 and left at 0.1 gives -1 * -0.3 = 0.3.
                const float lead =
                    forward * (s.mc->bodyParts[MovementController::RIGHT_THIGH]->transform().position().x -
                               s.mc->bodyParts[MovementController::LEFT_THIGH]->transform().position().x);
                // Between -0.05 and 0.05 the previous leader is kept. Leads of 0.10, 0.02, -0.02,
                // 0.06 give no stride, while 0.10 then -0.06 gives one. The first leader found is
                // not a stride.
                const int ahead = lead > 0.05f ? 1 : (lead < -0.05f ? -1 : thighAhead);
                if (thighAhead != 0 && ahead != thighAhead) ++strides;
                thighAhead = ahead;
            }
        }
        if (sc == "stand" && frames == 1) startHip = s.hip();
        if (sc == "jump") {
            if (frames == 59) startHip = s.hip();
            if (frames >= 60) maxRise = std::max<double>(maxRise, s.hip().y - startHip.y);
        }
        if (sc == "defeat") {
            if (frames == 60) {
                game::HealthModifier hit(-1000, game::ModifierOperationType::Additive, {}, false, {});
                s.player->TakeDamage(hit);
                recovery.eventTime = t;
            }
            if (frames > 60) {
                // Overwritten every frame, so the result tells the state at the end of the run.
                drivesZero = s.allDrivesZero();
                const bool still = s.maxSpeed() < 0.05f && s.maxAngularSpeed() < 0.3f;
                // Traces go to standard error every half second, which keeps them apart from the
                // JSON result.
                if (std::getenv("LAB_TRACE") && frames % 30 == 0) {
                    std::fprintf(stderr, "t=%.2f v=%.3f w=%.3f |", t, s.maxSpeed(), s.maxAngularSpeed());
                    for (const auto& part : s.mc->bodyParts)
                        std::fprintf(stderr, " %s:%.2f/%.2f", part->gameObject().name().c_str(),
                                     glm::length(part->rb()->velocity()), glm::length(part->rb()->angularVelocity()));
                    std::fprintf(stderr, "\n");
                }
                if (!still) { restSince = -1; restAt.reset(); }
                else {
                    if (restSince < 0) restSince = t;
                    // Unlike Recovery, this reports when the rest began, not when the 0.5 s were
                    // full: defeat at 1.0 s and stillness from 3.0 s give 2.0. Any movement in
                    // between starts the wait again.
                    if (!restAt && t - restSince >= 0.5) restAt = restSince - recovery.eventTime;
                }
            }
        }
        if (std::getenv("LAB_TRACE") && frames % 30 == 0) {
            const Vec3 h = s.hip(), c = s.chest();
            const Vec3 r = s.mc->bodyParts[MovementController::RIGHT_FOOT]->transform().position();
            const Vec3 l = s.mc->bodyParts[MovementController::LEFT_FOOT]->transform().position();
            std::fprintf(stderr,
                         "t=%.2f mt=%d hip=(%.2f,%.2f) chest=(%.2f,%.2f) com=%.2f R=%.2f L=%.2f fall=%d falling=%d "
                         "wf=%d wb=%d st=%d v=%.2f\n",
                         t, int(s.mc->motionType), h.x, h.y, c.x, c.y, s.mc->COM.x, r.x, l.x, int(s.mc->Fall),
                         int(s.mc->Falling), int(s.mc->WalkFoward_Balance), int(s.mc->WalkBack_Balance), int(standing),
                         s.mc->hip()->rb()->velocity().x);
        }
        if (options.perFrame && !options.perFrame(sceneRef, t)) return false;
        // t is a sum of many rounded steps and may land just under the duration; the tolerance
        // prevents an extra frame.
        return t < duration - 1e-9;
    };

    // The frame loop: requests, tick, measurements.
    auto tickOnce = [&](engine::Scene& sceneRef) -> bool {
        frame(sceneRef);
        return true;
    };
    if (options.loop) {
        // When after returns false, the && skips tickOnce, so no requests are raised once the run
        // is over.
        options.loop(*scene, [&](engine::Scene& sceneRef) { return after(sceneRef) && tickOnce(sceneRef); });
    } else {
        engine::HeadlessLoopOptions loop;
        loop.frameSeconds = kFrame;
        // The callback runs only after a tick, so the requests for the first tick are raised here.
        frame(*scene);
        engine::RunHeadless(*scene, loop,
                            [&](engine::Scene& sceneRef) { return after(sceneRef) && tickOnce(sceneRef); });
    }
    game::FighterSounds::SetListener({});

    out["nan"] = nan;
    const Vec3 hip = s.hip();
    if (sc == "stand") {
        // The divisor is at least 1, which avoids dividing by zero if no frame was counted.
        out["standing_fraction"] = Round(double(standingFrames) / std::max<long long>(1, frames));
        out["hip_drift"] = Round(std::abs(hip.x - startHip.x));
    } else if (sc == "push" || sc == "topple") {
        out["impulse"] = Round(pushImpulse, 1);
        out["fell"] = recovery.fell;
        // Null means the fighter was not standing for a full 0.5 s when the run ended.
        out["recovered_s"] = recovery.recovered ? json(Round(*recovery.recovered, 2)) : json(nullptr);
        out["standing_at_end"] = s.standing();
    } else if (sc == "run-right" || sc == "run-left") {
        out["hip_dx"] = Round(hip.x - startHip.x);
        out["facing"] = s.mc->facing == game::Facing::RIGHT ? "RIGHT" : "LEFT";
        out["standing_fraction"] = Round(double(measuredStanding) / std::max<long long>(1, measuredFrames));
        out["strides"] = strides;
    } else if (sc == "jump") {
        out["max_hip_rise"] = Round(maxRise);
        out["second_jump"] = jumpsAtSecond >= 0 && s.jumps > jumpsAtSecond;
        out["jumps"] = s.jumps;
    } else if (sc == "defeat") {
        out["all_drives_zero"] = drivesZero;
        out["motion_type"] = int(s.mc->motionType);
        out["rest_s"] = restAt ? json(Round(*restAt, 2)) : json(nullptr);
    } else if (sc == "fuzz") {
        out["standing_fraction"] = Round(double(standingFrames) / std::max<long long>(1, frames));
        out["jumps"] = s.jumps;
    } else if (sc == "kungfu") {
        out["hip_dx"] = Round(hip.x - startHip.x);
        out["standing_at_end"] = s.standing();
        out["motion_type"] = int(s.mc->motionType);
    }
    out["hip"] = {Round(hip.x), Round(hip.y), Round(hip.z)};
    return out;
}

} // namespace lab
