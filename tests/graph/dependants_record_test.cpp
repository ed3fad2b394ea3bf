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

TEST(OrderedSet, KeepsDistinctItemsInTheirOrderThroughItsIndex) {
    std::vector<dependant> pool(100);
    ordered_set<dependant> set;
    std::vector<const dependant*> expected;
    std::mt19937 random(11);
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

} // namespace
} // namespace rkn
