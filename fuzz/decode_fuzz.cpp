// Decoding arbitrary text with a password either fails with SaveDecodeError or gives UTF-8
// text; Base64 that decodes encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/savestorage/encoder.h"
#include "game/savestorage/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::string bytes = game::Base64Decode(text);
        if (game::Base64Decode(game::Base64Encode(bytes)) != bytes) std::abort();
    } catch (const game::SaveDecodeError&) {
    }
    game::SaveGameSimpleEncoder encoder;
    try {
        if (!game::IsValidUtf8(encoder.Decode(text, "fuzz"))) std::abort();
    } catch (const game::SaveDecodeError&) {
    }
    return 0;
}
