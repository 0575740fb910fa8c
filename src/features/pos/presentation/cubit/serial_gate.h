#pragma once

#include <coroutine>
#include <deque>
#include <memory>

// Lets coroutines take turns: each awaits acquire() and holds the returned Turn until it
// is done; the next waiter resumes when the Turn goes away. The gate is shared with the
// waiters, so it outlives the object that made it.
class SerialGate : public std::enable_shared_from_this<SerialGate> {
public:
    class Turn {
    public:
        explicit Turn(std::shared_ptr<SerialGate> gate) : gate_(std::move(gate)) {}
        Turn(Turn&& other) noexcept = default;
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        ~Turn() {
            if (gate_) gate_->release();
        }

    private:
        std::shared_ptr<SerialGate> gate_;
    };

    struct Awaiter {
        std::shared_ptr<SerialGate> gate;
        bool await_ready() {
            if (gate->busy_) return false;
            gate->busy_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { gate->waiters_.push_back(waiter); }
        Turn await_resume() { return Turn(gate); }
    };

    static std::shared_ptr<SerialGate> create() { return std::shared_ptr<SerialGate>(new SerialGate()); }
    Awaiter acquire() { return Awaiter{shared_from_this()}; }
    bool isBusy() const { return busy_; }

private:
    SerialGate() = default;

    // The turn passes straight to the next waiter, so nobody can slip in between.
    void release() {
        if (waiters_.empty()) {
            busy_ = false;
            return;
        }
        auto next = waiters_.front();
        waiters_.pop_front();
        next.resume();
    }

    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
};
