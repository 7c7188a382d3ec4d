// brawlora-step-rate [FIGHTERS...] [--seconds S]: physics steps per second of running fighters,
// one JSON line per count (the native side of the browser build's ratio).
// brawlora-step-rate --crowd N [--frames F]: N fighters piling into one another for F frames
// (default 300), one JSON line with the state hash (the page's ?crowd=N&frames=F).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/step_rate.h"

int main(int argc, char** argv) {
    std::vector<int> counts;
    double seconds = 5;
    int crowd = 0, frames = 300;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::strtod(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--crowd") == 0 && i + 1 < argc) crowd = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (const int n = std::atoi(argv[i]); n > 0) counts.push_back(n);
        else {
            std::fprintf(stderr, "usage: brawlora-step-rate [FIGHTERS...] [--seconds S] | --crowd N [--frames F]\n");
            return 2;
        }
    }
    if (crowd != 0 || frames != 300) {
        if (crowd < 1 || crowd > 200 || frames < 1 || frames > 36000) {
            std::fprintf(stderr, "brawlora-step-rate: --crowd takes 1 to 200 fighters and --frames 1 to 36000\n");
            return 2;
        }
        std::printf("%s\n", app::PlayCrowd(crowd, frames).Json().c_str());
        return 0;
    }
    if (counts.empty()) counts = {2, 50};
    for (const int n : counts) std::printf("%s\n", app::MeasureStepRate(n, seconds).Json().c_str());
    return 0;
}
