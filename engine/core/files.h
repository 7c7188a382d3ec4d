#pragma once
// File helpers shared by the settings store and the save storage.
#include <optional>
#include <string>

namespace engine {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a crash or a failed write leaves any previous file whole. Creates missing parent
// folders. Returns false (with `error` filled in) on failure; the old file is then untouched.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Whole file as bytes; nullopt when missing, unreadable, or larger than `maxBytes`.
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes = 64u << 20);

bool FileExists(const std::string& path);

} // namespace engine
