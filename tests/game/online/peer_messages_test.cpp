// What two sessions tell each other: every message reads back as written, and bytes that are no
// message (a peer is outside input) read as none.
#include "game/online/peer_messages.h"

#include "engine/net/protocol.h"

#include <gtest/gtest.h>

namespace game::online {
namespace {

// Re-encoding the decoded message and comparing bytes gives one check for all kinds: a field
// written to the wire and then lost or altered by the decoder changes the second encoding.
TEST(OnlinePeerMessages, EachKindReadsBackAsWritten) {
    const std::vector<PeerMessage> messages = {
        SetupMessage{kPeerVersion, 0x1122334455667788ull, 42, 5, 3, {-9999, 32767}, {1, 2, 3}},
        DelayMessage{600, 7},
        ProbeMessage{123456789},
        EchoMessage{987654321},
        ResumeMessage{77, 1234},
        InputBatchMessage{10, 2, {1, 2, 3, 4, 5, 6}},
        FinishMessage{3600, 0xdeadbeefull},
        RematchMessage{65535},
    };
    for (const auto& message : messages) {
        const auto bytes = EncodePeer(message);
        // The 3 is the number of input bytes for one frame: the batch above holds 2 frames, so it
        // carries 6 bytes.
        const auto decoded = DecodePeer(bytes, 3);
        ASSERT_TRUE(decoded.has_value()) << "kind " << int(bytes[0]);
        EXPECT_EQ(EncodePeer(*decoded), bytes);
    }
    const auto setup = DecodePeer(EncodePeer(messages[0]), 3);
    // Stops the test here on a wrong kind, since std::get below would throw.
    ASSERT_TRUE(setup && std::holds_alternative<SetupMessage>(*setup));
    EXPECT_EQ(std::get<SetupMessage>(*setup).look, (PlayerLook{-9999, 32767})) << "the look's ids keep their sign";
    EXPECT_EQ(std::get<SetupMessage>(*setup).match, 3);
}

TEST(OnlinePeerMessages, BytesThatAreNoMessageReadAsNone) {
    // The setup block at the end is left empty, so the last encoded byte belongs to the look, and
    // dropping it cuts the look short.
    auto setup = EncodePeer(SetupMessage{kPeerVersion, 1, 2, 3, 0, {4, 5}, {}});
    auto otherVersion = setup;
    // Byte 0 holds the kind and byte 1 the version, so a newer and two older versions can be made
    // by changing one byte.
    otherVersion[1] = kPeerVersion + 1;
    auto beforeLooks = setup; // a game from before the look was sent
    beforeLooks[1] = 1;
    auto beforeRematches = setup; // a game that plays one match a room
    beforeRematches[1] = 2;
    auto bigSetup = setup;
    // The block was empty, so this makes it one byte larger than kMaxSetupBytes.
    bigSetup.resize(setup.size() + kMaxSetupBytes + 1, 0);
    const auto batch = EncodePeer(InputBatchMessage{10, 2, {1, 2, 3, 4, 5, 6}});
    auto shortBatch = batch;
    shortBatch.pop_back();
    auto emptyBatch = EncodePeer(InputBatchMessage{10, 0, {}});
    // Even one input is too many here: the frame after UINT32_MAX would wrap to 0 in 32 bits.
    auto lastFrameBatch = EncodePeer(InputBatchMessage{UINT32_MAX, 1, {1, 2, 3}});
    auto longDelay = EncodePeer(DelayMessage{1, 2});
    longDelay.push_back(0);
    std::vector<uint8_t> tooLong(engine::net::kMaxBlobBytes + 1, 3);
    // Most cases spoil a well-formed message in one respect, so a refusal points at the rule named
    // in `what`.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown kind", {99, 0, 0, 0, 0}},
        {"kind zero", {0}},
        {"truncated setup (inside the look)", std::vector<uint8_t>(setup.begin(), setup.end() - 1)},
        {"setup of another version", otherVersion},
        {"setup of the version without the look", beforeLooks},
        {"setup of the version without rematches", beforeRematches},
        {"setup too large", bigSetup},
        {"batch one byte short", shortBatch},
        {"batch with no input", emptyBatch},
        {"batch past the last frame", lastFrameBatch},
        {"trailing byte", longDelay},
        {"rematch without its match", {8, 1}},
        {"longer than a blob", tooLong},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodePeer(c.bytes, 3).has_value()) << c.what;
}

}  // namespace
}  // namespace game::online
