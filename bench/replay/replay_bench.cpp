// Replays of a 60 s match: how large the file is, how long it takes to read it, to open it in the
// viewer (a fresh game scene set up to play it), and to scrub from its start to its end (every
// frame of the match played undrawn).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/game_scene/game_scene.h"
#include "content/game_scene/match_replay.h"
#include "content/replay_viewer/replay_viewer.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/renderer.h"
#include "game/gameflow/game_manager.h"
#include "game/replay/replay_file.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMatchFrames = 60 * 60;

// A 60 s two-player match recorded once, both players on patterns of key presses (run, turn,
// jump, the special; a change every 20 or so frames, so the file holds two humans' input).
struct Recorded {
    std::string dataDir, file;
    game::Replay replay;

    Recorded() {
        engine::Log::SetPrintLevel(engine::LogLevel::Error);
        engine::AudioDevice::OpenNull();
        char pattern[] = "/tmp/brawlora-bench-replay-XXXXXX";
        dataDir = mkdtemp(pattern);
        engine::Paths::SetUserDataDir(dataDir);
        engine::Random::InitState(1);
        content::RegisterAllContent();
        auto scene = std::make_unique<engine::Scene>();
        scene->AddOwnedSystem<engine::NullRenderer>();
        scene->Instantiate(content::kGameScene);
        content::MatchOptions options;
        options.mode = game::GameMode::TWO_PLAYER;
        options.mapId = "meadow";
        options.seed = 7;
        content::StartMatchAtOnce(*scene, options);
        using engine::Input;
        using engine::Key;
        const Key one[] = {Key::D, Key::A, Key::W, Key::Space}, two[] = {Key::Left, Key::Right, Key::Up, Key::Return};
        for (int i = 0; i < kMatchFrames; ++i) {
            if (i % 37 == 0) Input::KeyChange(one[(i / 37) % 4], true);
            if (i % 37 == 20) Input::KeyChange(one[(i / 37) % 4], false);
            if (i % 43 == 0) Input::KeyChange(two[(i / 43) % 4], true);
            if (i % 43 == 25) Input::KeyChange(two[(i / 43) % 4], false);
            Input::BeginFrame();
            scene->Tick(kFrame);
        }
        if (game::GameManager* gm = game::GameManager::Instance()) gm->ShowMainMenu();
        scene->Tick(kFrame);
        auto* recorder = scene->FindObjectOfType<content::MatchReplay>();
        if (recorder && recorder->lastRecording()) {
            replay = *recorder->lastRecording();
            file = recorder->lastPath();
        }
        scene.reset();
    }
    ~Recorded() {
        engine::Paths::SetUserDataDir("");
        std::filesystem::remove_all(dataDir);
    }
};

Recorded& Match() {
    static Recorded recorded;
    return recorded;
}

void Report(benchmark::State& state) {
    const Recorded& r = Match();
    state.counters["frames"] = r.replay.frameCount;
    state.counters["file_bytes"] = static_cast<double>(game::EncodeReplay(r.replay).size());
}

void BM_ReadReplayFile(benchmark::State& state) {
    const Recorded& r = Match();
    for (auto _ : state) benchmark::DoNotOptimize(game::ReadReplayFile(r.file));
    Report(state);
}
BENCHMARK(BM_ReadReplayFile)->Unit(benchmark::kMicrosecond);

// From the file to the viewer showing the first frame: read, build the viewer and its stage.
void BM_OpenInTheViewer(benchmark::State& state) {
    const Recorded& r = Match();
    for (auto _ : state) {
        engine::Scene host;
        host.AddOwnedSystem<engine::NullRenderer>();
        host.Instantiate(content::kReplayViewerScene);
        content::ViewerOf(host)->Open(*game::ReadReplayFile(r.file).replay);
        host.Tick(kFrame);
    }
    Report(state);
}
BENCHMARK(BM_OpenInTheViewer)->Unit(benchmark::kMillisecond);

// From the viewer open at the start to its last frame shown: the scrub bar dragged to the end.
void BM_ScrubToTheEnd(benchmark::State& state) {
    const Recorded& r = Match();
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<engine::Scene>();
        host->AddOwnedSystem<engine::NullRenderer>();
        host->Instantiate(content::kReplayViewerScene);
        content::ReplayViewer* viewer = content::ViewerOf(*host);
        viewer->Open(r.replay);
        state.ResumeTiming();
        viewer->SeekTo(r.replay.frameCount);
        benchmark::DoNotOptimize(viewer->frame());
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_ScrubToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
