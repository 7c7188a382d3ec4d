// The command line: any list of words is accepted or refused with a message, never a crash, and
// what it accepts is within the documented limits.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Words are separated by NUL bytes, as they reach main() (after the program's name).
    std::vector<std::string> args;
    if (size > 0) args.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    const app::ParseResult parsed = app::ParseCommandLine(args, {"game", "demo"}, {"arena", "bridge"});
    if (parsed.options.has_value() == !parsed.error.empty()) std::abort(); // exactly one of the two
    // A message reaches the terminal: no control bytes, and a value in it is cut.
    for (const char c : parsed.error)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    if (parsed.error.size() > 4 * app::kMaxQuotedBytes + 200) std::abort();
    if (const auto& o = parsed.options) {
        if (!std::isfinite(o->seconds) || o->seconds < 0 || o->seconds > app::kMaxSeconds) std::abort();
        if (o->width <= 0 || o->width > app::kMaxSize || o->height <= 0 || o->height > app::kMaxSize) std::abort();
        if (o->frames < -1 || o->frames > app::kMaxFrames) std::abort();
    }
    return 0;
}
