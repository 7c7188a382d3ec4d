#pragma once
// Timed sequences: C++20 coroutines owned by a component. Write a member function returning
// `Routine` that uses `co_await WaitForSeconds{t}` or `co_await NextFrame{}`, and start it with
// Component::StartCoroutine. It runs at once up to its first wait, resumes on the main thread in
// the frame's sequence pass (after Update), counts scaled time, and ends when its owner's object is
// deactivated or destroyed (disabling the component alone does not stop it).
//
// Parameters of a coroutine are copied into its frame: take them by value, never by reference.
// Lambdas with captures must not be coroutines (the lambda object dies before the sequence ends).
#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Component;

namespace detail {
struct RoutineState {
    enum class Wait { None, Seconds, RealSeconds, Frame, Until };
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    Wait wait = Wait::None;
    double resumeAt = 0;      // scaled (or unscaled for RealSeconds) time at which the wait ends
    unsigned long long startFrame = 0;
    std::function<bool()> until;
    bool running = false;     // inside resume()
    bool finished = false;
    bool stopRequested = false;
};
} // namespace detail

class Routine {
public:
    struct promise_type {
        std::shared_ptr<detail::RoutineState> state = std::make_shared<detail::RoutineState>();
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() { if (handle_) handle_.destroy(); }

    // Hands the coroutine to the scheduler (used by StartCoroutine).
    std::coroutine_handle<promise_type> Release() { auto h = handle_; handle_ = nullptr; return h; }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// Identifies a started sequence, for StopCoroutine. Reads as finished once the sequence ended.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    bool running() const { auto s = state_.lock(); return s && !s->finished && !s->stopRequested; }
    explicit operator bool() const { return running(); }

private:
    friend class Component;
    friend class Scene;
    std::weak_ptr<detail::RoutineState> state_;
};

namespace detail {
// Shared by the awaitables below: records the wait in the sequence's state.
void BeginWait(RoutineState& s, RoutineState::Wait wait, double seconds, std::function<bool()> until);
template <class P>
RoutineState& StateOf(std::coroutine_handle<P> h) { return *h.promise().state; }
} // namespace detail

// Waits `seconds` of scaled game time; a time scale of 0 holds the wait. Resumes in the first frame
// after the current one in which the scaled time since the wait began reaches `seconds`.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        detail::BeginWait(detail::StateOf(h), detail::RoutineState::Wait::Seconds, seconds, nullptr);
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled (real) time.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        detail::BeginWait(detail::StateOf(h), detail::RoutineState::Wait::RealSeconds, seconds, nullptr);
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's sequence pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        detail::BeginWait(detail::StateOf(h), detail::RoutineState::Wait::Frame, 0, nullptr);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first later frame in which `condition` returns true.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        detail::BeginWait(detail::StateOf(h), detail::RoutineState::Wait::Until, 0, condition);
    }
    void await_resume() const noexcept {}
};

} // namespace engine
