#include "engine/core/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "engine/core/web_storage.h"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr std::string_view kTemporaryMark = ".tmp";
// Must agree with the %06u format and the modulo in TemporaryName: 42 becomes "000042", so
// "a.json" gives "a.json.tmp000042".
constexpr int kTemporaryDigits = 6;

std::string TemporaryName(const std::string& path) {
    static std::mt19937 rng(std::random_device{}());
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(rng() % 1000000));
    return path + std::string(kTemporaryMark) + digits;
}

// Makes a rename inside `folder` survive a power cut. File systems that cannot sync a folder
// (EINVAL) keep the rename as safe as they can anyway.
bool SyncFolder(const fs::path& folder) {
    const std::string name = folder.empty() ? "." : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

// An exclusive flock on `fd`; without `wait`, false at once while another process holds it. The
// browser build has one process per page and no such locks: there it always succeeds.
bool LockExclusive(int fd, bool wait) {
#ifdef __EMSCRIPTEN__
    (void)fd, (void)wait;
    return true;
#else
    int result;
    do result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Removes the temporary file at `path` unless a live writer holds its lock.
void RemoveIfAbandoned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (LockExclusive(fd, false) && SameFile(fd, path)) ::unlink(path.c_str());
    ::close(fd);
}
} // namespace

bool IsAtomicWriteTemporary(std::string_view fileName) {
    // The last mark counts, since the target's own name may contain one; a mark at position 0 is
    // refused because no target name precedes it.
    const std::size_t mark = fileName.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view digits = fileName.substr(mark + kTemporaryMark.size());
    if (digits.size() != kTemporaryDigits) return false;
    for (const char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

void RemoveAtomicWriteLeftovers(const std::string& path) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + kTemporaryDigits && name.compare(0, prefix.size(), prefix) == 0 &&
            IsAtomicWriteTemporary(name))
            RemoveIfAbandoned(it->path().string());
    }
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    RemoveAtomicWriteLeftovers(path);
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        tmp = TemporaryName(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST) break;
            continue;
        }
        // Held until the rename, so no other writer's clean-up removes the file. One that took the
        // lock between our open and flock removed it: that name is given up for a fresh one. A file
        // system without flock is written unlocked.
        struct stat st {};
        if (LockExclusive(fd, true) && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            errno = EEXIST;
        }
    }
    if (fd < 0) return fail("cannot create " + tmp);
    // Gives up the temporary file after a failure, keeping the failure's errno.
    auto abandon = [&](const std::string& what) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        ::close(fd);
        errno = saved;
        return fail(what);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write " + tmp);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("cannot flush " + tmp);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return abandon("cannot replace " + path);
    ::close(fd); // the data is on disk already; closing lets the lock go
    // The new file is in place; only a power cut before the folder is synced could still undo it.
    if (!SyncFolder(target.parent_path())) return fail("cannot flush the folder of " + path);
#ifdef __EMSCRIPTEN__
    PersistWebStorage(path);
#endif
    return true;
}

std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    return ReadFileHead(path, static_cast<size_t>(size));
}

std::optional<std::string> ReadFileHead(const std::string& path, size_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out(static_cast<size_t>(std::min<std::uintmax_t>(size, maxBytes)), '\0');
    const size_t n = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    out.resize(n);
    return out;
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(other.state_), error_(std::move(other.error_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = other.state_;
        error_ = std::move(other.error_);
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_); // closing the last descriptor lets the lock go
}

FileLock FileLock::TryLock(const std::string& path) {
    FileLock lock;
    lock.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock.fd_ < 0) {
        lock.error_ = "cannot open " + path + ": " + std::strerror(errno);
        return lock;
    }
    if (LockExclusive(lock.fd_, false)) {
        lock.state_ = State::Held;
        return lock;
    }
    const int why = errno;
    ::close(lock.fd_);
    lock.fd_ = -1;
    if (why == EWOULDBLOCK) lock.state_ = State::HeldElsewhere;
    else lock.error_ = "cannot lock " + path + ": " + std::strerror(why);
    return lock;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace engine
