// How the cost of a fighter grows with the number of fighters, next to raw Bullet doing the same
// count of bare thirteen-capsule ragdolls in the same run.
//
// For each count (1, 2, 4, ..., 128, then 100 and 200) and pose (running, standing) the fighters run a fixed number
// of 1/60 s frames (100 Hz physics) and a plain Bullet world with as many ragdolls runs a fixed
// number of 0.01 s steps, in ten interleaved rounds whose medians count; each pair prints one
// JSON line on stdout:
//   {"fighters":N,"pose":"running","us_per_fighter_frame":..,"raw_us_per_ragdoll_step":..,"ratio":..}
// where ratio is the first figure over the second (a frame holds 5/3 steps on average), and
// ratio_per_step the same for like amounts of physics: a fighter's cost per physics step (its
// frames' cost over the steps they took) over a raw ragdoll's. Times are this thread's processor
// time, so a busy machine inflates them less. The table goes to stderr.
// Pin it to one core for figures that compare: taskset -c 2 build/bench/fighter/bench_fighter_scaling
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"

namespace {

constexpr int kSettleFrames = 30;
constexpr int kFrames = 120;
constexpr int kRawSettleSteps = 50;
constexpr int kRawSteps = 200;
constexpr int kRounds = 10;
constexpr float kFrame = 1.0f / 60.0f;

// Where fighter i of n stands: rows of sixteen along the fight line, twelve units apart, so a
// runner never reaches the one ahead within the measured frames; rows two units apart in depth.
engine::Vec3 Slot(int i) { return engine::Vec3(-100 + (i % 16) * 12.0f, 0, (i / 16) * 2.0f - 7.0f); }

// Counts the physics steps the scene takes.
struct StepCounter : engine::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Fighters on the test arena, all asked to run (or stand) every frame.
class Fighters {
public:
    Fighters(int n, bool running) : running_(running) {
        engine::Log::SetPrintLevel(engine::LogLevel::Error);
        content::RegisterFighterTemplates();
        scene_ = std::make_unique<engine::Scene>();
        scene_->MakeCurrent();
        engine::PhysicsWorld::Of(*scene_);
        scene_->Instantiate(content::kTestArenaTemplate);
        counter_ = scene_->CreateGameObject("StepCounter")->AddComponent<StepCounter>();
        for (int i = 0; i < n; ++i) {
            engine::GameObject* f = scene_->Instantiate(content::kFighterTemplate, Slot(i));
            f->GetComponent<game::Player>()->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr,
                                                   engine::Vec3(0), false);
            inputs_.push_back(f->GetComponent<game::InputController>());
        }
    }
    void Frame() {
        for (auto* in : inputs_) {
            if (running_) in->requestRun.Invoke(engine::Vec2(1, 0));
            else in->requestStand.Invoke();
        }
        scene_->Tick(kFrame);
    }
    int steps() const { return counter_->steps; }

private:
    bool running_;
    StepCounter* counter_ = nullptr;
    std::unique_ptr<engine::Scene> scene_;
    std::vector<game::InputController*> inputs_;
};

// Plain Bullet: thirteen capsules on cone-twist and hinge joints, laid out like a fighter, the hip
// held upright in its plane by a six-degree joint to the world, standing on a box ground; solver
// set up as the engine's (ten iterations, split impulse, two friction directions), nothing sleeps.
class RawRagdolls {
public:
    explicit RawRagdolls(int n)
        : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        btContactSolverInfo& info = world_.getSolverInfo();
        info.m_numIterations = 10;
        info.m_splitImpulse = 1;
        info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        groundShape_ = std::make_unique<btBoxShape>(btVector3(120, 1, 20));
        ground_ = std::make_unique<btRigidBody>(0, nullptr, groundShape_.get());
        ground_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        world_.addRigidBody(ground_.get());
        for (int i = 0; i < n; ++i) AddRagdoll(Slot(i));
    }
    ~RawRagdolls() {
        for (auto& c : constraints_) world_.removeConstraint(c.get());
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        world_.removeRigidBody(ground_.get());
    }
    void Step() { world_.stepSimulation(0.01f, 0, 0.01f); }

