#include "foundation/deep_call.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace rkn {
namespace {

// Two kinds of frame, of different sizes, that call each other: a walk far deeper than the machine's stack
// would take, which now and then comes back and descends again, so that frames are freed and made again.
deep_call wide_step(int depth, std::int64_t& sum);

deep_call narrow_step(int depth, std::int64_t& sum) {
    if (depth == 0) co_return;
    sum += depth;
    co_await wide_step(depth - 1, sum);
    if (depth % 1000 == 0) co_await narrow_step(3, sum); // adds 3 + 2 * 2 + 1
}

deep_call wide_step(int depth, std::int64_t& sum) {
    std::array<std::int64_t, 40> spread{};
    spread[static_cast<std::size_t>(depth) % spread.size()] = 2 * std::int64_t{depth};
    if (depth > 0) co_await narrow_step(depth - 1, sum);
    for (std::int64_t value : spread) sum += value;
}

std::int64_t walk(int depth) {
    std::int64_t sum = 0;
    narrow_step(depth, sum).run();
    return sum;
}

std::int64_t expected_sum(int depth) {
    std::int64_t sum = 0;
    for (int d = depth; d > 0; --d) {
        const bool narrow = (depth - d) % 2 == 0;
        sum += narrow ? d : 2 * std::int64_t{d};
        if (narrow && d % 1000 == 0) sum += 8;
    }
    return sum;
}

// Each walk gives the sum that the recursion means, whether its frames are new or were kept from the walk
// before; frames of the two sizes never stand in for each other.
TEST(DeepCall, WalksFarDeeperThanTheStackWithTheFramesOfEarlierWalks) {
    for (int depth : {200000, 10, 200001, 999}) EXPECT_EQ(walk(depth), expected_sum(depth)) << depth;
}

} // namespace
} // namespace rkn
