// Tables of forwarders: each call, what the recorder behind it must hear, and what it answers with nothing
// behind it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rkn::test {

struct forwarding {
    std::function<std::string()> call;
    std::string heard;    // what the recorder hears, then " ", then what the forwarder answers
    std::string fallback; // what the forwarder answers when nothing is behind it
};

// Each forwarder reaches its own operation with its arguments in order.
template <class Recorder>
void expect_each_reaches_its_operation(Recorder& recorder, const std::vector<forwarding>& table) {
    for (const forwarding& f : table) {
        recorder.heard.clear();
        const std::string result = f.call();
        EXPECT_EQ(recorder.heard + " " + result, f.heard);
    }
}

// With the recorder withdrawn, each forwarder answers its fallback and the recorder hears nothing.
template <class Recorder>
void expect_each_answers_its_fallback(const Recorder& recorder, const std::vector<forwarding>& table) {
    for (const forwarding& f : table) {
        EXPECT_EQ(f.call(), f.fallback) << f.heard;
        EXPECT_EQ(recorder.heard, "");
    }
}

} // namespace rkn::test
