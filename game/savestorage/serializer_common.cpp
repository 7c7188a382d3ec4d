/*
 * Shared helpers for the serializers: one composes the error line for a failed save or load, the
 * other buffers an input stream up to a size cap.
 */
#include <istream>
#include <iterator>

#include "engine/core/log.h"
#include "game/savestorage/serializers.h"

namespace game::save_detail {

void LogSerializerFailure(std::string_view serializer, std::string_view action, std::string_view typeName,
                          std::string_view reason) {
    engine::Log::Error(std::string(serializer) + " could not " + std::string(action) + " " + std::string(typeName) +
                       ": " + std::string(reason));
}

std::optional<std::string> ReadBounded(std::istream& stream) {
    std::string bytes;
    char buffer[64 * 1024];
    // A short final read fails the stream, yet gcount() still reports its bytes, so the tail is
    // kept; the next pass gets none and ends the loop.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(stream.gcount()));
        if (bytes.size() > kMaxSerializedBytes) return std::nullopt;
    }
    return bytes;
}

} // namespace game::save_detail
