/*
 * Runs the shared load and save round trip on XML.
 */
#include "fuzz/loader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::LoadAndRoundTrip<game::SaveGameXmlSerializer>(data, size);
}
