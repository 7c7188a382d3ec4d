// ragdoll-lab SCENARIO [--seed N] [--zombie] [--window] [--screenshot FILE --at SECONDS]
// Runs one fighter through a scripted scenario in the test arena and prints one JSON line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "engine/core/log.h"
#include "tools/ragdoll-lab/lab.h"

#if defined(BRAWLORA_LAB_WINDOW)
#include "tools/ragdoll-lab/lab_window.h"
#endif

namespace {
void Usage() {
    std::fprintf(stderr,
                 "usage: ragdoll-lab SCENARIO [--seed N] [--zombie] [--window] [--screenshot FILE.png --at "
                 "SECONDS]\nscenarios:");
    // Taken from the lab's own list, so a new scenario appears in the help by itself.
    for (const auto& s : lab::Scenarios()) std::fprintf(stderr, " %s", s.c_str());
    std::fprintf(stderr, "\n");
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) { Usage(); return 2; }
    lab::LabOptions options;
    options.scenario = argv[1];
    bool window = false;
    std::string screenshot;
    // Any negative time is already past at the first frame, so --screenshot without --at takes the
    // picture there.
    double at = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Options with a value need one more argument; as the last word they fall through to the
        // usage text and status 2. A seed that is not a number is read as 0.
        if (a == "--seed" && i + 1 < argc) options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--window") window = true;
        else if (a == "--zombie") options.zombie = true;
        else if (a == "--screenshot" && i + 1 < argc) screenshot = argv[++i];
        else if (a == "--at" && i + 1 < argc) at = std::strtod(argv[++i], nullptr);
        else { Usage(); return 2; }
    }
    engine::Log::SetPrintLevel(engine::LogLevel::Warning);
    // --screenshot needs the renderer too, so it takes this path even without --window.
    if (window || !screenshot.empty()) {
#if defined(BRAWLORA_LAB_WINDOW)
        if (!lab::AttachWindow(options, screenshot, at)) return 1;
#else
        std::fprintf(stderr, "ragdoll-lab: built without a renderer; --window is not available\n");
        return 1;
#endif
    }
    const auto result = lab::Run(options);
    std::cout << result.dump() << std::endl;
    // An unknown scenario still prints its JSON line, and the status 2 matches that of a wrong
    // command line.
    return result.contains("error") ? 2 : 0;
}
