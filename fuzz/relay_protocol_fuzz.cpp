// The relay protocol's decoder on any bytes: no crash, and whatever decodes encodes back to the
// same bytes (one spelling per message, so the relay forwards exactly what it checked).
#include "engine/net/protocol.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::net;
    const Decoded d = Decode({data, size});
    if (!d.ok) {
        if (d.error != CloseReason::Malformed && d.error != CloseReason::UnknownMessage &&
            d.error != CloseReason::TooLarge) {
            std::abort();
        }
        return 0;
    }
    if (size > kMaxMessageBytes) std::abort();
    const std::vector<uint8_t> again = Encode(d.message);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
