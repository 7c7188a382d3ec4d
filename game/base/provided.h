#pragma once
// How a lower layer reaches what only a higher one can give without naming it: the lower layer
// owns an interface, the scene component that offers it (typically the game manager) registers
// itself while it lives, and callers ask `Provided<I>::Current()`, which reads none before any
// provider registered and once the provider's object has been destroyed.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

template <class I>
class Provided {
public:
    static I* Current() { return provider_.get() ? current_ : nullptr; }

    // `provider` owns `offered` (usually they are one object); a later call replaces the provider.
    static void Provide(engine::Component& provider, I& offered) {
        provider_ = engine::Handle<engine::Component>(&provider);
        current_ = &offered;
    }
    // Nothing unless `offered` is the current provider.
    static void Withdraw(const I& offered) {
        if (current_ != &offered) return;
        provider_ = {};
        current_ = nullptr;
    }

private:
    static inline engine::Handle<engine::Component> provider_;
    static inline I* current_ = nullptr;
};

}  // namespace game
