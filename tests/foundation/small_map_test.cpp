#include "foundation/small_map.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rkn::test {
namespace {

// Filled, taken from and filled again on either side of the room it searches in place, the map holds what an
// ordered map would, key by key, whichever larger map it grows into.
template <class Small>
void holds_what_an_ordered_map_would() {
    for (const int keys : {5, 16, 17, 40}) {
        Small small;
        std::map<int, std::vector<int>> ordered;
        const auto add = [&](int key, int value) {
            small[key].push_back(value);
            ordered[key].push_back(value);
        };
        const auto take = [&](int key) {
            std::optional<std::vector<int>> expected;
            if (const auto found = ordered.find(key); found != ordered.end())
                expected = found->second, ordered.erase(found);
            const std::vector<int>* found = small.find(key);
            EXPECT_EQ(found ? std::optional(*found) : std::nullopt, expected) << keys << " " << key;
            EXPECT_EQ(small.take(key), expected) << keys << " " << key;
        };
        for (int round = 0; round < 3; ++round)
            for (int key = 0; key < keys; ++key) add((key * 7) % keys, round * 100 + key);
        for (int key = 0; key < keys; key += 3) take(key);
        take(keys);
        for (int key = 0; key < keys; key += 2) add(key, -key);
        for (int key = keys + 1; key-- > 0;) take(key);
        for (int key = 0; key < keys; ++key) EXPECT_FALSE(small.take(key)) << keys << " " << key;
    }
}

TEST(SmallMap, HoldsWhatAnOrderedMapWouldOnEitherSideOfItsRoom) {
    holds_what_an_ordered_map_would<small_map<int, std::vector<int>, 16>>();
    holds_what_an_ordered_map_would<
        small_map<int, std::vector<int>, 16, std::unordered_map<int, std::vector<int>>>>();
}

} // namespace
} // namespace rkn::test
