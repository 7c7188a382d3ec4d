#pragma once
// Small helpers the whole game leans on.
#include <functional>

namespace engine {
class Component;
}

namespace game {

class Utils {
public:
    // Runs `onComplete` once after `delay` seconds of scaled game time, as a timed sequence of
    // `behaviour`: if that component's object is deactivated or destroyed first, it never runs.
    // A time scale of 0 holds the wait. `onComplete` may be empty.
    static void DelayedCall(engine::Component* behaviour, float delay, std::function<void()> onComplete);
    // A fair coin flip.
    static bool RandomBolean();
};

}  // namespace game
