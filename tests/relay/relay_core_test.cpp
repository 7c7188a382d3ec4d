// The relay's rules without sockets: rooms, seats, idle closing and limits, on a clock the test
// moves. (relay_server_test.cpp runs the same rules behind real sockets.)
#include "relay/relay_core.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <set>

namespace relay {
namespace {

using namespace engine::net;

// A relay with a test clock; what it sends each connection is decoded into a list.
class RelayHarness {
public:
    explicit RelayHarness(RelaySettings settings = {}, Relay::RandomSource random = SystemRandom)
        : relay(settings, std::move(random), [this](const std::string& line) { log.push_back(line); }) {}

    ConnectionId Connect() {
        const ConnectionId id = ++nextId_;
        relay.Open(id, now);
        Send(id, Hello{});
        EXPECT_TRUE(std::holds_alternative<Hello>(Take(id).at(0)));
        return id;
    }
    void Send(ConnectionId id, const Message& m) { SendBytes(id, Encode(m)); }
    void SendBytes(ConnectionId id, const std::vector<uint8_t>& bytes) {
        relay.Receive(id, bytes, now);
        Collect();
    }
    void Advance(Millis ms) {
        now += ms;
        relay.Tick(now);
        Collect();
    }
    // Messages the relay sent `id` since the last call.
    std::vector<Message> Take(ConnectionId id) {
        Collect();
        std::vector<Message> out;
        out.swap(inbox_[id]);
        return out;
    }
    bool WasClosed(ConnectionId id) const { return closed_.contains(id); }

    RoomCode Create(ConnectionId id, uint8_t inputBytes = 4) {
        Send(id, CreateRoom{inputBytes});
        const auto got = Take(id);
        EXPECT_EQ(got.size(), 1u);
        return std::get<RoomCreated>(got.at(0)).code;
    }

    Millis now = 1'000'000;
    std::vector<std::string> log;
    Relay relay;

private:
    void Collect() {
        for (auto& a : relay.TakeActions()) {
            inbox_[a.to].push_back(Decode(a.bytes).message);
            if (a.kind == Relay::Action::Kind::Close) {
                closed_.insert(a.to);
                relay.Closed(a.to, now);  // as the server does once the bye went out
            }
        }
    }
    ConnectionId nextId_ = 0;
    std::map<ConnectionId, std::vector<Message>> inbox_;
    std::set<ConnectionId> closed_;
};

CloseReason ByeReason(const std::vector<Message>& got) {
    if (got.empty() || !std::holds_alternative<Bye>(got.back())) return CloseReason::ConnectionLost;
    return std::get<Bye>(got.back()).reason;
}

TEST(RelayRooms, CreateJoinRelayLeaveAndClose) {
    RelayHarness h;
    const ConnectionId a = h.Connect(), b = h.Connect(), c = h.Connect();
    const RoomCode code = h.Create(a);
    EXPECT_TRUE(IsRoomCode(code));
    EXPECT_EQ(h.relay.RoomCount(), 1u);

    h.Send(b, JoinRoom{code});
    auto joined = h.Take(b);
    ASSERT_EQ(joined.size(), 1u);
    const auto& j = std::get<RoomJoined>(joined[0]);
    EXPECT_EQ(j.seat, 1);
    EXPECT_EQ(j.inputBytes, 4);
    EXPECT_TRUE(j.peerPresent);
    auto peer = h.Take(a);
    ASSERT_EQ(peer.size(), 1u);
    EXPECT_EQ(std::get<PeerJoined>(peer[0]).seat, 1);

    // A third player is refused but stays connected and may try elsewhere.
    h.Send(c, JoinRoom{code});
    auto full = h.Take(c);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(std::get<Refused>(full[0]).reason, Refusal::RoomFull);
    EXPECT_FALSE(h.WasClosed(c));

    // Inputs, hashes and blobs reach the other seat only, in the order sent.
    for (uint32_t f = 0; f < 5; ++f) h.Send(a, Input{f, {1, 2, 3, static_cast<uint8_t>(f)}});
    h.Send(a, StateHash{4, 0xabcdef});
    h.Send(b, Blob{{9, 9}});
    auto relayed = h.Take(b);
    ASSERT_EQ(relayed.size(), 6u);
    for (uint32_t f = 0; f < 5; ++f) EXPECT_EQ(std::get<Input>(relayed[f]).frame, f);
    EXPECT_EQ(std::get<StateHash>(relayed[5]).hash, 0xabcdefu);
    auto toA = h.Take(a);
    ASSERT_EQ(toA.size(), 1u);
    EXPECT_EQ(std::get<Blob>(toA[0]).bytes, (std::vector<uint8_t>{9, 9}));
    EXPECT_TRUE(h.Take(c).empty());

    // Seat 1 leaves; the room stays for a rejoin, which takes the free seat.
    h.Send(b, Bye{});
    EXPECT_TRUE(h.WasClosed(b));
    auto left = h.Take(a);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::get<PeerLeft>(left[0]).seat, 1);
    EXPECT_EQ(std::get<PeerLeft>(left[0]).reason, CloseReason::Leaving);
    EXPECT_EQ(h.relay.RoomCount(), 1u);
    h.Send(c, JoinRoom{code});
    EXPECT_EQ(std::get<RoomJoined>(h.Take(c).at(0)).seat, 1);

