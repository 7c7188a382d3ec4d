// The relay behind real sockets on loopback, reached through the client transport (and, for what
// the transport never sends, a bare Beast client).
#include "engine/net/protocol.h"
#include "engine/net/transport.h"
#include "relay/relay_server.h"
#include "tests/support/fault_proxy.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

namespace relay {
namespace {

using namespace engine::net;
using namespace std::chrono_literals;

// A relay serving on a free loopback port on a thread of its own.
class RelayOnLoopback {
public:
    // Port 0 lets the system pick a free port, so the real number is read back from the server.
    // That happens before the thread starts Run, so tests can use port() and Url() as soon as the
    // constructor returns.
    explicit RelayOnLoopback(RelaySettings settings = {}) {
        ServerOptions options;
        options.bind = "127.0.0.1";
        options.port = 0;
        options.relay = settings;
        server_ = std::make_unique<RelayServer>(options, Relay::LogSink{});
        port_ = server_->port();
        thread_ = std::thread([this] { server_->Run(); });
    }
    // Stop is called from the test's thread while the other one runs the server. The join has to
    // follow it, since destroying a std::thread that is still joinable ends the process.
    ~RelayOnLoopback() {
        server_->Stop();
        thread_.join();
    }
    uint16_t port() const { return port_; }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    std::unique_ptr<RelayServer> server_;
    uint16_t port_ = 0;
    std::thread thread_;
};

// A client on the transport with bounded waits (generous: the machine may be busy).
class Client {
public:
    explicit Client(const std::string& url) : transport_(Connect(url)) {}

    void Send(const Message& m) { transport_->Send(Encode(m)); }
    void SendBytes(const std::vector<uint8_t>& b) { transport_->Send(b); }

