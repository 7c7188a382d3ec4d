// The native transport: a Boost.Beast WebSocket client on an io_context that only Poll runs, so
// everything happens on the caller's thread and nothing blocks. Beast stays inside this file.
#include "engine/net/transport_backend.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <memory>
#include <deque>

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::chrono::seconds kConnectTimeout{10};
constexpr std::chrono::milliseconds kCloseWait{200};

class NativeTransport final : public Transport {
public:
    explicit NativeTransport(const WebSocketUrl& url) : url_(url) {
        resolver_.async_resolve(url_.host, url_.port,
            [this](beast::error_code ec, tcp::resolver::results_type results) {
                if (ec) return Fail("cannot resolve " + url_.host + ": " + ec.message());
                OnResolved(results);
            });
    }

    ~NativeTransport() override {
        // Let the cancelled operations finish while this object still lives.
        state_ = State::Closed;
        beast::error_code ec;
        resolver_.cancel();
        ws_.next_layer().socket().close(ec);
        ioc_.restart();
        ioc_.poll();
    }

    void Send(std::span<const uint8_t> message) override {
        if (state_ == State::Closed) return;
        outbox_.emplace_back(message.begin(), message.end());
        if (state_ == State::Open) WriteNext();
    }

    void Poll(std::vector<std::vector<uint8_t>>& received) override {
        ioc_.restart();
        ioc_.poll();
        for (auto& m : inbox_) received.push_back(std::move(m));
        inbox_.clear();
    }

    State state() const override { return state_; }
    std::string closeReason() const override { return reason_; }

    void Close() override {
        if (state_ == State::Closed) return;
        const bool open = state_ == State::Open;
        state_ = State::Closed;
        reason_ = "closed";
        DropQueued();
        if (!open) {
            beast::error_code ec;
            resolver_.cancel();
            ws_.next_layer().socket().close(ec);
            return;
        }
        // The close handshake, so the relay knows at once; waited for a moment at most (the
        // caller may drop this object right after).
        // The flag is shared with the handler: when the wait runs out, the handler still runs
        // later (in a Poll or the destructor), after this frame is gone.
        auto done = std::make_shared<bool>(false);
        ws_.async_close(websocket::close_code::normal, [done](beast::error_code) { *done = true; });
        ioc_.restart();
        const auto end = std::chrono::steady_clock::now() + kCloseWait;
        while (!*done && std::chrono::steady_clock::now() < end) ioc_.run_one_for(kCloseWait);
        beast::error_code ec;
        ws_.next_layer().socket().close(ec);
    }

private:
    void OnResolved(const tcp::resolver::results_type& results) {
        if (state_ == State::Closed) return;
        beast::get_lowest_layer(ws_).expires_after(kConnectTimeout);
        beast::get_lowest_layer(ws_).async_connect(results,
            [this](beast::error_code ec, const tcp::endpoint&) {
                if (ec) return Fail("cannot connect to " + url_.host + ":" + url_.port + ": " + ec.message());
                OnConnected();
            });
    }

    void OnConnected() {
        if (state_ == State::Closed) return;
        beast::error_code ec;
        // Inputs are small and due at once: no waiting to fill a segment.
        ws_.next_layer().socket().set_option(tcp::no_delay(true), ec);
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_.binary(true);
        ws_.read_message_max(kReadLimit);
        ws_.async_handshake(url_.host + ":" + url_.port, url_.path, [this](beast::error_code failed) {
            if (failed) return Fail("WebSocket handshake failed: " + failed.message());
            if (state_ == State::Closed) return;
            state_ = State::Open;
            ReadNext();
            WriteNext();
        });
    }

    void ReadNext() {
        ws_.async_read(readBuffer_, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::closed) {
                    const auto& why = ws_.reason();
                    return Fail(why.reason.empty() ? "closed by the relay (code " + std::to_string(why.code) + ")"
                                                   : std::string(why.reason.c_str()));
                }
                return Fail("connection lost: " + ec.message());
            }
            const auto data = readBuffer_.cdata();
            const auto* bytes = static_cast<const uint8_t*>(data.data());
            inbox_.emplace_back(bytes, bytes + data.size());
            readBuffer_.consume(readBuffer_.size());
            ReadNext();
        });
    }

    void WriteNext() {
        if (writing_ || outbox_.empty() || state_ != State::Open) return;
        writing_ = true;
        ws_.async_write(asio::buffer(outbox_.front()), [this](beast::error_code ec, std::size_t) {
            writing_ = false;
            if (!outbox_.empty()) outbox_.pop_front(); // the message just written
            if (ec) return Fail("connection lost: " + ec.message());
            WriteNext();
        });
    }

    void Fail(std::string reason) {
        if (state_ != State::Closed) reason_ = std::move(reason);
        state_ = State::Closed;
        DropQueued();
    }

    // Drops the messages not sent yet. The one being written stays until its write completes:
    // the write reads from it until then.
    void DropQueued() {
        if (writing_ && !outbox_.empty()) {
            outbox_.erase(outbox_.begin() + 1, outbox_.end());
        } else {
            outbox_.clear();
        }
    }

    // A relay sends nothing longer than a blob message; a little room for a newer relay.
    static constexpr std::size_t kReadLimit = 64 * 1024;

    WebSocketUrl url_;
    asio::io_context ioc_;
    tcp::resolver resolver_{ioc_};
    websocket::stream<beast::tcp_stream> ws_{ioc_};
    beast::flat_buffer readBuffer_;
    std::deque<std::vector<uint8_t>> outbox_;
    std::vector<std::vector<uint8_t>> inbox_;
    bool writing_ = false;
    State state_ = State::Connecting;
    std::string reason_;
};

}  // namespace

std::unique_ptr<Transport> OpenWebSocket(const WebSocketUrl& url, std::string_view) {
    if (url.secure) {
        return ClosedTransport("wss:// needs TLS, which the desktop build does not speak: use ws:// to the relay");
    }
    return std::make_unique<NativeTransport>(url);
}

}  // namespace engine::net
