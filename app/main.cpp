// Brawlora's entry point: the windowed game, a headless match, or a screenshot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/headless_loop.h"

namespace {

struct Options {
    bool headless = false;
    std::string mode = "one-player";
    unsigned seed = 1;
    double seconds = 10;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brawlora: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--mode") o.mode = next("--mode");
        else if (a == "--seed") o.seed = static_cast<unsigned>(std::strtoul(next("--seed"), nullptr, 10));
        else if (a == "--seconds") o.seconds = std::strtod(next("--seconds"), nullptr);
        else if (a == "--help" || a == "-h") {
            std::printf("usage: brawlora [--headless] [--mode one-player|two-player|survival] [--seed N] [--seconds S]\n");
            std::exit(0);
        } else {
            std::fprintf(stderr, "brawlora: unknown option %s (see --help)\n", a.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    engine::Random::InitState(o.seed);
    engine::Scene scene;
    engine::HeadlessLoopOptions loop;
    loop.maxFrames = static_cast<long long>(o.seconds * 60.0);
    const long long frames = engine::RunHeadless(scene, loop);
    std::printf("{\"mode\":\"%s\",\"seed\":%u,\"frames\":%lld,\"duration\":%.2f}\n", o.mode.c_str(), o.seed, frames,
                scene.time().time);
    return 0;
}
