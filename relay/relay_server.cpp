/*
 * Carries WebSocket traffic between clients and the relay's rules, on the one thread that calls
 * Run. An accepted socket becomes a Session under a fresh id; after the handshake, what it reads
 * and how it ends go to Impl, which tells the Relay and then runs Dispatch to carry out the
 * resulting actions. Sending goes through one outbox per session, written one message at a time,
 * and a close waits behind what is already queued. Stop posts its work to that same thread, so the
 * state here needs no lock.
 */
#include "relay/relay_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <unordered_map>

namespace relay {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using engine::net::CloseReason;

constexpr std::chrono::seconds kTickPeriod{1};
constexpr std::chrono::seconds kHandshakeTimeout{10};
// With no frame from a client this long, Beast pings it once; no answer closes the connection.
constexpr std::chrono::seconds kSilenceTimeout{30};
constexpr std::chrono::seconds kShutdownGrace{2};
// Sockets beyond the connection limit still in their handshake.
constexpr std::size_t kHandshakeAllowance = 64;

Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Declared ahead because the two types need each other: Impl's table only holds pointers to
// sessions, and the Impl methods that use a Session are defined after the class.
class Session;

struct RelayServer::Impl {
    Impl(ServerOptions o, Relay::LogSink logSink)
        : options(std::move(o)), relay(options.relay, options.random, logSink), log(std::move(logSink)) {}

    void Accept();
    void Tick();
    void Dispatch();
    void Opened(ConnectionId id);
    void Received(ConnectionId id, std::span<const uint8_t> bytes, bool binary);
    void Violation(ConnectionId id, CloseReason reason);
    void Control(ConnectionId id);
    void Ended(ConnectionId id, CloseReason why);

    // Declaration order matters: relay is built from options, and takes its copy of the log sink
    // before log moves from it.
    ServerOptions options;
    Relay relay;
    Relay::LogSink log;
    // Comes before the acceptor and the timers, which are built on it and must be destroyed first.
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    asio::steady_timer ticker{ioc};
    asio::steady_timer shutdownTimer{ioc};
    std::unordered_map<ConnectionId, std::shared_ptr<Session>> sessions;
    ConnectionId nextId = 0;
    bool stopping = false;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(RelayServer::Impl& server, ConnectionId id, tcp::socket socket)
        : server_(server), id_(id), ws_(std::move(socket)) {}

    void Start() {
        beast::error_code ec;
        ws_.next_layer().socket().set_option(tcp::no_delay(true), ec);
        websocket::stream_base::timeout timeouts{};
        // Beast applies this limit to the closing handshake as well, so a client that never
        // answers a close cannot hold its session open.
        timeouts.handshake_timeout = kHandshakeTimeout;
        timeouts.idle_timeout = kSilenceTimeout;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.read_message_max(engine::net::kMaxMessageBytes);
        ws_.binary(true);
        // Runs inside a read, on this thread: the relay counts the frame and may close.
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::close) server_.Control(id_);
        });
        // The relay hears of the connection only once the handshake is done. The captured self
        // keeps the session alive until the handler has run, as in the other asynchronous calls.
        ws_.async_accept([self = shared_from_this()](beast::error_code failed) {
            if (failed) return self->End();
            self->server_.Opened(self->id_);
            self->Read();
        });
    }

    void Queue(std::vector<uint8_t> bytes) {
        if (closing_ || ended_ || readFailed_) return;
        queuedBytes_ += bytes.size();
        // The sum includes the message being written, since bytes are subtracted only when a write
        // completes. With the default of 262144, a sum of exactly that still passes and one byte
        // more does not.
        if (queuedBytes_ > server_.options.maxQueuedBytes) {
            // Not read: nothing more is queued for it; the bye goes out once the queue drains.
            server_.relay.Violation(id_, CloseReason::SlowReader, Now());
            return;
        }
        outbox_.push_back(std::move(bytes));
        Write();
    }

    // Sends the bye, then closes the WebSocket with the reason's name.
    void CloseWith(std::vector<uint8_t> bye, CloseReason reason) {
        if (closing_ || ended_ || readFailed_) return;
        outbox_.push_back(std::move(bye));
        // Set before Write, so that Queue adds nothing behind the bye and the Write that finds the
        // outbox empty goes on to the close.
        closing_ = true;
        closeReason_ = reason;
        Write();
    }

    // Drops the connection at once (server stopping).
    void Abort() {
        beast::error_code ec;
        ws_.next_layer().socket().close(ec);
    }

