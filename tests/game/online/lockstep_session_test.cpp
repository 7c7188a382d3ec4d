// Two lockstep sessions through the relay server on loopback: the same inputs on both sides,
// desyncs caught, a drop resumed, a vanished peer forfeiting, a stranger in its seat ignored.
#include "game/online/lockstep_session.h"

#include "engine/net/protocol.h"
#include "engine/net/transport.h"
#include "relay/relay_server.h"
#include "tools/fault-proxy/fault_proxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace game::online {
namespace {

using namespace std::chrono_literals;
using Session = LockstepSession;

constexpr uint8_t kInputBytes = 3;

// The relay server on a free loopback port, on a thread of its own. The sessions here run their
// frames as fast as the inputs come (no 60 Hz pacing), so its rate limits are lifted.
class RelayOnLoopback {
public:
    RelayOnLoopback() {
        relay::ServerOptions options;
        options.bind = "127.0.0.1";
        options.port = 0;
        options.relay.messagesPerSecond = options.relay.messageBurst = 1e9;
        options.relay.bytesPerSecond = options.relay.byteBurst = 1e12;
        server_ = std::make_unique<relay::RelayServer>(options, relay::Relay::LogSink{});
        url_ = "ws://127.0.0.1:" + std::to_string(server_->port()) + "/";
        thread_ = std::thread([this] { server_->Run(); });
    }
    ~RelayOnLoopback() {
        server_->Stop();
        thread_.join();
    }
    const std::string& url() const { return url_; }
    uint16_t port() const { return server_->port(); }

private:
    std::unique_ptr<relay::RelayServer> server_;
    std::string url_;
    std::thread thread_;
};

// A transport the test can cut, as a dropped network would (the relay sees the socket close).
class CuttableTransport final : public engine::net::Transport {
public:
    explicit CuttableTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    void Send(std::span<const uint8_t> m) override { inner_->Send(m); }
    void Poll(std::vector<std::vector<uint8_t>>& received) override { inner_->Poll(received); }
    State state() const override { return inner_->state(); }
    std::string closeReason() const override { return cut_ ? "cut by the test" : inner_->closeReason(); }
    void Close() override { inner_->Close(); }
    void Cut() {
        cut_ = true;
        inner_->Close();
    }

private:
    std::unique_ptr<Transport> inner_;
    bool cut_ = false;
};

// One player: a session, a scripted stick (a pseudo-random walk of its own), the inputs both
// seats acted on frame by frame, and a running hash of them standing in for the game's state.
struct Player {
    std::unique_ptr<Session> session;
    std::vector<uint8_t> played;  // seat 0's then seat 1's input, per frame simulated
    uint64_t state = 1469598103934665603ull;
    uint32_t draws = 0;
    uint32_t seedOfStick = 0;
    std::function<uint64_t(uint32_t frame, uint64_t state)> hashOf = [](uint32_t, uint64_t s) { return s; };
    CuttableTransport* transport = nullptr;  // the latest connection
    // Set: frames run at 60 a second from then on, as in a shown match (else as fast as inputs come).
    std::optional<std::chrono::steady_clock::time_point> pacedFrom;
    int highestDelay = 0;
    Millis silenceLimit = 5'000;
    bool rematch = false;

    SessionSettings Settings(const std::string& url, uint8_t look) {
        SessionSettings s;
        s.relayUrl = url;
        s.inputBytes = kInputBytes;
        s.setup = {look, uint8_t(look + 1)};
        s.look = {int16_t(look + 1), int16_t(-look)};
        s.silenceLimit = silenceLimit;
        s.rematch = rematch;
        s.connect = [this](std::string_view u) {
            auto t = std::make_unique<CuttableTransport>(engine::net::Connect(u));
            transport = t.get();
            return t;
        };
        return s;
    }

