/*
 * Opens a shared library at most once and looks up its symbols; each lookup goes through
 * Available, which does the opening, and failures leave their text in error_.
 */
#include "engine/core/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {
// One mutex serves every LazyLibrary object.
std::mutex& OpenMutex() {
    static std::mutex m;
    return m;
}
} // namespace

bool LazyLibrary::Available() {
    std::lock_guard<std::mutex> lock(OpenMutex());
    if (!tried_) {
        // Set before the attempt, so a failed open is remembered and not repeated.
        tried_ = true;
        handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = std::string("cannot load ") + soname_ + ": " + (why ? why : "unknown error");
        }
    }
    return handle_ != nullptr;
}

void* LazyLibrary::Symbol(const char* symbol) {
    if (!Available()) return nullptr;
    void* address = dlsym(handle_, symbol);
    if (!address) error_ = std::string(soname_) + " has no " + symbol;
    return address;
}

void* LazyLibrary::Required(const char* symbol) {
    if (void* address = Symbol(symbol)) return address;
    std::fprintf(stderr, "brawlora: %s\n", error_.c_str());
    std::abort();
}

} // namespace engine