private:
    void Read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big) {
                    // Beast has closed it with 1009 (too big) already: the bye cannot follow.
                    self->readFailed_ = true;
                    self->server_.Violation(self->id_, CloseReason::TooLarge);
                }
                // Only a bye is leaving: a connection that ends without one, WebSocket close or
                // not, is lost, and its seat waits for the player to come back (a phone's
                // browser closes its sockets when the page is put away).
                return self->End(CloseReason::ConnectionLost);
            }
            const auto data = self->buffer_.cdata();
            self->server_.Received(self->id_,
                                   {static_cast<const uint8_t*>(data.data()), data.size()},
                                   self->ws_.got_binary());
            // Received gets a view into this buffer, so the bytes are released only after it
            // returns. Without this the next message would be appended to the old one.
            self->buffer_.consume(self->buffer_.size());
            if (!self->ended_) self->Read();
        });
    }

    void Write() {
        if (writing_ || ended_) return;
        if (outbox_.empty()) {
            // Reached when the last queued message has gone out, or at once if nothing was queued;
            // closeSent_ keeps a second close from starting.
            if (closing_ && !closeSent_) {
                closeSent_ = true;
                const std::string name(engine::net::ReasonName(closeReason_));
                const auto code = closeReason_ == CloseReason::Leaving ? websocket::close_code::normal
                                : closeReason_ == CloseReason::ServerShutdown ? websocket::close_code::going_away
                                : websocket::close_code::policy_error;
                ws_.async_close(websocket::close_reason(code, name),
                                [self = shared_from_this()](beast::error_code) { self->End(); });
            }
            return;
        }
        writing_ = true;
        // Beast allows one write at a time, which writing_ enforces. The buffer points into the
        // front element, which stays put while others are pushed to the back of the deque and is
        // popped only on completion.
        ws_.async_write(asio::buffer(outbox_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                            self->writing_ = false;
                            // The bye was never added to queuedBytes_, so the subtraction is
                            // capped: with 0 counted and a bye just written, min gives 0 and the
                            // unsigned count does not wrap.
                            self->queuedBytes_ -= std::min(self->queuedBytes_, self->outbox_.front().size());
                            self->outbox_.pop_front();
                            if (ec) return self->End();
                            self->Write();
                        });
    }

    void End(CloseReason why = CloseReason::ConnectionLost) {
        // A failed read, a failed write and a finished close can each arrive here; only the first
        // one reports to the server.
        if (ended_) return;
        ended_ = true;
        beast::error_code ec;
        ws_.next_layer().socket().close(ec);
        server_.Ended(id_, why);
    }

    RelayServer::Impl& server_;
    ConnectionId id_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::vector<uint8_t>> outbox_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false, closing_ = false, closeSent_ = false, ended_ = false, readFailed_ = false;
    CloseReason closeReason_ = CloseReason::Leaving;
};

void RelayServer::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (!ec) {
            // With the default settings this is 2256 + 64 = 2320 sockets. The margin lets a client
            // past the relay's own limit finish its handshake and be told ServerFull, while
            // sockets beyond it are closed without a word.
            if (sessions.size() >= options.relay.maxConnections + kHandshakeAllowance) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                // Counts from 1, because id 0 marks a free seat in the relay's rooms.
                const ConnectionId id = ++nextId;
                auto session = std::make_shared<Session>(*this, id, std::move(socket));
                sessions.emplace(id, session);
                session->Start();
            }
        }
        Accept();
    });
}

