#pragma once
// The relay on the network: a WebSocket server (Boost.Beast on one thread) that feeds what arrives
// to the relay's rules (relay_core.h) and carries out what they answer. Beast stays inside
// relay_server.cpp.

#include "relay/relay_core.h"

#include <cstdint>
#include <memory>
#include <string>

namespace relay {

struct ServerOptions {
    std::string bind = "0.0.0.0";  // behind a TLS proxy on the same machine: 127.0.0.1
    uint16_t port = 8018;          // 0: any free port (tests), see RelayServer::port()
    RelaySettings relay;
    // What may wait unsent to one client before it counts as not reading (a game reads all).
    std::size_t maxQueuedBytes = 256 * 1024;
    Relay::RandomSource random = SystemRandom;
};

class RelayServer {
public:
    // Binds and listens; throws std::system_error when the address cannot be bound.
    RelayServer(ServerOptions options, Relay::LogSink log);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    uint16_t port() const;
    // Serves until Stop; on the calling thread.
    void Run();
    // Safe from any thread (and from a signal handler's thread): every client gets a bye with
    // server-shutdown, then Run returns (within a few seconds, whatever the clients do).
    void Stop();

    struct Impl;  // opaque: Beast's types

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace relay
