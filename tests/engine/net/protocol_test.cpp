// The relay protocol's encoder and decoder: every message survives the trip, and every cut,
// extension or out-of-range field is refused with the reason the relay closes with.
#include "engine/net/protocol.h"
#include "engine/net/transport.h"

#include <gtest/gtest.h>

namespace engine::net {
namespace {

// Checks that Decode undoes Encode, that Decode refuses damaged bytes with a set reason, and that
// room codes and socket addresses given as text parse. OneOfEach feeds the round-trip and the cut
// tests with samples at the edges of their ranges, such as an empty blob beside a full one, or a
// token with just its top bit set. The other tests bring tables of raw bytes or strings, which
// lets them hold input that no valid message encodes to. No state passes from one test to the
// next.
std::vector<Message> OneOfEach() {
    return {
        Hello{kProtocolVersion}, CreateRoom{8}, JoinRoom{RoomCodeFromBits(0x2345678)},
        JoinRoom{RoomCodeFromBits(0), ~0ull},
        RoomCreated{RoomCodeFromBits(0x3fffffff), 1}, RoomJoined{1, 64, true, 0x8000000000000000ull}, PeerJoined{1},
        PeerLeft{0, CloseReason::RateLimited}, Refused{Refusal::TooManyRooms},
        Input{0xfffffffe, std::vector<uint8_t>(kMaxInputBytes, 0xa5)}, Input{3, {7}},
        StateHash{600, 0x0123456789abcdefull}, Blob{}, Blob{std::vector<uint8_t>(kMaxBlobBytes, 1)},
        Ping{~0ull}, Pong{42}, Bye{CloseReason::ConnectionLost},
    };
}

TEST(RelayProtocol, EveryMessageDecodesToWhatWasEncoded) {
    for (const Message& m : OneOfEach()) {
        SCOPED_TRACE(m.index());
        const std::vector<uint8_t> bytes = Encode(m);
        EXPECT_LE(bytes.size(), kMaxMessageBytes);
        const Decoded d = Decode(bytes);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.message.index(), m.index());
        // A second encoding that equals the first shows that each field on the wire was decoded,
        // without needing an equality operator on the messages.
        EXPECT_EQ(Encode(d.message), bytes);
    }
}

TEST(RelayProtocol, CutOrExtendedMessagesAreMalformed) {
    for (const Message& m : OneOfEach()) {
        SCOPED_TRACE(m.index());
        std::vector<uint8_t> bytes = Encode(m);
        // Inputs take their size from the message, so a shorter one is valid while it has a byte.
        const bool sizedByLength = std::holds_alternative<Input>(m);
        // Starting at 0 includes the empty message, which has to come back as Malformed and not as
        // an unknown type.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const std::span<const uint8_t> part(bytes.data(), cut);
            const Decoded d = Decode(part);
            // An Input is a type byte, a four-byte number and then its payload. Five bytes leave
            // the payload empty and are refused; six leave one byte and pass. The sample with the
            // single byte 7 is six bytes long, so each of its cuts fails.
            if (sizedByLength && cut > 5) {
                EXPECT_TRUE(d.ok);
            } else {
                EXPECT_FALSE(d.ok) << "cut at " << cut;
                EXPECT_EQ(d.error, CloseReason::Malformed);
            }
        }
        bytes.push_back(0);
        const Decoded longer = Decode(bytes);
        // Inputs are exempt because the extra byte may simply join the payload: {7} becomes {7,
        // 0}. For the others a trailing byte must be refused, whatever the reason given.
        EXPECT_FALSE(longer.ok && !sizedByLength);
    }
}