    // One pass of a game loop: network, then as many frames as the inputs allow, up to `last`,
    // where the match ends when `finish` says so.
    void Step(uint32_t last, bool finish = true) {
        session->Update();
        uint32_t due = last;
        if (pacedFrom) {
            const auto since = std::chrono::steady_clock::now() - *pacedFrom;
            due = std::min<uint32_t>(last, static_cast<uint32_t>(since / std::chrono::microseconds(16'667)));
        }
        while (session->phase() == Session::Phase::Playing && session->frame() < due) {
            highestDelay = std::max(highestDelay, session->inputDelay());
            if (session->NeedsLocalInput()) {
                const uint32_t x = (seedOfStick + draws++) * 2654435761u;
                const uint8_t input[kInputBytes] = {uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24 & 1)};
                session->SubmitLocalInput(input);
            }
            if (!session->ReadyToAdvance()) break;
            const uint32_t f = session->frame();
            for (int seat = 0; seat < 2; ++seat) {
                for (uint8_t b : session->InputAt(seat, f)) {
                    played.push_back(b);
                    state = (state ^ b) * 1099511628211ull;
                }
            }
            session->Advance(hashOf(f, state));
        }
        if (finish && session->frame() == last && session->phase() == Session::Phase::Playing &&
            session->frame() == last)
            session->Finish(state);
    }
};

bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(200us);
    }
    return true;
}

class OnlineSession : public ::testing::Test {
protected:
    // Creates a room with `a`, joins it with `b`, and runs both until both play.
    // `bUrl`: where b reaches the relay (else straight).
    void Seat(Player& a, Player& b, std::string bUrl = {}) {
        a.seedOfStick = 11;
        b.seedOfStick = 977;
        a.session = Session::Create(a.Settings(relay_.url(), 10));
        ASSERT_TRUE(RunUntil([&] { a.session->Update(); }, [&] { return a.session->room().has_value(); }))
            << a.session->message();
        b.session = Session::Join(b.Settings(bUrl.empty() ? relay_.url() : bUrl, 20), *a.session->room());
        ASSERT_TRUE(RunUntil([&] { a.session->Update(); b.session->Update(); }, [&] {
            return a.session->phase() == Session::Phase::Playing && b.session->phase() == Session::Phase::Playing;
        })) << a.session->message() << " / " << b.session->message();
    }
    void Play(Player& a, Player& b, uint32_t last) {
        ASSERT_TRUE(RunUntil([&] { a.Step(last, false); b.Step(last, false); }, [&] {
            return (a.session->frame() >= last || a.session->phase() == Session::Phase::Ended) &&
                   (b.session->frame() >= last || b.session->phase() == Session::Phase::Ended);
        })) << a.session->message() << " / " << b.session->message();
    }
    void RunToEnd(Player& a, Player& b, uint32_t last) {
        ASSERT_TRUE(RunUntil([&] { a.Step(last); b.Step(last); }, [&] {
            return a.session->phase() == Session::Phase::Ended && b.session->phase() == Session::Phase::Ended;
        })) << a.session->message() << " / " << b.session->message();
    }

