#pragma once
// A message connection to a relay: one WebSocket, binary messages only. The native build runs it
// on Boost.Beast, the browser build on the browser's WebSocket (emscripten/websocket.h); both
// behind this interface, so the caller never sees either. It knows nothing of the messages it
// carries (see protocol.h) and never blocks: work happens inside Poll, on the caller's thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

class Transport {
public:
    enum class State { Connecting, Open, Closed };

    virtual ~Transport() = default;

    // Queues one binary message. Messages sent while connecting go out, in order, once open;
    // after Closed they are dropped.
    virtual void Send(std::span<const uint8_t> message) = 0;
    // Does the pending network work and appends every message received since the last call, in
    // the order they arrived.
    virtual void Poll(std::vector<std::vector<uint8_t>>& received) = 0;
    virtual State state() const = 0;
    // Why the connection closed (the peer's close reason, or what failed), empty while open.
    virtual std::string closeReason() const = 0;
    // Closes the connection (a normal WebSocket close); state() reads Closed at once.
    virtual void Close() = 0;
};

// Starts connecting to `url` (ws://host:port/path). A bad address gives a transport that is
// Closed at once with the reason. Native builds speak plain ws:// only: wss:// (TLS) is what the
// browser build uses through a TLS proxy in front of the relay.
std::unique_ptr<Transport> Connect(std::string_view url);

// A transport closed from the start with this reason (what Connect gives for a bad address).
std::unique_ptr<Transport> ClosedTransport(std::string reason);

struct WebSocketUrl {
    std::string host;
    std::string port;
    std::string path = "/";
    bool secure = false;
};
// Splits ws://host[:port][/path] or wss://...; false with `error` set when it is no such address.
bool ParseWebSocketUrl(std::string_view url, WebSocketUrl& out, std::string& error);

}  // namespace engine::net
