#pragma once
// File helpers shared by the settings store and the save storage.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to a temporary file beside `path` ("<name>.tmpNNNNNN", six digits), flushes it to
// disk, renames it over `path` and flushes the folder, so a crash, a power cut or a failed write
// leaves either the previous file or the new one, whole. Temporary files that an earlier,
// interrupted write of the same `path` left behind are removed first. Creates missing parent
// folders. Returns false (with `error` filled in) on failure; the old file is then untouched,
// except when only the final flush of the folder failed: the new file is then in place but may not
// survive a power cut.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Whether `fileName` (a name, no folder) is a temporary file of WriteFileAtomic.
bool IsAtomicWriteTemporary(std::string_view fileName);

// Removes the temporary files interrupted writes of `path` left beside it.
void RemoveAtomicWriteLeftovers(const std::string& path);

// Whole file as bytes; nullopt when missing, unreadable, or larger than `maxBytes`.
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes = 64u << 20);

bool FileExists(const std::string& path);

} // namespace engine
