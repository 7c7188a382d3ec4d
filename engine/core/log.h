#pragma once
// The engine log: three levels, written to standard error, with a capture sink for tests.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Info(const std::string& message);
    static void Warning(const std::string& message);
    static void Error(const std::string& message);
    static void Write(LogLevel level, const std::string& message);

    // Messages below this level are not printed to standard error (captures still see them).
    static void SetPrintLevel(LogLevel level);
};

// While alive, records every log entry (and keeps printing unless `quiet`). Nests: the innermost
// and all outer captures see each entry.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    // Number of entries of `level` whose message contains `text` (empty text matches all).
    int Count(LogLevel level, const std::string& text = "") const;
    bool Contains(const std::string& text) const;
    void Clear() { entries_.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> entries_;
    bool quiet_;
};

} // namespace engine
