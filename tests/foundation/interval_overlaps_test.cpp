/*
 * Holds an index of intervals against a plain scan that tests them one by one, and expects the
 * same numbers in the same order. One test fills the index once, with random and awkward
 * intervals, and asks from each position; the other adds an interval between two questions. The
 * index appends what it finds, so a caller that reuses its vector has to clear it first.
 */
#include "foundation/interval_overlaps.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace rkn {
namespace {

struct interval {
    double lower, upper;
};

std::vector<std::size_t> overlapping_by_test_of_each(const std::vector<interval>& all, std::size_t after,
                                                     interval query) {
    std::vector<std::size_t> found;
    for (std::size_t i = after + 1; i < all.size(); ++i) {
        // An interval with an end that is not finite, or with its ends reversed, cannot be ruled
        // out, so it counts as overlapping whatever is asked.
        const bool bounded =
            std::isfinite(all[i].lower) && std::isfinite(all[i].upper) && all[i].lower <= all[i].upper;
        if (!bounded || (all[i].lower <= query.upper && all[i].upper >= query.lower)) found.push_back(i);
    }
    return found;
}

TEST(IntervalOverlaps, FindsWhatATestOfEachFindsInTheSameOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-1000, 1000), width(0, 30);
    std::vector<interval> all;
    for (int i = 0; i < 400; ++i) {
        const double lower = place(random);
        all.push_back({lower, lower + (i % 50 == 0 ? 600 : width(random))});
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    all[10] = {nan, 1};
    all[20] = {-inf, inf};
    all[30] = {5, 5};                             // a single value
    all[40] = {all[41].upper, all[41].upper + 1}; // touches its neighbour at one end
    interval_overlaps index;
    for (std::size_t i = 0; i < all.size(); ++i) index.add(i, all[i].lower, all[i].upper);

    for (std::size_t after = 0; after < all.size(); ++after) {
        // The intervals at 10 and 20 have no finite lower end, so the single value 0 is asked in
        // their place.
        const interval query = std::isfinite(all[after].lower) ? all[after] : interval{0, 0};
        std::vector<std::size_t> found = {9999}; // what was there stays in front
        index.overlapping_above(after, query.lower, query.upper, found);
        std::vector<std::size_t> expected = {9999};
        const std::vector<std::size_t> tested = overlapping_by_test_of_each(all, after, query);
        expected.insert(expected.end(), tested.begin(), tested.end());
        ASSERT_EQ(found, expected) << "after " << after;
    }
}

TEST(IntervalOverlaps, SortsAgainWhenAddedToBetweenQuestions) {
    interval_overlaps index;
    index.add(0, 0, 1);
    index.add(2, 10, 11);
    std::vector<std::size_t> found;
    index.overlapping_above(0, 0.5, 10.5, found);
    EXPECT_EQ(found, (std::vector<std::size_t>{2}));
    // Number 1 arrives after number 2; [-5, 5] meets [0.5, 10.5], and the answer must still rise
    // by number, not by time of adding.
    index.add(1, -5, 5);
    found.clear();
    index.overlapping_above(0, 0.5, 10.5, found);
    EXPECT_EQ(found, (std::vector<std::size_t>{1, 2}));
}

} // namespace
} // namespace rkn