    // Polls until `done` holds or the connection closed, at most `limit`.
    bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::vector<std::vector<uint8_t>> got;
            transport_->Poll(got);
            for (auto& m : got) received_.push_back(std::move(m));
            // The condition is asked after the poll, so at least one poll happens even when it
            // already holds, and messages that came with the close are stored before the closed
            // state is looked at.
            if (done()) return true;
            if (transport_->state() == Transport::State::Closed || std::chrono::steady_clock::now() > end) {
                return done();
            }
            std::this_thread::sleep_for(1ms);
        }
    }
    // The next message, decoded; an empty optional when none came.
    std::optional<Message> Next() {
        // Messages left over from earlier polls are handed out first, in order of arrival, even
        // after the connection has closed. An empty result stands for three cases alike: the time
        // ran out, the connection closed with nothing left, or the message did not decode.
        if (!PollUntil([&] { return !received_.empty(); })) return std::nullopt;
        const Decoded d = Decode(received_.front());
        received_.pop_front();
        if (!d.ok) return std::nullopt;
        return d.message;
    }
    // Polls once; every message received so far, decoded (an undecodable one as a bye).
    std::vector<Message> Drain() {
        PollUntil([] { return true; });
        std::vector<Message> out;
        for (const auto& bytes : received_) {
            const Decoded d = Decode(bytes);
            // A bye in place of the undecodable bytes keeps them visible to the callers, which
            // treat a type they did not expect as a failure.
            out.push_back(d.ok ? d.message : Message{Bye{d.error}});
        }
        received_.clear();
        return out;
    }
    // Takes the next message off the queue whatever its type, so a test has to name messages in
    // the exact order the relay sends them. A mismatch is recorded without ending the test, and
    // the caller goes on with a default-constructed T.
    template <class T>
    T Expect() {
        auto m = Next();
        EXPECT_TRUE(m && std::holds_alternative<T>(*m)) << "message type " << (m ? m->index() : -1);
        return m && std::holds_alternative<T>(*m) ? std::get<T>(*m) : T{};
    }
    void Hello() {
        // Inside the class the name Hello means this method, so the message type needs its
        // namespace. The relay has to answer with a hello of its own before the test goes on.
        Send(engine::net::Hello{});
        EXPECT_EQ(Expect<engine::net::Hello>().version, kProtocolVersion);
    }
    // Reads until the relay's bye and the close; the bye's reason (ConnectionLost without one).
    CloseReason ByeAndClose() {
        CloseReason reason = CloseReason::ConnectionLost;
        // Messages ahead of the bye, such as pongs answering a flood of pings, are read and
        // dropped. The loop ends when Next comes back empty, which on a connection that stays open
        // takes up to 20 s.
        while (auto m = Next()) {
            if (auto* bye = std::get_if<Bye>(&*m)) reason = bye->reason;
        }
        // The condition never holds, so this returns when the transport reports Closed, or after
        // 10 s. The violation test checks that state right afterwards.
        PollUntil([] { return false; }, 10s);
        return reason;
    }
    Transport& transport() { return *transport_; }

private:
    std::unique_ptr<Transport> transport_;
    std::deque<std::vector<uint8_t>> received_;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// How far a client gets before it sends the offending message: just connected, past the hello
// exchange, or seated in a room it created.
enum class Before { Nothing, Hello, InRoom };

struct ViolationCase {
    const char* name;
    Before before;
    std::vector<uint8_t> message;
    int times;  // sent this many times in a row
    CloseReason expected;
};

TEST(RelayViolations, EachBrokenRuleClosesWithItsReason) {
    RelaySettings settings;
    settings.maxFailedJoins = 5;
    RelayOnLoopback relay(settings);
    const std::vector<ViolationCase> cases = {
        {"hello of another version", Before::Nothing, Encode(engine::net::Hello{kProtocolVersion + 1}), 1,
         CloseReason::ProtocolVersion},
        {"empty message", Before::Nothing, {}, 1, CloseReason::Malformed},
        {"hello cut short", Before::Nothing, Bytes({1, 1}), 1, CloseReason::Malformed},
        {"hello too long", Before::Nothing, Bytes({1, 1, 0, 0}), 1, CloseReason::Malformed},
        {"unknown type", Before::Hello, Bytes({0xee, 1, 2}), 1, CloseReason::UnknownMessage},
        {"type zero", Before::Hello, Bytes({0}), 1, CloseReason::UnknownMessage},
        {"create before hello", Before::Nothing, Encode(CreateRoom{4}), 1, CloseReason::UnexpectedMessage},
        {"second hello", Before::Hello, Encode(engine::net::Hello{}), 1, CloseReason::UnexpectedMessage},
        {"input outside a room", Before::Hello, Encode(Input{0, {1, 2, 3, 4}}), 1, CloseReason::UnexpectedMessage},
        {"relay's own message", Before::Hello, Encode(Pong{5}), 1, CloseReason::UnexpectedMessage},
        {"create while seated", Before::InRoom, Encode(CreateRoom{4}), 1, CloseReason::UnexpectedMessage},
        {"create with 0-byte inputs", Before::Hello, Bytes({2, 0}), 1, CloseReason::Malformed},
        {"create with 65-byte inputs", Before::Hello, Bytes({2, 65}), 1, CloseReason::Malformed},
        {"join with look-alike code", Before::Hello, Bytes({3, 'A', 'B', 'C', 'D', 'E', 'O', 0, 0, 0, 0, 0, 0, 0, 0}),
         1, CloseReason::Malformed},
        {"bye with no reason", Before::Hello, Bytes({14, 0}), 1, CloseReason::Malformed},
        {"blob longer than it says", Before::InRoom, Bytes({11, 1, 0, 7, 7}), 1, CloseReason::Malformed},
        {"input of the wrong size", Before::InRoom, Encode(Input{0, {1, 2, 3}}), 1, CloseReason::WrongInputSize},
        {"input frame repeated", Before::InRoom, Encode(Input{7, {1, 2, 3, 4}}), 2, CloseReason::FrameOrder},
        {"hash frame repeated", Before::InRoom, Encode(StateHash{60, 1}), 2, CloseReason::FrameOrder},
        {"pings beyond the budget", Before::Hello, Encode(Ping{1}), 3000, CloseReason::RateLimited},
        {"guessing codes", Before::Hello, Encode(JoinRoom{RoomCodeFromBits(12345)}), 5,
         CloseReason::TooManyJoinAttempts},
        {"client says bye", Before::InRoom, Encode(Bye{CloseReason::Leaving}), 1, CloseReason::Leaving},
    };
    for (const ViolationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new connection, because the relay closes the one that broke a rule.
        // The relay itself serves the whole list, so a case also shows that it still works after
        // those before it.
        Client client(relay.Url());
        if (c.before != Before::Nothing) client.Hello();
        if (c.before == Before::InRoom) {
            // The room takes 4-byte inputs, which makes the 3-byte input in the table wrong and
            // leaves the repeated frame 7 to fail on its order alone.
            client.Send(CreateRoom{4});
            client.Expect<RoomCreated>();
        }
        for (int i = 0; i < c.times; ++i) client.SendBytes(c.message);
        EXPECT_EQ(client.ByeAndClose(), c.expected);
        EXPECT_EQ(client.transport().state(), Transport::State::Closed);
        EXPECT_EQ(client.transport().closeReason(), ReasonName(c.expected));
    }
}

TEST(RelayViolations, SilentClientIsClosedAfterTheHelloTimeout) {
    RelaySettings settings;
    settings.helloTimeout = 200;
    RelayOnLoopback relay(settings);
    Client client(relay.Url());
    EXPECT_EQ(client.ByeAndClose(), CloseReason::HelloTimeout);
    // Written out rather than taken from ReasonName, so that a change to the text itself fails
    // here.
    EXPECT_EQ(client.transport().closeReason(), "hello-timeout");
}

// What the transport cannot send: a text message, a flood of WebSocket pings, and a message longer
// than any message.
TEST(RelayViolations, TextPingFloodAndOversizedMessagesAreRefused) {
    namespace beast = boost::beast;
    namespace websocket = beast::websocket;
    using tcp = boost::asio::ip::tcp;
    RelayOnLoopback relay;
    auto open = [&](boost::asio::io_context& ioc) {
        auto ws = std::make_unique<websocket::stream<tcp::socket>>(ioc);
        ws->next_layer().connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), relay.port()));
        ws->handshake("127.0.0.1", "/");
        return ws;
    };
    boost::asio::io_context ioc;
    {
        auto ws = open(ioc);
        ws->text(true);
        ws->write(boost::asio::buffer(std::string("hello")));
        beast::flat_buffer buffer;
        // The bye comes as an ordinary message ahead of the close, so two reads are needed: this
        // one for the bye and the next for the close, which Beast reports as an error.
        ws->read(buffer);
        const auto data = buffer.cdata();
        const Decoded bye = Decode({static_cast<const uint8_t*>(data.data()), data.size()});
        ASSERT_TRUE(bye.ok);
        EXPECT_EQ(std::get<Bye>(bye.message).reason, CloseReason::TextMessage);
        beast::error_code ec;
        buffer.clear();
        ws->read(buffer, ec);
        EXPECT_EQ(ec, websocket::error::closed);
        EXPECT_EQ(std::string(ws->reason().reason.c_str()), "text-message");
    }
    {
        // WebSocket pings count against the budget too.
        auto ws = open(ioc);
        beast::error_code ec;
        // The relay may close before the 3000 pings are out, so the loop stops at the first failed
        // write. The read below sets ec anew and must still find the bye sent ahead of the close.
        for (int i = 0; i < 3000 && !ec; ++i) ws->ping({}, ec);
        beast::flat_buffer buffer;
        ws->read(buffer, ec);
        ASSERT_FALSE(ec) << ec.message();
        const auto data = buffer.cdata();
        const Decoded bye = Decode({static_cast<const uint8_t*>(data.data()), data.size()});
        ASSERT_TRUE(bye.ok);
        EXPECT_EQ(std::get<Bye>(bye.message).reason, CloseReason::RateLimited);
    }
    {
        auto ws = open(ioc);
        ws->binary(true);
        std::vector<uint8_t> big(kMaxMessageBytes + 1, 11);
        ws->write(boost::asio::buffer(big));
        beast::flat_buffer buffer;
        beast::error_code ec;
        // No bye comes first here: the very first read ends with the close, and the close code
        // too_big carries the reason instead.
        ws->read(buffer, ec);
        EXPECT_EQ(ec, websocket::error::closed);
        EXPECT_EQ(ws->reason().code, websocket::close_code::too_big);
    }
}

