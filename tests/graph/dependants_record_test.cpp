// A record of dependants keeps them distinct and in the order in which they were added, before and after it
// indexes them.
#include "graph/dependants_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace rkn {
namespace {

struct dependant {
    int id = 0;
};

// Adds and removes items at random, from a pool of `kinds`, and checks the set against a plain list.
template <int InlineRoom>
void check_against_a_list(std::size_t kinds, unsigned seed) {
    std::vector<dependant> pool(kinds);
    ordered_set<dependant, InlineRoom> set;
    std::vector<const dependant*> expected;
    std::mt19937 random(seed);
    for (int step = 0; step < 4000; ++step) {
        dependant& chosen = pool[random() % pool.size()];
        const auto found = std::find(expected.begin(), expected.end(), &chosen);
        if (random() % 3 == 0) {
            set.remove(chosen);
            if (found != expected.end()) expected.erase(found);
        } else {
            set.add(chosen);
            if (found == expected.end()) expected.push_back(&chosen);
        }
        ASSERT_EQ(std::vector<const dependant*>(set.begin(), set.end()), expected) << "step " << step;
        const dependant& probe = pool[static_cast<std::size_t>(step) % pool.size()];
        ASSERT_EQ(set.contains(probe), std::count(expected.begin(), expected.end(), &probe) == 1);
    }
}

// A long list, past its index.
TEST(OrderedSet, KeepsDistinctItemsInTheirOrderThroughItsIndex) {
    check_against_a_list<1>(100, 11);
    check_against_a_list<2>(100, 11);
}

// A short list, within the room inside the set and beyond it.
TEST(OrderedSet, KeepsAShortListInOrderAcrossItsInlineRoom) {
    check_against_a_list<1>(4, 5);
    check_against_a_list<2>(4, 5);
}

} // namespace
} // namespace rkn
