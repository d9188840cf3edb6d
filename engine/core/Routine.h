#pragma once
#include <coroutine>
#include <functional>
#include <type_traits>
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
///
/// g++ 12 destroys the temporaries of a `co_await` expression twice. So a predicate written in
/// place, `co_await WaitUntil([...] { ... })`, may capture only what is trivially destroyed
/// (`this`, pointers, numbers): that is checked when it compiles. A predicate that owns state (a
/// shared_ptr, a string) is made outside the co_await expression and awaited by name:
/// `auto wait = WaitUntil::Owning([flag] { return *flag; }); co_await wait;`.
struct WaitUntil {
    std::function<bool()> pred;

    template <class F>
    requires std::is_invocable_r_v<bool, F&>
    explicit WaitUntil(F f) : pred(std::move(f)) {
        static_assert(std::is_trivially_destructible_v<F>,
                      "this predicate owns state, which g++ 12 would free twice inside a "
                      "co_await expression: make it with WaitUntil::Owning, name it, then "
                      "co_await the name");
    }
    /// A wait whose predicate owns state; await it by name (see above).
    static WaitUntil Owning(std::function<bool()> p) {
        WaitUntil w;
        w.pred = std::move(p);
        return w;
    }

    // Whatever path the wait takes, the predicate leaves the awaiter (into the routine, or
    // released once it holds), so destroying the awaiter a second time frees nothing.
    bool await_ready() {
        if (pred && pred()) {
            pred = nullptr;
            return true;
        }
        return false;
    }
    void await_suspend(Routine::Handle h) { h.promise().ready = std::move(pred); }
    void await_resume() const {}

  private:
    WaitUntil() = default;
};

/// Waits `seconds` of game time (frozen while the time scale is 0). The frame in which the wait
/// starts does not count.
WaitUntil WaitForSeconds(float seconds);
/// Waits `seconds` of real time, whatever the time scale.
WaitUntil WaitForSecondsRealtime(float seconds);
/// Waits until the next frame's routine step.
WaitUntil NextFrame();

}  // namespace zv