TEST(RelayOnline, PeerHearsJoinLeaveAndRoomRefusals) {
    RelaySettings settings;
    settings.maxRooms = 1;
    RelayOnLoopback relay(settings);
    Client a(relay.Url()), b(relay.Url()), c(relay.Url());
    a.Hello();
    b.Hello();
    c.Hello();
    a.Send(CreateRoom{2});
    const RoomCode code = a.Expect<RoomCreated>().code;
    c.Send(CreateRoom{2});
    // A refusal, unlike a violation, leaves the connection open: c goes on using it for the two
    // joins below.
    EXPECT_EQ(c.Expect<Refused>().reason, Refusal::TooManyRooms);

    b.Send(JoinRoom{code});
    const RoomJoined joined = b.Expect<RoomJoined>();
    EXPECT_EQ(joined.seat, 1);
    EXPECT_EQ(joined.inputBytes, 2);
    EXPECT_EQ(a.Expect<PeerJoined>().seat, 1);
    c.Send(JoinRoom{code});
    EXPECT_EQ(c.Expect<Refused>().reason, Refusal::RoomFull);

    b.transport().Close();  // a WebSocket close, no bye: a lost connection, its seat kept
    // Waiting for this message also orders the test: by now the relay has handled the loss of b,
    // so the refusal c gets next concerns a kept seat and not one still connected.
    const PeerLeft left = a.Expect<PeerLeft>();
    EXPECT_EQ(left.seat, 1);
    EXPECT_EQ(left.reason, CloseReason::ConnectionLost);
    c.Send(JoinRoom{code});  // the seat is kept for its player
    EXPECT_EQ(c.Expect<Refused>().reason, Refusal::RoomFull);
    Client back(relay.Url());  // who reconnects with the seat's token
    back.Hello();
    // The token from b's RoomJoined is what sets this join apart from c's, which gave the same
    // code and was refused.
    back.Send(JoinRoom{code, joined.token});
    EXPECT_EQ(back.Expect<RoomJoined>().seat, 1);
    EXPECT_EQ(a.Expect<PeerJoined>().seat, 1);
}

