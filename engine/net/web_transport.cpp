// The browser transport: the page's WebSocket through emscripten/websocket.h. The browser calls
// the callbacks between frames on the main thread; they only queue, and Poll hands the queue over.
#include "engine/net/transport_backend.h"

#include <emscripten/websocket.h>

#include <deque>

namespace engine::net {
namespace {

// Wraps one browser socket whose callbacks get this object as their user pointer. The state moves
// from Connecting to Open in OnOpen, and to Closed through Fail, whichever side or error ends the
// connection. Outgoing messages wait in pending_ until OnOpen sends them and go straight to the
// socket afterwards; incoming ones collect in inbox_ until the next Poll. The object must stay at
// one address while the callbacks are set, so the destructor clears them before it closes and
// deletes the socket.
class WebTransport final : public Transport {
public:
    explicit WebTransport(const std::string& url) {
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.protocols = nullptr;
        attributes.createOnMainThread = EM_TRUE;
        socket_ = emscripten_websocket_new(&attributes);
        // Valid handles are positive. On failure no callback is set, and the caller finds a
        // transport that is already Closed with a reason.
        if (socket_ <= 0) {
            Fail("the browser refused the WebSocket address");
            return;
        }
        emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
        emscripten_websocket_set_onerror_callback(socket_, this, OnError);
        emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
    }

    ~WebTransport() override {
        if (socket_ > 0) {
            // No callback may reach this object once it is gone.
            emscripten_websocket_set_onopen_callback(socket_, nullptr, nullptr);
            emscripten_websocket_set_onmessage_callback(socket_, nullptr, nullptr);
            emscripten_websocket_set_onerror_callback(socket_, nullptr, nullptr);
            emscripten_websocket_set_onclose_callback(socket_, nullptr, nullptr);
            emscripten_websocket_close(socket_, 1000, "");
            emscripten_websocket_delete(socket_);
        }
    }

    void Send(std::span<const uint8_t> message) override {
        if (state_ == State::Closed) return;
        if (state_ == State::Connecting) {
            // Copied, because the span's bytes belong to the caller and may be gone by the time
            // the socket opens.
            pending_.emplace_back(message.begin(), message.end());
            return;
        }
        emscripten_websocket_send_binary(socket_, const_cast<uint8_t*>(message.data()),
                                         static_cast<uint32_t>(message.size()));
    }

    void Poll(std::vector<std::vector<uint8_t>>& received) override {
        // The state is not consulted, so messages that arrived before a close are still delivered
        // after it.
        for (auto& m : inbox_) received.push_back(std::move(m));
        inbox_.clear();
    }

    State state() const override { return state_; }
    std::string closeReason() const override { return reason_; }

    void Close() override {
        if (state_ == State::Closed) return;
        // Fail runs first so that "closed" stays the reason: the close event that follows finds
        // the state already Closed and cannot replace it.
        Fail("closed");
        emscripten_websocket_close(socket_, 1000, "");
    }

private:
    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto& t = *static_cast<WebTransport*>(self);
        // An open event that comes after Close must not bring the connection back to Open.
        if (t.state_ != State::Connecting) return EM_TRUE;
        t.state_ = State::Open;
        for (auto& m : t.pending_) {
            emscripten_websocket_send_binary(t.socket_, m.data(), static_cast<uint32_t>(m.size()));
        }
        t.pending_.clear();
        return EM_TRUE;
    }

    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* self) {
        auto& t = *static_cast<WebTransport*>(self);
        if (t.state_ == State::Closed) return EM_TRUE;
        // Text messages carry a terminating zero the page added; the relay never sends them.
        if (event->isText) return EM_TRUE;
        // The event's data is only good during the callback, so the bytes are copied out here.
        t.inbox_.emplace_back(event->data, event->data + event->numBytes);
        return EM_TRUE;
    }

    static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* self) {
        static_cast<WebTransport*>(self)->Fail("connection failed");
        return EM_TRUE;
    }

    // Uses the peer's own words if it gave any, otherwise the code: an empty reason with code 1006
    // reads "closed by the relay (code 1006)".
    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* self) {
        auto& t = *static_cast<WebTransport*>(self);
        if (event->reason[0] != '\0') {
            t.Fail(event->reason);
        } else {
            t.Fail("closed by the relay (code " + std::to_string(event->code) + ")");
        }
        return EM_TRUE;
    }

    // The first reason wins. After an error the browser also reports a close, and "connection
    // failed" survives it. Messages still waiting for the open are dropped.
    void Fail(std::string reason) {
        if (state_ != State::Closed) reason_ = std::move(reason);
        state_ = State::Closed;
        pending_.clear();
    }

    // 0 or less means there is no socket to release.
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    std::deque<std::vector<uint8_t>> pending_;
    std::vector<std::vector<uint8_t>> inbox_;
    State state_ = State::Connecting;
    std::string reason_;
};

}  // namespace

// The browser parses the address itself, so the text is passed on and the split form is not
// needed.
std::unique_ptr<Transport> OpenWebSocket(const WebSocketUrl&, std::string_view text) {
    return std::make_unique<WebTransport>(std::string(text));
}

}  // namespace engine::net