TEST(RelayProtocol, FieldsOutOfRangeAreRefused) {
    struct Case { const char* name; std::vector<uint8_t> bytes; CloseReason error; };
    // The first byte is the message type. A row keeps its other fields valid so that the named one
    // causes the refusal: "seat 2" still has a peer flag of 1 and a nonzero token. The last row
    // expects TooLarge, so the size has to be checked before the contents.
    const std::vector<Case> cases = {
        {"unknown type", {200}, CloseReason::UnknownMessage},
        {"type zero", {0}, CloseReason::UnknownMessage},
        {"create with 0-byte inputs", {2, 0}, CloseReason::Malformed},
        {"create with 65-byte inputs", {2, 65}, CloseReason::Malformed},
        {"code with a zero", {3, 'A', 'B', 'C', '0', 'D', 'E', 0, 0, 0, 0, 0, 0, 0, 0}, CloseReason::Malformed},
        {"code in lower case", {3, 'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 0, 0, 0, 0, 0, 0}, CloseReason::Malformed},
        {"room created with no token",
         {4, 'A', 'B', 'C', 'D', 'E', 'F', 0, 0, 0, 0, 0, 0, 0, 0},
         CloseReason::Malformed},
        {"seat 2", {5, 2, 4, 1, 1, 0, 0, 0, 0, 0, 0, 0}, CloseReason::Malformed},
        {"peer flag 2", {5, 1, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0}, CloseReason::Malformed},
        {"room joined with no token", {5, 1, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}, CloseReason::Malformed},
        {"peer left, reason 0", {7, 0, 0}, CloseReason::Malformed},
        {"refusal 9", {8, 9}, CloseReason::Malformed},
        {"input of 65 bytes", std::vector<uint8_t>(1 + 4 + 65, 9), CloseReason::Malformed},
        {"blob length past the end", {11, 5, 0, 1, 2}, CloseReason::Malformed},
        {"blob longer than the limit", {11, 0x01, 0x04}, CloseReason::Malformed},
        {"bye, reason past the last", {14, kLastCloseReason + 1}, CloseReason::Malformed},
        {"longer than any message", std::vector<uint8_t>(kMaxMessageBytes + 1, 11), CloseReason::TooLarge},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_EQ(d.error, c.error) << c.name;
    }
}

TEST(RelayProtocol, RoomCodesAsTyped) {
    RoomCode code{};
    // Typed codes may be in lower case and hold dashes or spaces, whereas Decode refuses a
    // lower-case code on the wire.
    EXPECT_TRUE(ParseRoomCode("k7m-2xq", code));
    EXPECT_EQ(ToString(code), "K7M2XQ");
    EXPECT_TRUE(ParseRoomCode(" ABC DEF ", code));
    EXPECT_EQ(ToString(code), "ABCDEF");
    for (const char* bad : {"", "ABCDE", "ABCDEFG", "ABCDE0", "ABCDEO", "ABCDE1", "ABCDEI", "ABC#EF"}) {
        EXPECT_FALSE(ParseRoomCode(bad, code)) << bad;
    }
    EXPECT_EQ(ToString(code), "ABCDEF");  // untouched by a refusal
    // With 32 symbols a character carries five bits, so six characters carry 30 and 0x3fffffff is
    // the largest value that fits.
    EXPECT_EQ(kRoomCodeAlphabet.size(), 32u);
    for (uint32_t bits : {0u, 1u, 0x155555u, 0x3fffffffu}) EXPECT_EQ(RoomCodeBits(RoomCodeFromBits(bits)), bits);
}

TEST(RelayProtocol, WebSocketAddresses) {
    struct Case {
        const char* url;
        bool ok;
        const char* host = "";
        const char* port = "";
        const char* path = "";
        bool secure = false;
    };
    // A missing port becomes 80 for ws and 443 for wss, a missing path becomes "/", and an IPv6
    // host loses its brackets. Refused rows give just the address and false, leaving the rest to
    // the member defaults.
    const Case cases[] = {
        {"ws://127.0.0.1:8018", true, "127.0.0.1", "8018", "/", false},
        {"ws://relay.example/duel", true, "relay.example", "80", "/duel", false},
        {"wss://relay.example/", true, "relay.example", "443", "/", true},
        {"ws://[::1]:9000/x", true, "::1", "9000", "/x", false},
        {"http://host/", false}, {"ws://", false}, {"ws://:80/", false}, {"ws://host:/", false},
        {"ws://host:65536/", false}, {"ws://host:8x/", false}, {"ws://[::1/", false},
    };
    for (const Case& c : cases) {
        WebSocketUrl url;
        std::string error;
        EXPECT_EQ(ParseWebSocketUrl(c.url, url, error), c.ok) << c.url;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            // A refused address has no parts to compare, only an error text that must not be
            // empty.
            continue;
        }
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
        EXPECT_EQ(url.secure, c.secure);
    }
}

}  // namespace
}  // namespace engine::net