// Sixty seconds of game frames each way through the relay: every frame arrives once, in order,
// with its bytes, and the hashes between them.
TEST(OnlineTransport, TwoClientsExchangeAMinuteOfFramesInOrder) {
    RelaySettings settings;
    settings.messagesPerSecond = settings.messageBurst = 1e6;  // frames sent as fast as they go
    settings.bytesPerSecond = settings.byteBurst = 1e9;
    RelayOnLoopback relay(settings);
    Client seat[2] = {Client(relay.Url()), Client(relay.Url())};
    seat[0].Hello();
    seat[1].Hello();
    seat[0].Send(CreateRoom{8});
    // The inner Expect waits for the code before the join is sent. The two waits after it also
    // take RoomJoined and PeerJoined off the queues; left there, they would count as disorder in
    // the loop below, which accepts just inputs and hashes.
    seat[1].Send(JoinRoom{seat[0].Expect<RoomCreated>().code});
    seat[1].Expect<RoomJoined>();
    seat[0].Expect<PeerJoined>();

    constexpr uint32_t kFrames = 60 * 60;
    // The bytes follow from seat and frame alone, so the receiver can work them out again instead
    // of keeping what was sent. For seat 1 and frame 2 the sum is 69 + i, so the first four bytes
    // are 69, 70 >> 1 = 35, 71 >> 2 = 17 and 72.
    auto input = [](int s, uint32_t f) {
        std::vector<uint8_t> b(8);
        for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>((f * 31 + s * 7 + i) >> (i % 3));
        return b;
    };
    uint32_t nextExpected[2] = {0, 0};
    int hashes[2] = {0, 0};
    bool inOrder = true;
    for (uint32_t f = 0; f < kFrames; ++f) {
        for (int s = 0; s < 2; ++s) {
            seat[s].Send(Input{f, input(s, f)});
            // Sent after the input of the same frame, on the last frame of each simulated second:
            // 59, 119 and so on to 3599, which makes 60 hashes.
            if (f % 60 == 59) seat[s].Send(StateHash{f, 0x9e3779b97f4a7c15ull * f});
        }
        if (f % 60 != 59 && f + 1 != kFrames) continue;
        // Once a simulated second, both poll (each writes only while polled) until the peer's
        // frames so far are in.
        auto caughtUp = [&] {
            return nextExpected[0] == f + 1 && nextExpected[1] == f + 1 &&
                   hashes[0] == static_cast<int>((f + 1) / 60) && hashes[1] == static_cast<int>((f + 1) / 60);
        };
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!caughtUp() && std::chrono::steady_clock::now() < deadline) {
            for (int s = 0; s < 2; ++s) {
                const int from = 1 - s;
                for (const Message& m : seat[s].Drain()) {
                    if (auto* in = std::get_if<Input>(&m)) {
                        inOrder = inOrder && in->frame == nextExpected[s] && in->bytes == input(from, in->frame);
                        ++nextExpected[s];
                    } else if (auto* h = std::get_if<StateHash>(&m)) {
                        // The hash of frame 59 has to come when 60 frames are in: straight after
                        // its own input and before that of frame 60.
                        inOrder = inOrder && h->hash == 0x9e3779b97f4a7c15ull * h->frame &&
                                  h->frame + 1 == nextExpected[s];
                        ++hashes[s];
                    } else {
                        inOrder = false;
                    }
                }
            }
        }
        ASSERT_TRUE(caughtUp()) << "frame " << f;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(nextExpected[0], kFrames);
    EXPECT_EQ(nextExpected[1], kFrames);
    EXPECT_EQ(hashes[0], 60);
    EXPECT_EQ(hashes[1], 60);
}

