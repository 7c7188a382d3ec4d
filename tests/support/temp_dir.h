#pragma once
// Folders the tests write into: below the temporary directory ($TMPDIR, else /tmp), named after
// what made them, and gone with everything in them once the test is done.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/core/paths.h"
#include "engine/core/settings.h"

namespace brawlora_testing {

// A new, empty folder "<temporary directory>/<prefix>-XXXXXX".
inline std::string MakeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder from " + pattern);
    return pattern;
}

// Ends a test's use of `dir` as the user data folder and removes it. Settings changed but not
// saved are dropped first: the settings store would otherwise write them back into the folder at
// its next change of folder (or at exit) and bring the folder back.
inline void RemoveUserData(const std::string& dir) {
    engine::Paths::SetUserDataDir(dir);
    engine::SettingsStore::Global().Reload();
    engine::Paths::SetUserDataDir("");
    std::filesystem::remove_all(dir);
}

}  // namespace brawlora_testing
