#pragma once
// File helpers shared by the settings store and the save storage.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to a temporary file beside `path` ("<name>.tmpNNNNNN", six digits), flushes it to
// disk, renames it over `path` and flushes the folder, so a crash, a power cut or a failed write
// leaves either the previous file or the new one, whole. The writer holds an advisory lock on its
// temporary file until the rename, so temporary files that an earlier, interrupted write of the
// same `path` left behind are removed first, and one that another live writer is filling is left
// alone. Creates missing parent folders. Returns false (with `error` filled in) on failure; the old file is then untouched,
// except when only the final flush of the folder failed: the new file is then in place but may not
// survive a power cut.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Whether `fileName` (a name, no folder) is a temporary file of WriteFileAtomic.
bool IsAtomicWriteTemporary(std::string_view fileName);

// Removes the temporary files interrupted writes of `path` left beside it: those whose lock no
// live process holds. A temporary file a writer is still filling stays (on a file system without
// flock every temporary file stays).
void RemoveAtomicWriteLeftovers(const std::string& path);

// An advisory lock (flock) on a lock file, held from TryLock until the object goes away or the
// process ends, however it ends; the lock file itself stays. Child processes do not inherit it.
class FileLock {
public:
    enum class State {
        Held,          // this process holds the lock
        HeldElsewhere, // another live process holds it
        Unavailable,   // the lock file cannot be created or locked (see error())
    };
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Takes the lock on `path` without waiting; creates the file (not its folder) when missing.
    static FileLock TryLock(const std::string& path);
    State state() const { return state_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string error_;
};

// Whole file as bytes; nullopt when missing, unreadable, or larger than `maxBytes`.
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes = 64u << 20);
// The first `maxBytes` bytes of the file (all of a shorter one); nullopt when missing or unreadable.
std::optional<std::string> ReadFileHead(const std::string& path, size_t maxBytes);

bool FileExists(const std::string& path);

} // namespace engine