// Both players behind a slow link (100 ms round trip each way to the relay, jitter, stalls for
// lost segments), sending at the game's pace under the relay's usual limits: every frame arrives,
// in order, and nobody is rate-limited by what piles up behind a stall.
TEST(RelayOnline, FaultyLinkDeliversEveryFrameInOrder) {
    RelayOnLoopback relay;
    test::FaultSettings faults;
    faults.stallChance = 0.05;  // more stalls than 2 %, so a short run surely meets some
    test::FaultProxy proxy(relay.port(), faults);
    const std::string url = "ws://127.0.0.1:" + std::to_string(proxy.port()) + "/";
    Client seat[2] = {Client(url), Client(url)};
    seat[0].Hello();
    seat[1].Hello();
    seat[0].Send(CreateRoom{2});
    seat[1].Send(JoinRoom{seat[0].Expect<RoomCreated>().code});
    seat[1].Expect<RoomJoined>();
    seat[0].Expect<PeerJoined>();

    // The round trip to the relay is at least twice the shortest one-way delay.
    const auto pingSent = std::chrono::steady_clock::now();
    seat[0].Send(Ping{77});
    EXPECT_EQ(seat[0].Expect<Pong>().stamp, 77u);
    // Just a lower bound can be checked, as a stall may lengthen either way. The shortest delay
    // one way is oneWayDelay less the full jitter.
    EXPECT_GE(std::chrono::steady_clock::now() - pingSent, 2 * (faults.oneWayDelay - faults.jitter));

    constexpr uint32_t kFrames = 180;  // 3 s at 60 frames a second
    uint32_t next[2] = {0, 0};
    bool inOrder = true;
    auto drain = [&] {
        for (int s = 0; s < 2; ++s) {
            for (const Message& m : seat[s].Drain()) {
                const auto* in = std::get_if<Input>(&m);
                // The null check comes before the fields are read, so another message type marks
                // the run as out of order. The sender's seat is 1 - s, and with 180 frames the low
                // byte holds the whole frame number.
                inOrder =
                    inOrder && in && in->frame == next[s] &&
                    in->bytes == std::vector<uint8_t>{static_cast<uint8_t>(in->frame), static_cast<uint8_t>(1 - s)};
                ++next[s];
            }
        }
    };
    auto frameTime = std::chrono::steady_clock::now();
    for (uint32_t f = 0; f < kFrames; ++f) {
        for (int s = 0; s < 2; ++s) seat[s].Send(Input{f, {static_cast<uint8_t>(f), static_cast<uint8_t>(s)}});
        // Each send time is reckoned from the one before and not from the clock, so oversleeping
        // does not add up: 180 steps of 16,667 microseconds make 3.00006 s. Draining during the
        // wait keeps both transports polled.
        frameTime += std::chrono::microseconds(16'667);
        while (std::chrono::steady_clock::now() < frameTime) {
            drain();
            std::this_thread::sleep_for(1ms);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((next[0] < kFrames || next[1] < kFrames) && std::chrono::steady_clock::now() < deadline) {
        drain();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next[0], kFrames);
    EXPECT_EQ(next[1], kFrames);
    // Breaking the limits closes a connection with RateLimited, so Open shows that the bursts let
    // go after a stall stayed within them.
    EXPECT_EQ(seat[0].transport().state(), Transport::State::Open);
    EXPECT_EQ(seat[1].transport().state(), Transport::State::Open);
    EXPECT_GT(proxy.stalls(), 0u);
}

TEST(OnlineTransport, BadAddressesCloseAtOnceWithAReason) {
    // In turn: a scheme other than WebSocket, no host, port 0, a port beyond 65535, and the TLS
    // scheme. The state is checked without a poll, so Connect itself has to turn these down.
    for (const char* url : {"http://127.0.0.1:1/", "ws://", "ws://host:0/", "ws://host:99999/", "wss://127.0.0.1:1/"}) {
        SCOPED_TRACE(url);
        auto t = Connect(url);
        EXPECT_EQ(t->state(), Transport::State::Closed);
        EXPECT_FALSE(t->closeReason().empty());
    }
    // Nothing listens on a port just released: the connection fails, and says so.
    uint16_t freePort = 0;
    { RelayOnLoopback relay; freePort = relay.port(); }
    Client client("ws://127.0.0.1:" + std::to_string(freePort) + "/");
    client.Send(engine::net::Hello{});
    EXPECT_TRUE(client.PollUntil([&] { return client.transport().state() == Transport::State::Closed; }));
    EXPECT_NE(client.transport().closeReason().find("cannot connect"), std::string::npos);
}

TEST(OnlineTransport, ServerShutdownSaysSoToEveryClient) {
    auto relay = std::make_unique<RelayOnLoopback>();
    Client a(relay->Url());
    a.Hello();
    // Destroying the relay stops the server and waits for its thread, so the bye has to be on its
    // way before this returns; the client reads it afterwards.
    relay.reset();
    EXPECT_EQ(a.ByeAndClose(), CloseReason::ServerShutdown);
}

}  // namespace
}  // namespace relay
