// Runs work on a thread whose stack is 1 MiB, the default on some systems, so that a walk that recurses as
// deep as the graph is long shows as a crash.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>

namespace rkn::test {

inline void on_small_stack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 20);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace rkn::test
