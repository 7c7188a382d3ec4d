#pragma once
// The small command-line tools' handling of their arguments: a problem ends the tool with the
// problem, its usage line and status 2.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tools {

struct ToolArgs {
    const char* tool;  // "brawlora-fault-proxy"
    const char* usage; // what follows "usage: "

    [[noreturn]] void Refuse(const std::string& problem) const {
        std::fprintf(stderr, "%s: %s\nusage: %s\n", tool, problem.c_str(), usage);
        std::exit(2);
    }

    // `text` as a whole number from `low` to `high`; anything else is refused, naming `flag`.
    long Number(const char* text, const std::string& flag, long low, long high) const {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || value < low || value > high)
            Refuse(flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return value;
    }
};

}  // namespace tools
