#pragma once
#include <coroutine>
#include <functional>
#include <utility>

namespace zv {

/// A resumable routine: a C++20 coroutine that the world steps once per frame, after the
/// behaviours' updates. Start one with Behaviour::StartRoutine; it waits with
/// `co_await WaitForSeconds(s)`, `co_await WaitUntil(pred)`, `co_await NextFrame()`, or
/// `co_await request` for an HTTP answer.
class Routine {
  public:
    struct promise_type {
        /// What the routine waits for; empty once it may go on.
        std::function<bool()> ready;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_{};
};

/// Suspends the routine until `pred` holds; it is tested once per frame.
struct WaitUntil {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return pred && pred(); }
    void await_suspend(Routine::Handle h) { h.promise().ready = std::move(pred); }
    void await_resume() const {}
};

/// Waits `seconds` of game time (frozen while the time scale is 0). The frame in which the wait
/// starts does not count.
WaitUntil WaitForSeconds(float seconds);
/// Waits `seconds` of real time, whatever the time scale.
WaitUntil WaitForSecondsRealtime(float seconds);
/// Waits until the next frame's routine step.
WaitUntil NextFrame();

}  // namespace zv