    // A dropped connection counts as leaving; both gone closes the room.
    h.relay.Closed(a, h.now);
    EXPECT_EQ(std::get<PeerLeft>(h.Take(c).at(0)).reason, CloseReason::ConnectionLost);
    h.Send(c, Bye{});
    EXPECT_EQ(h.relay.RoomCount(), 0u);
    const ConnectionId d = h.Connect();
    h.Send(d, JoinRoom{code});
    EXPECT_EQ(std::get<Refused>(h.Take(d).at(0)).reason, Refusal::UnknownRoom);
}

TEST(RelayRooms, PingIsAnsweredWithTheSameStamp) {
    RelayHarness h;
    const ConnectionId a = h.Connect();
    h.Send(a, Ping{0x1122334455667788ull});
    EXPECT_EQ(std::get<Pong>(h.Take(a).at(0)).stamp, 0x1122334455667788ull);
}

TEST(RelayRooms, RoomClosesAfterTwoMinutesWithNothingRelayed) {
    RelayHarness h;
    const ConnectionId a = h.Connect(), b = h.Connect();
    const RoomCode code = h.Create(a);
    h.Send(b, JoinRoom{code});
    h.Take(a);
    h.Take(b);

    h.Advance(60'000);
    h.Send(a, Input{0, {0, 0, 0, 0}});  // activity: the two minutes start again
    h.Take(b);
    h.Advance(119'000);
    h.Send(b, Ping{1});  // a ping is no activity in the room
    h.Take(b);
    EXPECT_EQ(h.relay.RoomCount(), 1u);
    EXPECT_FALSE(h.WasClosed(a));

    h.Advance(1'000);
    EXPECT_EQ(h.relay.RoomCount(), 0u);
    EXPECT_TRUE(h.WasClosed(a));
    EXPECT_TRUE(h.WasClosed(b));
    EXPECT_EQ(ByeReason(h.Take(b)), CloseReason::Idle);
    EXPECT_EQ(ByeReason(h.Take(a)), CloseReason::Idle);
}

TEST(RelayRooms, LobbyAndHelloTimeouts) {
    RelaySettings settings;
    settings.helloTimeout = 10'000;
    settings.lobbyIdleLimit = 120'000;
    RelayHarness h(settings);
    const ConnectionId silent = 100;
    h.relay.Open(silent, h.now);
    const ConnectionId lobby = h.Connect();
    h.Advance(9'999);
    EXPECT_FALSE(h.WasClosed(silent));
    h.Advance(1);
    EXPECT_EQ(ByeReason(h.Take(silent)), CloseReason::HelloTimeout);
    EXPECT_FALSE(h.WasClosed(lobby));
    h.Advance(120'000);
    EXPECT_EQ(ByeReason(h.Take(lobby)), CloseReason::Idle);
}

TEST(RelayRooms, RoomsBeyondTheLimitAreRefusedUntilOneCloses) {
    RelaySettings settings;
    settings.maxRooms = 2;
    RelayHarness h(settings);
    const ConnectionId a = h.Connect(), b = h.Connect(), c = h.Connect();
    h.Create(a);
    h.Create(b);
    h.Send(c, CreateRoom{4});
    EXPECT_EQ(std::get<Refused>(h.Take(c).at(0)).reason, Refusal::TooManyRooms);
    EXPECT_FALSE(h.WasClosed(c));
    EXPECT_EQ(h.relay.RoomCount(), 2u);

    h.Send(a, Bye{});
    EXPECT_TRUE(IsRoomCode(h.Create(c)));
    EXPECT_EQ(h.relay.RoomCount(), 2u);
}

TEST(RelayRooms, ConnectionsBeyondTheLimitAreTurnedAway) {
    RelaySettings settings;
    settings.maxConnections = 2;
    RelayHarness h(settings);
    h.Connect();
    h.Connect();
    EXPECT_FALSE(h.relay.Open(3, h.now));
    const auto actions = h.relay.TakeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, Relay::Action::Kind::Close);
    EXPECT_EQ(actions[0].reason, CloseReason::ServerFull);
}

TEST(RelayRooms, LogNamesRoomsByTagNeverByCode) {
    RelayHarness h;
    const ConnectionId a = h.Connect(), b = h.Connect();
    const RoomCode code = h.Create(a);
    h.Send(b, JoinRoom{code});
    h.Send(a, Bye{});
    h.Send(b, Bye{});
    const std::string tag = h.relay.RoomTag(code);
    EXPECT_EQ(tag.size(), 8u);
    std::size_t tagged = 0;
    for (const std::string& line : h.log) {
        EXPECT_EQ(line.find(ToString(code)), std::string::npos) << line;
        if (line.find(tag) != std::string::npos) ++tagged;
    }
    EXPECT_EQ(tagged, 5u);  // created, joined, two left, closed

    // The tag's key is drawn per relay: another relay tags the same code differently.
    RelayHarness other;
    EXPECT_NE(other.relay.RoomTag(code), tag);
}

// A guesser who could skip the relay's limits and try codes against the room table directly:
// each guess hits one of R rooms with probability R / 2^30. With R = 100 rooms and 10^6 guesses
// the expected number of hits is 10^6 * 100 / 2^30 = 0.093 (so a run has about a 9 % chance of
// one); a code space of 16 bits would give 1526 hits, of 24 bits 6. Both the rooms' codes and the
// guesses come from fixed seeds so that the run is repeatable; the relay itself draws codes from
// getrandom. Through the relay a connection gets 5 wrong guesses before it is closed (below).
TEST(RelayRooms, CodesGuessedAtRandomNeverJoinARoom) {
    std::mt19937_64 roomDraws(20261231);
    RelayHarness h({}, [&](std::span<uint8_t> out) {
        for (uint8_t& b : out) b = static_cast<uint8_t>(roomDraws());
    });
    constexpr int kRooms = 100;
    for (int i = 0; i < kRooms; ++i) h.Create(h.Connect());
    ASSERT_EQ(h.relay.RoomCount(), static_cast<std::size_t>(kRooms));

    std::mt19937_64 guesses(7);
    int hits = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        if (h.relay.HasRoom(RoomCodeFromBits(static_cast<uint32_t>(guesses())))) ++hits;
    }
    EXPECT_EQ(hits, 0);
}

TEST(RelayRooms, RoomCodesUseAllThirtyBits) {
    // Every character position takes every letter of the alphabet over a few thousand rooms (a
    // source or mask that drops bits would leave some out).
    RelayHarness h;
    std::array<std::set<char>, kRoomCodeLength> seen;
    for (int i = 0; i < 2000; ++i) {
        const ConnectionId a = h.Connect();
        const RoomCode code = h.Create(a);
        for (std::size_t p = 0; p < kRoomCodeLength; ++p) seen[p].insert(code[p]);
        h.Send(a, Bye{});
    }
    for (const auto& s : seen) EXPECT_EQ(s.size(), kRoomCodeAlphabet.size());
}

}  // namespace
}  // namespace relay
