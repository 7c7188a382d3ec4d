/*
 * Checks an address, then spawns the opener as a child process and remembers its pid so that a
 * later call can collect its exit status.
 */
#include "engine/platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

namespace {
constexpr const char* kOpener = "xdg-open";
}

bool IsOpenableWebAddress(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) return false;
    const size_t scheme = url.find("://") + 3;
    if (url.size() <= scheme) return false; // a scheme and nothing else
    // Reading bytes as unsigned lets UTF-8 bytes above 0x7f pass; as signed chars they would be
    // negative and fail the <= 0x20 test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool OpenUrlWithDesktopOpener(const char* url) {
    if (!url || !IsOpenableWebAddress(url)) {
        Log::Warning(std::string("Refusing to open \"") + (url ? url : "") + "\": not an http or https address");
        return false;
    }
    // Openers started before and finished since are reaped here, so none lingers as a zombie;
    // the game never blocks on one.
    static std::vector<pid_t> started;
    // waitpid returns 0 while the child still runs, so that pid stays. A reaped child or an error,
    // such as no such child, removes it.
    std::erase_if(started, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    std::string address(url);
    char* argv[] = {const_cast<char*>(kOpener), address.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Warning(std::string("Cannot start ") + kOpener + " for " + address + ": " + std::strerror(error));
        return false;
    }
    started.push_back(pid);
    Log::Info(std::string("Opening ") + address + " with " + kOpener);
    return true;
}

} // namespace engine
