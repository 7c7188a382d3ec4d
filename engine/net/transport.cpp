/*
 * Opens a transport from an address. Connect parses the text and hands the parts to OpenWebSocket;
 * when parsing fails it returns a transport that is already closed and carries the error as its
 * close reason. Callers therefore learn of a bad address through state and closeReason, as they do
 * of a connection that ended.
 */
#include "engine/net/transport_backend.h"

namespace engine::net {
namespace {

// Stands in for a connection that could not be attempted: sending is ignored, and Poll adds
// nothing to the caller's list.
class ClosedFromTheStart final : public Transport {
public:
    explicit ClosedFromTheStart(std::string reason) : reason_(std::move(reason)) {}
    void Send(std::span<const uint8_t>) override {}
    void Poll(std::vector<std::vector<uint8_t>>&) override {}
    State state() const override { return State::Closed; }
    std::string closeReason() const override { return reason_; }
    void Close() override {}

private:
    std::string reason_;
};

}  // namespace

std::unique_ptr<Transport> ClosedTransport(std::string reason) {
    return std::make_unique<ClosedFromTheStart>(std::move(reason));
}

// Writes out only on success and error only on failure.
bool ParseWebSocketUrl(std::string_view url, WebSocketUrl& out, std::string& error) {
    WebSocketUrl parsed;
    std::string_view rest;
    if (url.starts_with("ws://")) {
        rest = url.substr(5);
    } else if (url.starts_with("wss://")) {
        rest = url.substr(6);
        parsed.secure = true;
    } else {
        error = "not a ws:// or wss:// address";
        return false;
    }
    // Without a slash this is npos, so the authority is all of the rest and path keeps its
    // default.
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) parsed.path = std::string(rest.substr(slash));
    std::string_view port = parsed.secure ? "443" : "80";
    // An IPv6 host contains colons itself, so the port is looked for only after the bracket: here
    // the host is ::1 and the port 8018.
    if (authority.starts_with('[')) {  // [::1]:8018
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) { error = "unclosed [ in the address"; return false; }
        parsed.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') { error = "text after ] in the address"; return false; }
            port = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        parsed.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (parsed.host.empty()) { error = "no host in the address"; return false; }
    // Five digits at most keep the sum below at 99999 or less, so it cannot overflow; 70000 gets
    // through the loop and is refused by the range check.
    if (port.empty() || port.size() > 5) { error = "bad port in the address"; return false; }
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') { error = "bad port in the address"; return false; }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) { error = "bad port in the address"; return false; }
    parsed.port = std::string(port);
    out = std::move(parsed);
    return true;
}

std::unique_ptr<Transport> Connect(std::string_view url) {
    WebSocketUrl parsed;
    std::string error;
    if (!ParseWebSocketUrl(url, parsed, error)) return ClosedTransport(error);
    return OpenWebSocket(parsed, url);
}

}  // namespace engine::net