private:
    struct Segment {
        int parent; // -1: the hip
        btVector3 center;
        float radius, height, mass;
        bool hinge;
    };

    void AddRagdoll(const engine::Vec3& at) {
        static const Segment segments[13] = {
            {-1, {0, 1.05f, 0}, 0.1f, 0.3f, 10, false},      // hip (a capsule across)
            {0, {0, 1.27f, 0}, 0.1f, 0.3f, 7, false},        // belly
            {1, {0, 1.58f, 0}, 0.13f, 0.36f, 10, false},     // chest
            {2, {0, 1.55f, -0.22f}, 0.055f, 0.34f, 2.5f, false}, // arms
            {2, {0, 1.55f, 0.22f}, 0.055f, 0.34f, 2.5f, false},
            {3, {0, 1.23f, -0.22f}, 0.05f, 0.32f, 1.5f, true}, // forearms
            {4, {0, 1.23f, 0.22f}, 0.05f, 0.32f, 1.5f, true},
            {0, {0, 0.78f, -0.1f}, 0.075f, 0.5f, 6, false},  // thighs
            {0, {0, 0.78f, 0.1f}, 0.075f, 0.5f, 6, false},
            {7, {0, 0.33f, -0.1f}, 0.065f, 0.46f, 3.5f, true}, // shins
            {8, {0, 0.33f, 0.1f}, 0.065f, 0.46f, 3.5f, true},
            {9, {0, 0.1f, -0.1f}, 0.055f, 0.3f, 1.2f, true}, // feet
            {10, {0, 0.1f, 0.1f}, 0.055f, 0.3f, 1.2f, true},
        };
        const btVector3 origin(at.x, at.y, at.z);
        std::vector<btRigidBody*> made;
        for (const Segment& s : segments) {
            auto shape = std::make_unique<btCapsuleShape>(s.radius, s.height - 2 * s.radius);
            btVector3 inertia;
            shape->calculateLocalInertia(s.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo ci(s.mass, nullptr, shape.get(), inertia);
            ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), origin + s.center);
            auto body = std::make_unique<btRigidBody>(ci);
            body->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(body.get());
            made.push_back(body.get());
            shapes_.push_back(std::move(shape));
            bodies_.push_back(std::move(body));
        }
        for (int i = 0; i < 13; ++i) {
            const Segment& s = segments[i];
            btRigidBody& b = *made[static_cast<size_t>(i)];
            if (s.parent < 0) {
                btTransform frame = btTransform::getIdentity();
                auto hold = std::make_unique<btGeneric6DofConstraint>(b, frame, true);
                hold->setLinearLowerLimit(btVector3(1, 1, 0));   // lower above upper: free in x and y,
                hold->setLinearUpperLimit(btVector3(-1, -1, 0)); // locked in z
                hold->setAngularLowerLimit(btVector3(0, 0, 0));
                hold->setAngularUpperLimit(btVector3(0, 0, 0));
                Add(std::move(hold));
                continue;
            }
            btRigidBody& p = *made[static_cast<size_t>(s.parent)];
            const Segment& ps = segments[s.parent];
            // The joint sits halfway between the two centres.
            const btVector3 pivot = origin + (s.center + ps.center) * 0.5f;
            const btTransform inB(btQuaternion::getIdentity(), pivot - (origin + s.center));
            const btTransform inA(btQuaternion::getIdentity(), pivot - (origin + ps.center));
            if (s.hinge) {
                auto h = std::make_unique<btHingeConstraint>(p, b, inA, inB);
                h->setLimit(-2.4f, 0.1f);
                Add(std::move(h));
            } else {
                const btQuaternion up(btVector3(0, 0, 1), SIMD_HALF_PI); // twist about y
                auto c = std::make_unique<btConeTwistConstraint>(p, b, btTransform(up, inA.getOrigin()),
                                                                 btTransform(up, inB.getOrigin()));
                c->setLimit(0.4f, 0.4f, 0.8f);
                Add(std::move(c));
            }
        }
    }
    void Add(std::unique_ptr<btTypedConstraint> c) {
        world_.addConstraint(c.get(), true);
        constraints_.push_back(std::move(c));
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::unique_ptr<btCollisionShape> groundShape_;
    std::unique_ptr<btRigidBody> ground_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of this thread's processor time (a busy machine's other work does not count).
template <class F>
double Time(int times, F step) {
    const double start = ThreadSeconds();
    for (int i = 0; i < times; ++i) step();
    return ThreadSeconds() - start;
}

void Scaling(benchmark::State& state, bool running) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Rounds of fighter frames and raw steps taken in turn, so that both see the same load;
        // the median round of each counts.
        Fighters fighters(n, running);
        RawRagdolls raw(n);
        for (int i = 0; i < kSettleFrames; ++i) fighters.Frame();
        for (int i = 0; i < kRawSettleSteps; ++i) raw.Step();
        std::vector<double> fighterRounds, rawRounds;
        const int stepsBefore = fighters.steps();
        for (int r = 0; r < kRounds; ++r) {
            fighterRounds.push_back(Time(kFrames / kRounds, [&] { fighters.Frame(); }) * 1e6 / (kFrames / kRounds) / n);
            rawRounds.push_back(Time(kRawSteps / kRounds, [&] { raw.Step(); }) * 1e6 / (kRawSteps / kRounds) / n);
        }
        const double stepsPerFrame =
            static_cast<double>(fighters.steps() - stepsBefore) / (kFrames / kRounds * kRounds);
        const double fighter = Median(fighterRounds);
        const double rawCost = Median(rawRounds);
        state.SetIterationTime(fighter * 1e-6 * n);
        state.counters["us_per_fighter_frame"] = fighter;
        state.counters["raw_us_per_ragdoll_step"] = rawCost;
        state.counters["ratio"] = fighter / rawCost;
        state.counters["ratio_per_step"] = fighter / stepsPerFrame / rawCost;
        const nlohmann::json line = {{"fighters", n},
                                     {"pose", running ? "running" : "standing"},
                                     {"us_per_fighter_frame", fighter},
                                     {"raw_us_per_ragdoll_step", rawCost},
                                     {"ratio", fighter / rawCost},
                                     {"ratio_per_step", fighter / stepsPerFrame / rawCost}};
        std::cout << line.dump() << std::endl;
    }
}

void BM_ScalingRunning(benchmark::State& state) { Scaling(state, true); }
void BM_ScalingStanding(benchmark::State& state) { Scaling(state, false); }

} // namespace

// Powers of two up to 128, then the survival targets: 100 running in real time, 200 the goal.
void Counts(benchmark::internal::Benchmark* b) {
    for (int n = 1; n <= 128; n *= 2) b->Arg(n);
    b->Arg(100)->Arg(200);
}
BENCHMARK(BM_ScalingRunning)->Apply(Counts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalingStanding)->Apply(Counts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::ConsoleReporter table;
    table.SetOutputStream(&std::cerr);
    table.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
