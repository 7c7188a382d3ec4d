/*
 * Sends each message to every live LogCapture and, if allowed, to standard error. The level
 * helpers all end in Write; captures join a shared list on construction and leave it on
 * destruction.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
// Built on first use, so logging from another file's static initialisers finds a ready list; it
// holds pointers and owns nothing.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
LogLevel g_printLevel = LogLevel::Info;
const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
} // namespace

void Log::Info(const std::string& m) { Write(LogLevel::Info, m); }
void Log::Warning(const std::string& m) { Write(LogLevel::Warning, m); }
void Log::Error(const std::string& m) { Write(LogLevel::Error, m); }
void Log::SetPrintLevel(LogLevel level) { g_printLevel = level; }

void Log::Write(LogLevel level, const std::string& message) {
    bool print = level >= g_printLevel;
    for (LogCapture* c : Captures()) {
        c->entries_.push_back({level, message});
        // One quiet capture mutes printing for all, but the loop goes on so the others still
        // record.
        if (c->quiet_) print = false;
    }
    if (print) std::fprintf(stderr, "[%s] %s\n", LevelName(level), message.c_str());
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet) { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& c = Captures();
    // Found by address, not taken from the end, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
int LogCapture::Count(LogLevel level, const std::string& text) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    }));
}
bool LogCapture::Contains(const std::string& text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

} // namespace engine