    RelayOnLoopback relay_;
};

TEST_F(OnlineSession, TwoSessionsThroughTheRelayPlay3600FramesOnTheSameInputs) {
    Player a, b;
    Seat(a, b);
    EXPECT_EQ(a.session->seat(), 0);
    EXPECT_EQ(b.session->seat(), 1);
    EXPECT_EQ(a.session->seed(), b.session->seed());
    EXPECT_EQ(a.session->peerSetup(), (std::vector<uint8_t>{20, 21}));
    EXPECT_EQ(b.session->peerSetup(), (std::vector<uint8_t>{10, 11}));
    EXPECT_EQ(a.session->peerLook(), (PlayerLook{21, -20}));
    EXPECT_EQ(b.session->peerLook(), (PlayerLook{11, -10}));

    RunToEnd(a, b, 3600);
    EXPECT_EQ(a.session->outcome(), Session::Outcome::Finished) << a.session->message();
    EXPECT_EQ(b.session->outcome(), Session::Outcome::Finished) << b.session->message();
    ASSERT_EQ(a.played.size(), 3600u * 2 * kInputBytes);
    EXPECT_EQ(a.played, b.played);
    // Each seat's inputs are its own stick's, not a copy of the other's.
    int differing = 0;
    for (uint32_t f = 0; f < 3600; ++f) differing += a.played[f * 6] != a.played[f * 6 + 3];
    EXPECT_GT(differing, 3000);
    // On loopback the round trip is well under a frame: the delay falls to its least.
    ASSERT_TRUE(a.session->roundTripMillis().has_value());
    EXPECT_EQ(a.session->inputDelay(), 2);
    EXPECT_EQ(b.session->inputDelay(), 2);
}

TEST_F(OnlineSession, StatesThatDifferEndTheMatchOnBothSides) {
    Player a, b;
    b.hashOf = [](uint32_t frame, uint64_t s) { return frame >= 600 ? s ^ 1 : s; };
    Seat(a, b);
    RunToEnd(a, b, 3600);
    for (Player* p : {&a, &b}) {
        EXPECT_EQ(p->session->outcome(), Session::Outcome::Desync);
        EXPECT_NE(p->session->message().find("frame 659"), std::string::npos) << p->session->message();
        EXPECT_LT(p->session->frame(), 700u);
    }
}

TEST_F(OnlineSession, ADroppedConnectionPausesBothAndResumesOnReconnect) {
    Player a, b;
    Seat(a, b);
    Play(a, b, 300);
    b.transport->Cut();
    bool sawPause = false;
    ASSERT_TRUE(RunUntil([&] { a.Step(300, false); b.Step(300, false); }, [&] {
        sawPause = sawPause || a.session->pause().paused;
        return sawPause && !a.session->pause().paused && !b.session->pause().paused;
    })) << a.session->message() << " / " << b.session->message();
    EXPECT_FALSE(a.session->pause().ownConnection);
    RunToEnd(a, b, 1200);
    EXPECT_EQ(a.session->outcome(), Session::Outcome::Finished) << a.session->message();
    EXPECT_EQ(b.session->outcome(), Session::Outcome::Finished) << b.session->message();
    EXPECT_EQ(a.played, b.played);
    EXPECT_EQ(a.played.size(), 1200u * 2 * kInputBytes);
}

// A network that goes silent closes nothing: the side behind it notices the silence, pauses and
// reconnects; once the network is back the match resumes where it stopped.
TEST_F(OnlineSession, ASilentNetworkCountsAsADropAndTheMatchResumesWhenItIsBack) {
    tools::FaultSettings clean;
    clean.delayMillis = clean.jitterMillis = 0;
    clean.stallChance = 0;
    tools::FaultProxy proxy(clean, "127.0.0.1", relay_.port());
    Player a, b;
    b.silenceLimit = 1'000;
    Seat(a, b, "ws://127.0.0.1:" + std::to_string(proxy.port()) + "/");
    Play(a, b, 300);
    proxy.Freeze(true);
    ASSERT_TRUE(RunUntil([&] { a.Step(300, false); b.Step(300, false); }, [&] {
        return b.session->pause().paused && b.session->pause().ownConnection;
    })) << b.session->message();
    EXPECT_NE(b.session->message().find("nothing heard"), std::string::npos) << b.session->message();
    proxy.Freeze(false);
    RunToEnd(a, b, 900);
    EXPECT_EQ(a.session->outcome(), Session::Outcome::Finished) << a.session->message();
    EXPECT_EQ(b.session->outcome(), Session::Outcome::Finished) << b.session->message();
    EXPECT_EQ(a.played, b.played);
}

// One side behind a bad network: 100 ms round trip, ±20 ms of jitter, a stall of 200 ms
// on 2 % of what it reads (loss, as TCP shows it). Paced at 60 frames a second as a shown match.
TEST_F(OnlineSession, ThroughAFaultyLinkTheMatchCompletesAndTheDelayCoversTheRoundTrip) {
    tools::FaultSettings faults;  // 50 ± 10 ms each way, 2 % stalls of 200 ms
    tools::FaultProxy proxy(faults, "127.0.0.1", relay_.port());
    Player a, b;
    Seat(a, b, "ws://127.0.0.1:" + std::to_string(proxy.port()) + "/");
    a.pacedFrom = b.pacedFrom = std::chrono::steady_clock::now();
    RunToEnd(a, b, 600);
    EXPECT_EQ(a.session->outcome(), Session::Outcome::Finished) << a.session->message();
    EXPECT_EQ(b.session->outcome(), Session::Outcome::Finished) << b.session->message();
    EXPECT_EQ(a.played, b.played);
    ASSERT_TRUE(a.session->roundTripMillis().has_value());
    const double roundTrip = *a.session->roundTripMillis();
    std::printf("round trip %.0f ms, input delay %d frames at the end (highest %d), %llu of %llu chunks stalled\n",
                roundTrip, a.session->inputDelay(), a.highestDelay, (unsigned long long)proxy.stalls(),
                (unsigned long long)proxy.chunks());
    EXPECT_GE(roundTrip, 80);
    // Half the round trip in frames, and one: 4 to 5 frames at 100 ms; never the least, and well
    // below the most.
    EXPECT_GE(a.session->inputDelay(), 4);
    EXPECT_LE(a.session->inputDelay(), 8);
    EXPECT_GE(b.session->inputDelay(), 4);
    EXPECT_LE(b.session->inputDelay(), 8);
}

// The forfeit runs on a clock of the test's, so ten seconds pass at once.
class OnlineForfeit : public OnlineSession {
protected:
    Millis now_ = 1'000'000;
};

TEST_F(OnlineForfeit, APeerThatVanishesLosesAfterTenSecondsEvenWithAStrangerInItsSeat) {
    for (bool stranger : {false, true}) {
        SCOPED_TRACE(stranger ? "a stranger takes the seat" : "the seat stays empty");
        Player a, b;
        a.seedOfStick = 11;
        b.seedOfStick = 977;
        auto settings = a.Settings(relay_.url(), 10);
        settings.clock = [this] { return now_; };
        settings.silenceLimit = 3'600'000;  // the test's clock jumps ten seconds at once
        a.session = Session::Create(settings);
        ASSERT_TRUE(RunUntil([&] { a.session->Update(); }, [&] { return a.session->room().has_value(); }));
        const engine::net::RoomCode code = *a.session->room();
        b.session = Session::Join(b.Settings(relay_.url(), 20), code);
        ASSERT_TRUE(RunUntil([&] { a.session->Update(); b.session->Update(); }, [&] {
            return a.session->phase() == Session::Phase::Playing && b.session->phase() == Session::Phase::Playing;
        }));
        Play(a, b, 200);
        b.transport->Cut();  // gone without a goodbye: the process died, say
        b.session.reset();
        b.transport = nullptr;
        ASSERT_TRUE(RunUntil([&] { a.Step(200, false); }, [&] { return a.session->pause().paused; }));
        EXPECT_DOUBLE_EQ(a.session->pause().secondsLeft, 10.0);

        std::unique_ptr<engine::net::Transport> intruder;
        if (stranger) {
            // Someone with the code takes the empty seat and claims to be the player who left.
            intruder = engine::net::Connect(relay_.url());
            intruder->Send(engine::net::Encode(engine::net::Hello{}));
            intruder->Send(engine::net::Encode(engine::net::JoinRoom{code}));
            intruder->Send(engine::net::Encode(engine::net::Blob{EncodePeer(ResumeMessage{12345, 0})}));
            for (uint32_t f = 200; f < 260; ++f) {
                intruder->Send(engine::net::Encode(engine::net::Input{f, {1, 2, 3}}));
            }
            // The relay keeps the seat for its token, which the stranger does not have: it is
            // refused, and the player waiting hears nothing from it.
            std::vector<std::vector<uint8_t>> heard;
            bool refused = false;
            ASSERT_TRUE(RunUntil([&] { a.Step(300, false); intruder->Poll(heard); }, [&] {
                for (const auto& bytes : heard) {
                    const engine::net::Decoded d = engine::net::Decode(bytes);
                    refused = refused || (d.ok && std::holds_alternative<engine::net::Refused>(d.message));
                }
                return refused;
            }));
            EXPECT_TRUE(a.session->pause().paused) << a.session->message();
        }
        now_ += 9'900;
        for (int i = 0; i < 20; ++i) a.Step(300, false);
        EXPECT_EQ(a.session->phase(), Session::Phase::Playing);
        EXPECT_NEAR(a.session->pause().secondsLeft, 0.1, 1e-9);
        EXPECT_LE(a.session->frame(), 200u + 2 * kMaxInputDelay);
        now_ += 100;
        a.Step(300, false);
        EXPECT_EQ(a.session->outcome(), Session::Outcome::OpponentForfeit);
        EXPECT_NE(a.session->message().find("forfeit"), std::string::npos) << a.session->message();
    }
}

// Three matches in one room through the relay, which closes any connection whose frames do not
// rise: each starts at frame 0 on a new seed, both sides play the same inputs, and a rematch
// starts only once both asked.
TEST_F(OnlineSession, AFinishedMatchIsFollowedByRematchesInTheSameRoomOnNewSeeds) {
    Player a, b;
    a.rematch = b.rematch = true;
    Seat(a, b);
    std::vector<uint64_t> seeds;
    for (int match = 0; match < 3; ++match) {
        SCOPED_TRACE(match);
        ASSERT_EQ(a.session->match(), match);
        ASSERT_EQ(b.session->match(), match);
        EXPECT_EQ(a.session->seed(), b.session->seed());
        seeds.push_back(a.session->seed());
        a.played.clear();
        b.played.clear();
        RunToEnd(a, b, 300 + 100 * static_cast<uint32_t>(match));
        ASSERT_EQ(a.session->outcome(), Session::Outcome::Finished) << a.session->message();
        ASSERT_EQ(b.session->outcome(), Session::Outcome::Finished) << b.session->message();
        EXPECT_EQ(a.played.size(), (300u + 100u * static_cast<uint32_t>(match)) * 2 * kInputBytes);
        EXPECT_EQ(a.played, b.played);
        ASSERT_EQ(a.session->rematch(), Session::Rematch::Open);

        // One side asks (the joiner first, then the creator): the other is told, nothing starts.
        Player& first = match % 2 ? a : b;
        Player& second = match % 2 ? b : a;
        first.session->RequestRematch();
        EXPECT_EQ(first.session->rematch(), Session::Rematch::Asked);
        ASSERT_TRUE(RunUntil([&] { a.session->Update(); b.session->Update(); },
                             [&] { return second.session->rematch() == Session::Rematch::PeerAsked; }));
        EXPECT_EQ(first.session->phase(), Session::Phase::Ended);
        second.session->RequestRematch();
        ASSERT_TRUE(RunUntil([&] { a.session->Update(); b.session->Update(); }, [&] {
            return a.session->phase() == Session::Phase::Playing && b.session->phase() == Session::Phase::Playing;
        })) << a.session->message() << " / " << b.session->message();
        EXPECT_EQ(a.session->frame(), 0u);
        EXPECT_EQ(b.session->peerSetup(), (std::vector<uint8_t>{10, 11}));
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(seeds[1], seeds[2]);
}

// The other player leaves instead of a rematch: the side that asked is told, keeps the match's
// outcome, and its connection closes. A session without rematches leaves the room at the end.
TEST_F(OnlineSession, ARematchTheOtherSideLeavesIsGoneAndASessionWithoutRematchesLeavesTheRoom) {
    Player a, b;
    a.rematch = true;
    Seat(a, b);
    RunToEnd(a, b, 200);
    ASSERT_EQ(a.session->outcome(), Session::Outcome::Finished) << a.session->message();
    EXPECT_EQ(b.session->rematch(), Session::Rematch::None);
    a.session->RequestRematch();
    ASSERT_TRUE(RunUntil([&] { a.session->Update(); b.session->Update(); },
                         [&] { return a.session->rematch() == Session::Rematch::Gone; }));
    EXPECT_EQ(a.session->outcome(), Session::Outcome::Finished);
    EXPECT_EQ(a.session->rematchMessage(), "the other player left");
    EXPECT_EQ(a.session->message(), "match over: both sides ended with the same state");
    ASSERT_TRUE(RunUntil([&] { a.session->Update(); b.session->Update(); },
                         [&] { return !a.session->connected() && !b.session->connected(); }));
    a.session->RequestRematch();
    EXPECT_EQ(a.session->phase(), Session::Phase::Ended);
}

// More than the test's 100 frames, the longest delay and the allowance beyond it, whatever part
// of them the session has played when the rest arrives.
std::vector<std::vector<uint8_t>> AheadInputs(std::vector<uint8_t> setup) {
    std::vector<std::vector<uint8_t>> sent = {std::move(setup)};
    for (uint32_t f = 0; f < 400; ++f) sent.push_back(engine::net::Encode(engine::net::Input{f, {1, 2, 3}}));
    return sent;
}

// A peer that breaks the session's protocol ends it with a reason. (An input of the wrong size
// never gets here: the relay closes its sender.)
TEST_F(OnlineSession, APeerBreakingTheProtocolEndsTheSessionWithAReason) {
    using namespace engine::net;
    const auto setup = [](ResumeToken token, uint16_t match = 0) {
        return Encode(Blob{EncodePeer(SetupMessage{kPeerVersion, token, 0, 0, match, {}, {}})});
    };
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> sent;  // after hello and join
        const char* message;
    } cases[] = {
        {"garbage blob", {Encode(Blob{{0xee, 1, 2}})}, "cannot read"},
        {"setup twice", {setup(1), setup(2)}, "setup twice"},
        {"input skipping frames", {setup(1), Encode(Input{5, {1, 2, 3}})}, "skipped a frame"},
        {"inputs far ahead of the match", AheadInputs(setup(1)), "ran ahead"},
        {"hash off a checkpoint", {setup(1), Encode(engine::net::StateHash{10, 7})}, "no checkpoint"},
        {"joiner setting the delay", {setup(1), Encode(Blob{EncodePeer(DelayMessage{100, 3})})}, "set the input delay"},
        {"resume from the future", {setup(1), Encode(Blob{EncodePeer(ResumeMessage{1, 5000})})}, "not played"},
        {"setup of a later match", {setup(1, 1)}, "another match"},
        {"rematch during the match", {setup(1), Encode(Blob{EncodePeer(RematchMessage{1})})}, "during the match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player a;
        a.session = Session::Create(a.Settings(relay_.url(), 10));
        ASSERT_TRUE(RunUntil([&] { a.session->Update(); }, [&] { return a.session->room().has_value(); }));
        auto peer = Connect(relay_.url());
        peer->Send(Encode(Hello{}));
        peer->Send(Encode(JoinRoom{*a.session->room()}));
        for (const auto& m : c.sent) peer->Send(m);
        std::vector<std::vector<uint8_t>> ignored;
        ASSERT_TRUE(RunUntil([&] { a.Step(100, false); peer->Poll(ignored); },
                             [&] { return a.session->phase() == Session::Phase::Ended; }))
            << a.session->message();
        EXPECT_EQ(a.session->outcome(), Session::Outcome::Failed);
        EXPECT_NE(a.session->message().find(c.message), std::string::npos) << a.session->message();
        EXPECT_LE(a.session->frame(), 100u);
    }
}

TEST_F(OnlineSession, ACodeThatNamesNoRoomIsRefused) {
    Player b;
    engine::net::RoomCode code{};
    ASSERT_TRUE(engine::net::ParseRoomCode("ABCDEF", code));
    b.session = Session::Join(b.Settings(relay_.url(), 20), code);
    ASSERT_TRUE(RunUntil([&] { b.session->Update(); }, [&] { return b.session->phase() == Session::Phase::Ended; }));
    EXPECT_EQ(b.session->outcome(), Session::Outcome::Refused);
    EXPECT_EQ(b.session->message(), "no room has this code");
}

}  // namespace
}  // namespace game::online
