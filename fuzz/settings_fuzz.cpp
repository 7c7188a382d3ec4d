// The settings store reads any file without crashing, and a file it wrote itself reads back
// without a warning or an error.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace {
// A folder of this process's own, removed when it ends; in memory where it can be, since every
// save flushes to disk.
std::filesystem::path TemporaryRoot() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
}
struct Folder {
    std::filesystem::path path = TemporaryRoot() / ("brawlora-settings-fuzz-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    const std::string file = (folder.path / "settings.json").string();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    engine::LogCapture quiet;
    {
        engine::SettingsStore store(file);
        store.SetInt("fuzz.touched", 1); // makes it write, whatever it read
        if (!store.Save()) std::abort();
    }
    quiet.Clear();
    engine::SettingsStore again(file);
    if (again.GetInt("fuzz.touched") != 1 || !quiet.entries().empty()) std::abort();
    return 0;
}
