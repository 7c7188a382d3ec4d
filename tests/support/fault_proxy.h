#pragma once
// A TCP proxy on loopback that makes a link slow, jittery and lossy, for network tests: each
// chunk it forwards is held for a one-way delay with jitter, and now and then for a stall, which
// is what a lost segment looks like on TCP (everything behind it waits for the resend). Order is
// kept, as TCP keeps it. Runs on a thread of its own; Beast and Asio stay in fault_proxy.cpp.

#include <chrono>
#include <cstdint>
#include <memory>

namespace test {

struct FaultSettings {
    std::chrono::milliseconds oneWayDelay{50};  // each way: a round trip of twice this
    std::chrono::milliseconds jitter{10};       // each way, uniform in ±jitter
    double stallChance = 0.02;                  // per chunk forwarded
    std::chrono::milliseconds stall{200};       // about Linux's smallest resend timeout
    uint64_t seed = 1;
};

class FaultProxy {
public:
    // Listens on a free loopback port and forwards each connection to 127.0.0.1:upstreamPort.
    FaultProxy(uint16_t upstreamPort, FaultSettings settings);
    ~FaultProxy();
    uint16_t port() const;
    uint64_t stalls() const;  // chunks held for a stall so far

    struct Impl;  // opaque: Asio's types

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace test
