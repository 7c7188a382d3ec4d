/*
 * Connects a component to its object and scene, pairs its OnEnable and OnDisable calls, and starts
 * and stops its coroutines. The accessors go through gameObject_, so it must be set before they
 * are used.
 */
#include "engine/core/component.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace engine {

Component::~Component() = default;
Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy() && !dead_; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is kept even when no hook may run yet.
    if (dead_ || !awoken_ || !gameObject_->activeInHierarchy()) return;
    if (enabled && !enableCalled_) {
        // Set before the hook, so a nested SetEnabled(false) inside OnEnable still gets its
        // OnDisable.
        enableCalled_ = true;
        OnEnable();
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

Coroutine Component::StartCoroutine(Routine routine) {
    if (dead_ || !gameObject_->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + name() + "' is inactive");
        return {};
    }
    return scene().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(const Coroutine& c) {
    auto s = c.state_.lock();
    if (!s || s->owner != this || s->finished) return;
    s->stopRequested = true;
    // A coroutine stopping itself is still executing, and destroying its frame then would be
    // undefined; it is only marked through stopRequested.
    if (!s->running) {
        s->finished = true;
        if (s->handle) s->handle.destroy();
        s->handle = nullptr;
    }
}

void Component::StopAllCoroutines() { scene().StopRoutinesOf(*this); }

// Rethrows to learn the exception's type, then logs it, so it does not reach whoever resumed the
// coroutine.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a timed sequence: ") + e.what());
    } catch (...) {
        Log::Error("Unknown exception in a timed sequence");
    }
}

namespace detail {
void BeginWait(RoutineState& s, RoutineState::Wait wait, double seconds, std::function<bool()> until) {
    const Scene* scene = Scene::Current();
    s.wait = wait;
    s.until = std::move(until);
    if (!scene) return;
    const TimeState& t = scene->time();
    s.startFrame = t.frameCount;
    // The deadline is absolute: a 2 second wait begun at time 10 ends at 12. RealSeconds measures
    // on the unscaled clock.
    s.resumeAt = (wait == RoutineState::Wait::RealSeconds ? t.unscaledTime : t.time) + seconds;
}
}  // namespace detail

}  // namespace engine
