// A page that checks the browser transport against a running relay (tests/relay/
// browser_transport_test.js opens two). ?relay=ws://HOST:PORT/ creates a room and prints its
// code; with &join=CODE it joins that room instead. Both then send kFrames inputs, check that
// the peer's arrive in order, ping the relay and print "net-check: ok ..." (or "net-check:
// failed: why") on the console.
#include "engine/net/protocol.h"
#include "engine/net/transport.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace engine::net;

// Drives one end of a two-page relay check from the browser's main loop. main opens the connection
// and queues the greeting and the room request; from then on each call of Frame polls, judges what
// arrived, sends a few inputs, and pings once both directions are complete. The global check
// carries the progress from call to call, since main has returned by then. The pong or the first
// failure leads to Finish, which ends the run.
constexpr uint32_t kFrames = 600;
constexpr uint32_t kInputsPerFrame = 3;  // 180 a second: inside the relay's budget

// sent doubles as the number of the next input to send, and received as the number of the next one
// expected; both count from 0.
struct Check {
    std::unique_ptr<Transport> transport;
    uint8_t seat = 0;
    bool sending = false, pinged = false, done = false;
    uint32_t sent = 0, received = 0;
};
Check check;

// The || '' turns the null of a missing parameter into an empty string, which main takes as "no
// join code".
std::string Query(const char* name) {
    const std::string script = "new URLSearchParams(location.search).get('" + std::string(name) + "') || ''";
    return emscripten_run_script_string(script.c_str());
}

// Cancelling the loop does not leave the running call, so Frame returns wherever it calls this.
void Finish(const std::string& line) {
    std::printf("net-check: %s\n", line.c_str());
    std::fflush(stdout);
    check.done = true;
    check.transport->Close();
    emscripten_cancel_main_loop();
}

// Both pages can build the same bytes, so the receiver knows what to expect: seat 1, frame 300
// gives {1, 44, 1, 0x5a}, as 300 = 1 * 256 + 44.
std::vector<uint8_t> InputOf(uint8_t seat, uint32_t frame) {
    return {seat, static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8), 0x5a};
}

void Frame() {
    std::vector<std::vector<uint8_t>> got;
    check.transport->Poll(got);
    for (const auto& bytes : got) {
        const Decoded d = Decode(bytes);
        if (!d.ok) return Finish("failed: undecodable message");
        const Message& m = d.message;
        if (const auto* created = std::get_if<RoomCreated>(&m)) {
            std::printf("net-check: room %s\n", ToString(created->code).c_str());
            std::fflush(stdout);
        } else if (const auto* joined = std::get_if<RoomJoined>(&m)) {
            check.seat = joined->seat;
            check.sending = check.sending || joined->peerPresent;
        } else if (std::holds_alternative<PeerJoined>(m)) {
            check.sending = true;
        } else if (const auto* input = std::get_if<Input>(&m)) {
            // The two seats are 0 and 1, so 1 - seat is the peer's. A gap or a repeat fails: with
            // received at 5, only frame 5 passes.
            if (input->frame != check.received || input->bytes != InputOf(1 - check.seat, input->frame)) {
                return Finish("failed: frame " + std::to_string(input->frame) + " out of order");
            }
            ++check.received;
        } else if (const auto* pong = std::get_if<Pong>(&m)) {
            if (pong->stamp != 42) return Finish("failed: wrong pong");
            return Finish("ok received " + std::to_string(check.received) + " in order, sent " +
                          std::to_string(check.sent));
        } else if (const auto* bye = std::get_if<Bye>(&m)) {
            return Finish("failed: bye " + std::string(ReasonName(bye->reason)));
        } else if (std::holds_alternative<Refused>(m)) {
            return Finish("failed: refused");
        }
    }
    // Looked at after the messages, so a Bye that arrived just before the close is reported with
    // its own reason.
    if (check.transport->state() == Transport::State::Closed) {
        return Finish("failed: closed: " + check.transport->closeReason());
    }
    for (uint32_t i = 0; check.sending && i < kInputsPerFrame && check.sent < kFrames; ++i) {
        check.transport->Send(Encode(Input{check.sent, InputOf(check.seat, check.sent)}));
        ++check.sent;
    }
    if (check.sent == kFrames && check.received == kFrames && !check.pinged) {
        check.pinged = true;
        check.transport->Send(Encode(Ping{42}));
    }
}

}  // namespace

int main() {
    const std::string relay = Query("relay");
    const std::string join = Query("join");
    check.transport = Connect(relay);
    check.transport->Send(Encode(Hello{}));
    RoomCode code{};
    if (join.empty()) {
        check.transport->Send(Encode(CreateRoom{4}));
    } else if (ParseRoomCode(join, code)) {
        check.transport->Send(Encode(JoinRoom{code}));
    } else {
        std::printf("net-check: failed: bad code %s\n", join.c_str());
        return 0;
    }
    // A rate of 0 ties Frame to the browser's animation frames, three inputs each, so 600 take at
    // least 200 calls. The last 0 lets this call return.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
