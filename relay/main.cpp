// brawlora-relay: the online duel's relay. See docs/relay.md.
#include "relay/relay_server.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <thread>

namespace {

// Goes to standard output for --help and to standard error after a bad argument.
constexpr const char* kUsage =
    "usage: brawlora-relay [--port P] [--max-rooms N] [--bind ADDRESS]\n"
    "  --port P        TCP port of the WebSocket server (default 8018)\n"
    "  --max-rooms N   rooms held at once, beyond which a create is refused (default 1000)\n"
    "  --bind ADDRESS  address to listen on (default 0.0.0.0; 127.0.0.1 behind a local TLS proxy)\n";

// Exit status 2 tells a bad command line from status 1, a server that could not run.
[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "brawlora-relay: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

unsigned long ParseNumber(const char* text, const char* flag, unsigned long low, unsigned long high) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // strtoul accepts a minus sign and wraps the value round, hence the test for '-'. "abc" fails
    // on `end == text`, "80x" on the leftover character, and a number too large for the type on
    // errno, which is why errno is cleared first.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < low || value > high) {
        Usage(std::string(flag) + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

// One line per event on standard error, with the UTC time (journald adds its own, but a
// terminal or a file does not).
void LogLine(const std::string& line) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills a local variable; gmtime's shared buffer would be unsuitable, as both the
    // main and the waiting thread log.
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // The line goes out in one call, so lines from two threads do not mix.
    std::fprintf(stderr, "%s relay: %s\n", stamp, line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    relay::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own index, so the value is not read again as a flag.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--port") {
            // The range fits 16 bits, so the cast loses nothing.
            options.port = static_cast<uint16_t>(ParseNumber(next(), "--port", 1, 65535));
        } else if (arg == "--max-rooms") {
            options.relay.maxRooms = ParseNumber(next(), "--max-rooms", 1, 1'000'000);
            // Two seats per room plus 256 connections that have no seat: 1000 rooms allow 2256
            // connections.
            options.relay.maxConnections = 2 * options.relay.maxRooms + 256;
        } else if (arg == "--bind") {
            options.bind = next();
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            Usage("unknown argument " + arg);
        }
    }

    // SIGINT and SIGTERM (systemd's stop) end the server cleanly: a waiting thread takes them.
    sigset_t signals;
    // Blocked before any thread starts, because new threads inherit the mask. A thread with these
    // signals unblocked could receive one and end the process by the default action.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a connection the peer has closed then fails with an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        relay::RelayServer server(options, LogLine);
        // sigwait returns in an ordinary thread, so logging and Stop are not bound by the limits
        // of a signal handler.
        std::thread waiter([&] {
            int received = 0;
            sigwait(&signals, &received);
            LogLine(std::string("signal ") + strsignal(received));
            server.Stop();
        });
        server.Run();
        // Run returns only after a stop: the waiter has taken its signal.
        waiter.join();
    } catch (const std::exception& e) {
        LogLine(std::string("cannot serve: ") + e.what());
        return 1;
    }
    LogLine("stopped");
    return 0;
}
