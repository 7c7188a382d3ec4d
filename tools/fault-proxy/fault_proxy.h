#pragma once
// A TCP proxy on loopback that makes the link between a client and a server a bad one: every
// chunk of bytes read is delivered `delay` ± `jitter` later (in order: TCP reorders nothing), and
// a chunk now and then stalls the stream for a while, as a lost segment does on TCP until its
// retransmission (the byte stream never loses anything; a loss shows as a stall).
// Each direction gets its own delay, so a round trip through the proxy takes about twice it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tools {

struct FaultSettings {
    int delayMillis = 50;        // each way
    int jitterMillis = 10;       // each way: uniform in ±jitter
    double stallChance = 0.02;   // per chunk read
    int stallMillis = 200;       // Linux's least retransmission timeout
    uint32_t seed = 1;           // for the draws, so a run can be repeated
};

class FaultProxy {
public:
    // Listens on 127.0.0.1 (port 0: any free one) and forwards each connection to target.
    // Throws std::runtime_error when it cannot listen.
    FaultProxy(FaultSettings settings, std::string targetHost, uint16_t targetPort, uint16_t listenPort = 0);
    ~FaultProxy();  // stops and joins its thread
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    uint16_t port() const { return port_; }
    uint64_t stalls() const { return stalls_; }
    uint64_t chunks() const { return chunks_; }
    // Closes every connection through it now (a network gone); it keeps listening.
    void DropAll() { dropAll_ = true; }
    // While frozen, nothing moves on the connections open now (a network gone silent: no close
    // reaches either end); connections made meanwhile are not held.
    void Freeze(bool frozen) { freeze_ = frozen; }

private:
    void Run();

    FaultSettings settings_;
    std::string targetHost_;
    uint16_t targetPort_;
    int listener_ = -1;
    uint16_t port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false}, dropAll_{false}, freeze_{false};
    std::atomic<uint64_t> stalls_{0}, chunks_{0};
    std::thread thread_;
};

}  // namespace tools
