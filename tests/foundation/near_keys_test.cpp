/*
 * Checks the search for later items with nearby keys against a test of every pair. Random keys go
 * through a plain window, a periodic one and a periodic one with an offset, and the answers must
 * agree in content and in order. A last case takes a window so wide that it wraps round the whole
 * period.
 */
#include "foundation/near_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace rkn {
namespace {

// What a test of every later item finds: those without a key, and those whose key lies within the width of
// the item's key moved on by the offset, after whole periods.
std::vector<std::size_t> later_by_every_pair(const std::vector<std::optional<double>>& keys,
                                             key_window window, std::size_t i) {
    std::vector<std::size_t> near;
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
        // A missing key on either side leaves the pair undecided, so the later item is reported.
        if (!keys[i] || !keys[j]) {
            near.push_back(j);
            continue;
        }
        double apart = std::abs(*keys[i] + window.offset - *keys[j]);
        if (window.period > 0) {
            // Distance is taken the short way round: with period pi, keys 3.1 apart are only about
            // 0.04 apart and fall within 0.05.
            apart = std::fmod(apart, window.period);
            apart = std::min(apart, window.period - apart);
        }
        if (apart <= window.width) near.push_back(j);
    }
    return near;
}

TEST(NearKeys, FindWhatEveryPairFindsInTheItemsOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-4, 4), chance(0, 1);
    const double pi = std::numbers::pi;
    const key_window windows[] = {
        {.width = 0.05}, {.width = 0.05, .period = pi}, {.width = 0.05, .period = pi, .offset = pi / 2}};
    for (const key_window& window : windows) {
        std::vector<std::optional<double>> keys;
        for (int k = 0; k < 300; ++k) {
            if (chance(random) < 0.05) {
                keys.emplace_back();
            } else if (chance(random) < 0.3) {
                keys.emplace_back(pi * std::round(angle(random)) + 0.02 * (chance(random) - 0.5)); // across 0
            } else {
                keys.emplace_back(angle(random));
            }
        }
        const near_keys near(keys, window);
        for (std::size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(near.later_near(i), later_by_every_pair(keys, window, i)) << i;
    }
}

TEST(NearKeys, AWindowOfHalfThePeriodReachesEveryKey) {
    // Half the period is about 1.57, less than the width of 2, so both ends of the window overlap;
    // each key must still come out once.
    const near_keys near(std::vector<std::optional<double>>{0.0, 1.0, 2.0, 3.0},
                         {.width = 2, .period = std::numbers::pi});
    EXPECT_EQ(near.later_near(0), (std::vector<std::size_t>{1, 2, 3}));
}

} // namespace
} // namespace rkn
