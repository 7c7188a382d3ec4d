#pragma once
// A shared library opened on first use (dlopen) instead of at program start: a program that never
// calls into it (a headless run and the window and sound libraries) never loads it, nor what it
// depends on. The forwarding functions that stand for the library's own (engine/platform/
// sdl_forward.cpp, engine/audio/openal_forward.cpp) look their targets up here.
#include <string>

namespace engine {

class LazyLibrary {
public:
    // `soname`: the name the dynamic loader finds the library by, e.g. "libSDL2-2.0.so.0".
    explicit LazyLibrary(const char* soname) : soname_(soname) {}

    // The address of `symbol`, opening the library on the first call; nullptr when the library
    // cannot be opened or lacks the symbol (error() says which and why).
    void* Symbol(const char* symbol);
    // Like Symbol, but a missing symbol ends the program with a message naming it: for the
    // functions only reached after the library answered a first call (it is there).
    void* Required(const char* symbol);
    // Whether the library could be opened (opening it now if it was not tried yet).
    bool Available();
    const std::string& error() const { return error_; }

private:
    const char* soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

} // namespace engine

// Defines the C function `name` of the library `library` (an expression giving a LazyLibrary) to
// call the library's own, looked up on the first call: the declaration from the library's
// header checks the signature.
#define BRAWLORA_FORWARD(library, ret, name, params, args)                                        \
    extern "C" ret name params {                                                                   \
        static const auto real = reinterpret_cast<ret(*) params>((library).Required(#name));       \
        return real args;                                                                          \
    }
