// A replay file of any bytes is refused with a message or read; what is read holds no more
// entries than its bytes could carry, and writes and reads back to the same replay.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const game::ReplayReadResult read = game::DecodeReplay(bytes);
    if (read.replay.has_value() == !read.error.empty()) std::abort();
    if (!read.replay) return 0;
    const game::Replay& r = *read.replay;
    std::size_t entries = r.checkpoints.size() * 8 + r.ownedWeapons.size() * 2;
    for (const auto& runs : r.inputs) entries += runs.size() * 4;
    if (entries > size) std::abort();
    const game::ReplayReadResult again = game::DecodeReplay(game::EncodeReplay(r));
    if (!again.replay || !(*again.replay == r)) std::abort();
    return 0;
}
