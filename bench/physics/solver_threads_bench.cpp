// Islands solved on one thread and on several, in wall-clock time per 1/60 s frame (the figure a
// player feels; the solver threads' time adds up elsewhere), one JSON line each on stdout:
//   {"case":"crowd","threads":4,"ms_per_frame":..,"zombies":..,"largest_island_share":..,"steps":..,"step_hash":".."}
//   {"case":"runners","threads":4,"fighters":200,"ms_per_frame":..}
// crowd: a survival match whose waves (one a second) pile up round a survivor healed every frame,
//   timed over its last 15 s of play; zombies standing then, and the largest island's share of the
//   bodies averaged over those frames, and every physics step's state hash folded into one (the
//   same for every thread count, or the threads changed the match).
// runners: 200 fighters running apart on the test arena.
// Pin it to cores for figures that compare, e.g. taskset -c 8-11 build/bench/physics/bench_solver_threads
//   [--threads 1,4] [--crowd-seconds 90] [--skip-crowd] [--skip-runners]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/fighter/fighter_template.h"
#include "content/game_scene/game_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "game/combat/idamage.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Health given back: a positive modifier.
struct Heal final : game::IDamage {
    std::int32_t amount = 0;
    bool isCriticalHit() const override { return false; }
    std::int32_t magnitude() const override { return amount; }
    engine::GameObject* instigator() const override { return nullptr; }
    engine::Object* source() const override { return nullptr; }
};

void Crowd(int threads, double seconds) {
    engine::PhysicsWorld::SetSolverThreads(threads);
    char pattern[] = "/tmp/brawlora-bench-XXXXXX";
    const std::string dataDir = mkdtemp(pattern);
    engine::Paths::SetUserDataDir(dataDir);
    engine::Random::InitState(1);
    {
        auto scene = std::make_unique<engine::Scene>();
        scene->AddOwnedSystem<engine::NullRenderer>();
        scene->Instantiate(content::kGameScene);
        content::StartMatchAtOnce(*scene, {game::GameMode::SURVIVAL, "meadow", true});
        scene->Tick(kFrame);
        game::GameManager* gm = game::GameManager::Instance();
        gm->periodSpawnZombie = 1;
        engine::PhysicsWorld& world = engine::PhysicsWorld::Of(*scene);
        world.SetStepHashing(true);
        const int frames = static_cast<int>(seconds * 60), timed = 15 * 60;
        double start = 0, share = 0;
        for (int f = 0; f < frames; ++f) {
            if (f == frames - timed) start = NowMs();
            for (const auto& p : gm->players()) {
                if (!p) continue;
                Heal heal;
                heal.amount = p->maxHealth() - p->health();
                if (heal.amount > 0) p->TakeDamage(heal);
            }
            scene->Tick(kFrame);
            if (f >= frames - timed) {
                const std::vector<int> islands = world.IslandSizes();
                int all = 0, largest = 0;
                for (int n : islands) all += n, largest = std::max(largest, n);
                share += all ? static_cast<double>(largest) / all : 0;
            }
        }
        const double ms = (NowMs() - start) / timed;
        int zombies = 0;
        for (const auto& z : gm->zombies)
            if (z && !z->isDefeated()) ++zombies;
        std::printf(
            "{\"case\":\"crowd\",\"threads\":%d,\"ms_per_frame\":%.2f,\"zombies\":%d,\"largest_island_share\":%.2f,"
            "\"steps\":%llu,\"step_hash\":\"%016llx\"}\n",
            threads, ms, zombies, share / timed, static_cast<unsigned long long>(world.hashedSteps()),
            static_cast<unsigned long long>(world.stepHashes()));
        std::fflush(stdout);
    }
    engine::Paths::SetUserDataDir("");
    std::filesystem::remove_all(dataDir);
}

void Runners(int threads, int n) {
    engine::PhysicsWorld::SetSolverThreads(threads);
    auto scene = std::make_unique<engine::Scene>();
    scene->MakeCurrent();
    engine::PhysicsWorld::Of(*scene);
    scene->Instantiate(content::kTestArenaTemplate);
    std::vector<game::InputController*> inputs;
    for (int i = 0; i < n; ++i) {
        // Rows of sixteen twelve apart along the fight line, rows two apart in depth.
        const engine::Vec3 at(-100 + static_cast<float>(i % 16) * 12.0f, 0, static_cast<float>(i / 16) * 2.0f - 7.0f);
        engine::GameObject* f = scene->Instantiate(content::kFighterTemplate, at);
        f->GetComponent<game::Player>()->SetUp(game::PlayerId::PLAYER_1, game::TeamId::TEAM_1, nullptr, engine::Vec3(0),
                                               false);
        inputs.push_back(f->GetComponent<game::InputController>());
    }
    auto frame = [&] {
        for (auto* in : inputs) in->requestRun.Invoke(engine::Vec2(1, 0));
        scene->Tick(kFrame);
    };
    for (int i = 0; i < 30; ++i) frame();
    const int frames = 120;
    const double start = NowMs();
    for (int i = 0; i < frames; ++i) frame();
    std::printf("{\"case\":\"runners\",\"threads\":%d,\"fighters\":%d,\"ms_per_frame\":%.2f}\n", threads, n,
                (NowMs() - start) / frames);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> threads = {1, 4};
    double crowdSeconds = 90;
    bool crowd = true, runners = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc) {
            threads.clear();
            std::stringstream list(argv[++i]);
            for (std::string t; std::getline(list, t, ',');) threads.push_back(std::max(1, std::atoi(t.c_str())));
        } else if (a == "--crowd-seconds" && i + 1 < argc) {
            crowdSeconds = std::max(20.0, std::atof(argv[++i]));
        } else if (a == "--skip-crowd") {
            crowd = false;
        } else if (a == "--skip-runners") {
            runners = false;
        } else {
            std::fprintf(
                stderr,
                "usage: bench_solver_threads [--threads 1,4] [--crowd-seconds S] [--skip-crowd] [--skip-runners]\n");
            return 2;
        }
    }
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    engine::AudioDevice::OpenNull();
    content::RegisterAllContent();
    content::RegisterFighterTemplates();
    if (runners)
        for (int t : threads) Runners(t, 200);
    if (crowd)
        for (int t : threads) Crowd(t, crowdSeconds);
    return 0;
}
