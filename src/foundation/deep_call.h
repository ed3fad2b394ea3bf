// Recursion whose frames live on the heap, for a depth-first search that does too much between its descents
// to be turned into a loop. A function that returns `deep_call` descends with `co_await`; the outermost call
// is `run`.
#pragma once

#include "foundation/small_vector.h"

#include <coroutine>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define RKN_DEEP_CALL_PLAIN_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RKN_DEEP_CALL_PLAIN_FRAMES 1
#endif
#endif

namespace rkn {

// The frames of a walk are made and freed as it descends and comes back, many times over for each walk. A
// freed frame is kept for the next of its size, up to a number for each size, so that most descents allocate
// nothing. For one thread, as the engine is. Under the address sanitizer every frame goes back to the
// ordinary allocator, so that a use of a finished frame is still caught.
class deep_call_frames {
public:
    void* take(std::size_t size) {
        const std::size_t kind = kind_of(size);
        if (kind >= kinds) return ::operator new(size);
        if (kept_frame* reused = kept_[kind].first) {
            kept_[kind].first = reused->next;
            --kept_[kind].count;
            return reused;
        }
        const std::size_t rounded = grain * kind;
        return ::operator new(rounded);
    }

    void give_back(void* frame, std::size_t size) noexcept {
#ifdef RKN_DEEP_CALL_PLAIN_FRAMES
        static_cast<void>(size);
        ::operator delete(frame);
#else
        const std::size_t kind = kind_of(size);
        if (kind >= kinds || kept_[kind].count == most_kept) return ::operator delete(frame);
        kept_[kind].first = ::new (frame) kept_frame{kept_[kind].first};
        ++kept_[kind].count;
#endif
    }

private:
    // Sizes are taken in steps of `grain`; larger frames than the last kind are never kept.
    static constexpr std::size_t grain = 64, kinds = 32, most_kept = 256;
    static std::size_t kind_of(std::size_t size) { return (size + grain - 1) / grain; }

    struct kept_frame {
        kept_frame* next;
    };
    struct kept_list {
        kept_frame* first = nullptr;
        std::size_t count = 0;
    };
    kept_list kept_[kinds];
};

inline deep_call_frames deep_call_frame_store;

class [[nodiscard]] deep_call {
public:
    struct promise_type;
    using frame = std::coroutine_handle<promise_type>;

    struct promise_type {
        static void* operator new(std::size_t size) { return deep_call_frame_store.take(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            deep_call_frame_store.give_back(frame, size);
        }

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

    // A shallow walk keeps its frames' handles on the stack.
    void run() && {
        small_vector<frame, 32> frames{frame_};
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
