// brawlora-fault-proxy: a bad network on loopback between a client and the relay.
//   brawlora-fault-proxy --listen 8019 --to 127.0.0.1:8018 [--delay-ms 50] [--jitter-ms 10]
//                        [--stall-percent 2] [--stall-ms 250] [--seed N]
// Each way gets the delay, so a round trip through it takes about twice --delay-ms.
#include "tools/fault-proxy/fault_proxy.h"
#include "tools/common/tool_args.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <pthread.h>
#include <unistd.h>

namespace {
const tools::ToolArgs kArgs{"brawlora-fault-proxy",
                            "brawlora-fault-proxy --listen PORT --to HOST:PORT [--delay-ms N] [--jitter-ms N]"
                            " [--stall-percent P] [--stall-ms N] [--seed N]"};
}  // namespace

int main(int argc, char** argv) {
    tools::FaultSettings settings;
    // -1 means not given, since 0 is a valid --listen value that asks for any free port.
    long listen = -1;
    std::string host;
    long port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a last argument without one is refused before its name is
        // looked at.
        if (i + 1 >= argc) kArgs.Refuse(arg + " needs a value");
        const char* value = argv[++i];
        if (arg == "--listen") listen = kArgs.Number(value, "--listen", 0, 65535);
        else if (arg == "--delay-ms") settings.delayMillis = int(kArgs.Number(value, "--delay-ms", 0, 10'000));
        else if (arg == "--jitter-ms") settings.jitterMillis = int(kArgs.Number(value, "--jitter-ms", 0, 10'000));
        else if (arg == "--stall-percent")
            settings.stallChance = double(kArgs.Number(value, "--stall-percent", 0, 100)) / 100;
        else if (arg == "--stall-ms") settings.stallMillis = int(kArgs.Number(value, "--stall-ms", 0, 60'000));
        else if (arg == "--seed") settings.seed = uint32_t(kArgs.Number(value, "--seed", 0, 0x7fffffff));
        else if (arg == "--to") {
            const std::string to = value;
            // Splits at the last colon, so a host may contain colons itself: "::1:8018" gives host
            // "::1" and port 8018.
            const auto colon = to.rfind(':');
            if (colon == std::string::npos) kArgs.Refuse("--to takes HOST:PORT");
            host = to.substr(0, colon);
            port = kArgs.Number(to.c_str() + colon + 1, "--to's port", 1, 65535);
        } else {
            kArgs.Refuse("unknown argument " + arg);
        }
    }
    if (listen < 0 || port < 0) kArgs.Refuse("--listen and --to are needed");
    // Keeps the delay from going negative: delay 10 with jitter 10 draws from 0 to 20 ms.
    if (settings.jitterMillis > settings.delayMillis) kArgs.Refuse("--jitter-ms cannot exceed --delay-ms");
    // Blocked before the proxy's thread starts, so only sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads started later inherit this mask. Unblocked, either signal would by default end the
    // process before the totals are printed.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        tools::FaultProxy proxy(settings, host, uint16_t(port), uint16_t(listen));
        // Prints the port the proxy really listens on, which with --listen 0 is the only way to
        // learn it.
        std::fprintf(stderr, "fault proxy: 127.0.0.1:%u -> %s:%ld, %d±%d ms each way, %.0f%% stalls of %d ms\n",
                     proxy.port(), host.c_str(), port, settings.delayMillis, settings.jitterMillis,
                     settings.stallChance * 100, settings.stallMillis);
        int received = 0;
        // The main thread sleeps here while the proxy's thread does the forwarding, until SIGINT
        // or SIGTERM arrives.
        sigwait(&signals, &received);
        // The proxy is still running at this point; its counters are atomic, so they can be read
        // before it is destroyed at the end of the block.
        std::fprintf(stderr, "fault proxy: %llu chunks, %llu stalled\n", (unsigned long long)proxy.chunks(),
                     (unsigned long long)proxy.stalls());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brawlora-fault-proxy: %s\n", e.what());
        // Status 1 is for a proxy that could not start, for example on a port already taken;
        // refused arguments end with 2.
        return 1;
    }
    return 0;
}
