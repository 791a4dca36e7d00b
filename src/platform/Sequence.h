#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence GameManager::DisableGamePopup()
//   {
//       co_await WaitSeconds{2.0f};
//       ...
//   }
//   StartSequence(DisableGamePopup());   // runs up to the first wait at once
//
// Waits count scaled game time (they stand still while the time scale is 0). Pending sequences
// are stepped once per frame, after every component's frame step and before the late-frame step.

#include <coroutine>
#include <utility>

class Component;

// Wait this many seconds of scaled game time.
struct WaitSeconds
{
    float seconds = 0.0f;
};

// Wait until the next frame's sequence step.
struct NextFrame
{
};

class Sequence
{
public:
    struct promise_type
    {
        enum class Wait
        {
            None,
            Frame,
            Until
        };
        Wait wait = Wait::None;
        double until = 0.0;   // game time at which a WaitSeconds is over

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(NextFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle(h) {}
    Sequence(Sequence&& o) noexcept : handle(std::exchange(o.handle, nullptr)) {}
    Sequence& operator=(Sequence&& o) noexcept
    {
        if (this != &o)
        {
            Reset();
            handle = std::exchange(o.handle, nullptr);
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle); }
    // Hands the coroutine over to the runner.
    Handle Release() { return std::exchange(handle, nullptr); }

private:
    void Reset()
    {
        if (handle)
            handle.destroy();
        handle = nullptr;
    }
    Handle handle;
};