void RelayServer::Impl::Tick() {
    ticker.expires_after(kTickPeriod);
    ticker.async_wait([this](beast::error_code ec) {
        if (ec || stopping) return;
        relay.Tick(Now());
        Dispatch();
        Tick();
    });
}

void RelayServer::Impl::Dispatch() {
    // Carrying out an action can produce new ones, such as the Close for a slow reader, so actions
    // are taken again until none are left.
    for (auto actions = relay.TakeActions(); !actions.empty(); actions = relay.TakeActions()) {
        for (auto& action : actions) {
            auto it = sessions.find(action.to);
            if (it == sessions.end()) continue;
            // Hold the session: closing may end it and drop it from the table.
            const std::shared_ptr<Session> session = it->second;
            if (action.kind == Relay::Action::Kind::Send) {
                session->Queue(std::move(action.bytes));
            } else {
                session->CloseWith(std::move(action.bytes), action.reason);
            }
        }
    }
}

void RelayServer::Impl::Opened(ConnectionId id) {
    // The result can be ignored: a refusal also comes as a Close action, which Dispatch carries
    // out.
    relay.Open(id, Now());
    Dispatch();
}

void RelayServer::Impl::Received(ConnectionId id, std::span<const uint8_t> bytes, bool binary) {
    if (!binary) {
        relay.Violation(id, CloseReason::TextMessage, Now());
    } else {
        relay.Receive(id, bytes, Now());
    }
    Dispatch();
}

void RelayServer::Impl::Violation(ConnectionId id, CloseReason reason) {
    relay.Violation(id, reason, Now());
    Dispatch();
}

void RelayServer::Impl::Control(ConnectionId id) {
    relay.ControlFrame(id, Now());
    Dispatch();
}

void RelayServer::Impl::Ended(ConnectionId id, CloseReason why) {
    relay.Closed(id, Now(), why);
    sessions.erase(id);
    Dispatch();
    // During a stop, the last session to end lets Run return without waiting for the grace timer.
    if (stopping && sessions.empty()) ioc.stop();
}

RelayServer::RelayServer(ServerOptions options, Relay::LogSink log)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(log))) {
    Impl& s = *impl_;
    const tcp::endpoint endpoint(asio::ip::make_address(s.options.bind), s.options.port);
    s.acceptor.open(endpoint.protocol());
    s.acceptor.set_option(asio::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    // Listening starts here and not in Run, so port() already gives the real port when
    // options.port is 0.
    s.acceptor.listen(asio::socket_base::max_listen_connections);
}

RelayServer::~RelayServer() = default;

uint16_t RelayServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void RelayServer::Run() {
    Impl& s = *impl_;
    if (s.log) {
        s.log("listening on " + s.options.bind + ":" + std::to_string(port()) + " (at most " +
              std::to_string(s.options.relay.maxRooms) + " rooms)");
    }
    s.Accept();
    s.Tick();
    s.ioc.run();
    s.sessions.clear();
}

void RelayServer::Stop() {
    // Runs on the thread inside Run, whichever thread called Stop. A second call finds stopping
    // set and does nothing.
    asio::post(impl_->ioc, [this] {
        Impl& s = *impl_;
        if (s.stopping) return;
        s.stopping = true;
        beast::error_code ec;
        s.acceptor.close(ec);
        s.ticker.cancel();
        s.relay.Shutdown(Now());
        s.Dispatch();
        // Clients that do not finish the close in time are dropped.
        s.shutdownTimer.expires_after(kShutdownGrace);
        s.shutdownTimer.async_wait([&s](beast::error_code) {
            // Abort only closes the socket and does not call End, so the table is not changed
            // while this loop walks it.
            for (auto& [id, session] : s.sessions) session->Abort();
            s.ioc.stop();
        });
        if (s.log) s.log("stopping");
        // With no session left, Ended will not be called to stop the loop, so it is done here.
        if (s.sessions.empty()) s.ioc.stop();
    });
}

}  // namespace relay
