#include "foundation/small_map.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace rkn::test {
namespace {

// Filled, taken from and filled again on either side of the room it searches in place, the map holds what an
// ordered map would, key by key.
TEST(SmallMap, HoldsWhatAnOrderedMapWouldOnEitherSideOfItsRoom) {
    for (const int keys : {5, 16, 17, 40}) {
        small_map<int, std::vector<int>, 16> small;
        std::map<int, std::vector<int>> ordered;
        const auto add = [&](int key, int value) {
            small[key].push_back(value);
            ordered[key].push_back(value);
        };
        const auto take = [&](int key) {
            std::optional<std::vector<int>> expected;
            if (const auto found = ordered.find(key); found != ordered.end())
                expected = found->second, ordered.erase(found);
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

} // namespace
} // namespace rkn::test
