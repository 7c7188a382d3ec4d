#include "engine/core/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "engine/core/web_storage.h"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr std::string_view kTemporaryMark = ".tmp";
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
} // namespace

bool IsAtomicWriteTemporary(std::string_view fileName) {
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
            IsAtomicWriteTemporary(name)) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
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
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("cannot create " + tmp);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return fail("cannot write " + tmp);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot flush " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace " + path);
    }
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
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out(static_cast<size_t>(size), '\0');
    const size_t n = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    out.resize(n);
    return out;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace engine
