// Recursion whose frames live on the heap, for a depth-first search that does too much between its descents
// to be turned into a loop. A function that returns `deep_call` descends with `co_await`; the outermost call
// is `run`.
#pragma once

#include <coroutine>
#include <cstdlib>
#include <utility>
#include <vector>

namespace rkn {

class [[nodiscard]] deep_call {
public:
    struct promise_type;
    using frame = std::coroutine_handle<promise_type>;

    struct promise_type {
        deep_call get_return_object() { return deep_call(frame::from_promise(*this)); }
        std::suspend_always initial_suspend() { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always await_transform(deep_call call) {
            callee = call.frame_;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::abort(); }

        frame callee;
    };

    void run() && {
        std::vector<frame> frames{frame_};
        while (!frames.empty()) {
            const frame top = frames.back();
            top.resume();
            if (top.done()) {
                top.destroy();
                frames.pop_back();
            } else {
                frames.push_back(top.promise().callee);
            }
        }
    }

private:
    explicit deep_call(frame started) : frame_(started) {}

    frame frame_;
};

} // namespace rkn
