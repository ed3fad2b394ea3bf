#include "foundation/struck_places.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace rkn {
namespace {

std::size_t first_open_by_scan(const std::vector<bool>& struck, std::size_t place) {
    while (place < struck.size() && struck[place]) ++place;
    return place;
}

TEST(StruckPlaces, FindsWhatAScanOfEachPlaceFinds) {
    std::mt19937 random(11);
    for (const std::size_t size : {0u, 1u, 2u, 7u, 300u}) {
        struck_places places(size);
        std::vector<bool> struck(size, false);
        std::uniform_int_distribution<std::size_t> any_place(0, size);
        for (int round = 0; round < 2000; ++round) {
            const std::size_t from = any_place(random);
            const std::size_t open = places.first_open_from(from);
            ASSERT_EQ(open, first_open_by_scan(struck, from)) << "size " << size << " from " << from;
            // Strike what was found most of the time, and now and then a place struck before, as a search
            // that strikes what it passes over would.
            if (open < size && random() % 4 != 0) {
                places.strike(open);
                struck[open] = true;
            }
            if (size > 0 && random() % 8 == 0) {
                const std::size_t again = any_place(random) % size;
                places.strike(again);
                struck[again] = true;
            }
            for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(places.is_struck(i), struck[i]);
        }
        EXPECT_EQ(places.first_open_from(0), first_open_by_scan(struck, 0));
    }
}

} // namespace
} // namespace rkn
