// The relay's rules fed any conversation: the input is a script of steps for three connections
// (a byte: connection and step, then for a message a length byte and the message). No crash, the
// relay only ever sends valid messages, never holds more rooms than its limit, and every
// connection it closes got a bye.
#include "relay/relay_core.h"

#include <cstdlib>
#include <set>

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::net;
    relay::RelaySettings settings;
    settings.maxRooms = 2;
    settings.maxConnections = 3;
    uint64_t counter = 0;
    relay::Relay r(settings, [&](std::span<uint8_t> out) {
        for (uint8_t& b : out) b = static_cast<uint8_t>(++counter * 0x9e3779b97f4a7c15ull >> 56);
    }, {});
    relay::Millis now = 0;
    std::set<relay::ConnectionId> open, closing;
    std::size_t at = 0;
    while (at < size) {
        const uint8_t step = data[at++];
        const relay::ConnectionId id = 1 + step % 3;
        switch ((step / 3) % 5) {
        case 0:
            if (!open.contains(id) && r.Open(id, now)) open.insert(id);
            break;
        case 1: {  // a message
            if (at >= size) break;
            const uint8_t wanted = data[at++];
            const std::size_t length = std::min<std::size_t>(wanted, size - at);
            if (open.contains(id)) r.Receive(id, {data + at, length}, now);
            at += length;
            break;
        }
        case 2:
            if (open.contains(id)) r.Closed(id, now);
            open.erase(id);
            closing.erase(id);
            break;
        case 3:
            now += 1 + (step >> 4) * 10'000;
            r.Tick(now);
            break;
        case 4:
            if (open.contains(id)) r.Violation(id, CloseReason::TextMessage, now);
            break;
        }
        for (const auto& action : r.TakeActions()) {
            const Decoded d = Decode(action.bytes);
            Check(d.ok);
            if (action.kind == relay::Relay::Action::Kind::Close) {
                Check(std::holds_alternative<Bye>(d.message));
                closing.insert(action.to);
            } else {
                Check(!closing.contains(action.to));  // nothing after the bye
            }
        }
        Check(r.RoomCount() <= settings.maxRooms);
        Check(r.ConnectionCount() <= settings.maxConnections);
    }
    return 0;
}
