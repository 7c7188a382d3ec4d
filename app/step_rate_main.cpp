// brawlora-step-rate [FIGHTERS...] [--seconds S]: physics steps per second of running fighters,
// one JSON line per count (the native side of the browser build's ratio).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/step_rate.h"

int main(int argc, char** argv) {
    std::vector<int> counts;
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::strtod(argv[++i], nullptr);
        else if (const int n = std::atoi(argv[i]); n > 0) counts.push_back(n);
        else {
            std::fprintf(stderr, "usage: brawlora-step-rate [FIGHTERS...] [--seconds S]\n");
            return 2;
        }
    }
    if (counts.empty()) counts = {2, 50};
    for (const int n : counts) std::printf("%s\n", app::MeasureStepRate(n, seconds).Json().c_str());
    return 0;
}
