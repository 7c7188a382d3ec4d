#include "engine/platform/process_clock.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace engine {

namespace {

const auto kLoaded = std::chrono::steady_clock::now();

// The process's start in seconds after boot, from field 22 of /proc/self/stat (clock ticks), or
// a negative value where that is not readable.
double StartAfterBoot() {
    std::ifstream in("/proc/self/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    // The command name (field 2) may hold spaces and parentheses: count fields after its last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22) {
            const long ticksPerSecond = sysconf(_SC_CLK_TCK);
            if (ticksPerSecond <= 0) return -1;
            return std::stod(field) / static_cast<double>(ticksPerSecond);
        }
    return -1;
}

} // namespace

double SecondsSinceProcessStart() {
    static const double startAfterBoot = StartAfterBoot();
    timespec now{};
    if (startAfterBoot >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        const double elapsed =
            static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - startAfterBoot;
        if (elapsed >= 0) return elapsed;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kLoaded).count();
}

double ThreadProcessorSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace engine
