/*
 * Lets a component carry a delayed callback as a coroutine, and draws a random yes or no.
 */
#include "game/base/utils.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"

namespace game {
namespace {
engine::Routine DoDelayedCall(float delay, std::function<void()> onComplete) {
    co_await engine::WaitForSeconds{delay};
    if (onComplete) {
        // Moving the callback into a local releases whatever it captured when this block ends,
        // instead of holding it through the extra frame waited below.
        auto call = std::move(onComplete);
        onComplete = nullptr;
        call();
    }
    co_await engine::NextFrame{};
}
}  // namespace

void Utils::DelayedCall(engine::Component* behaviour, float delay, std::function<void()> onComplete) {
    if (!behaviour) {
        engine::Log::Warning("DelayedCall without a carrier component was dropped");
        return;
    }
    behaviour->StartCoroutine(DoDelayedCall(delay, std::move(onComplete)));
}

bool Utils::RandomBolean() { return engine::Random::Range(0, 2) != 0; }

}  // namespace game
