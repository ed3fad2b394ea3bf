// Sorting under an order with tolerances, and the proof that a sorted sequence is the only one in order.

#include "foundation/tolerant_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace rkn {
namespace {

// A layout, then two values compared within 0.1, then the number.
struct item {
    static constexpr int order_fields = 3;
    // Only the layout is compared without a tolerance. Larger values come first, as the examples
    // below show: 5, 3, 1 is in order and 1, 3 is not.
    order_field field(int index) const {
        return index == 0 ? order_field{layout, 0, true} : order_field{index == 1 ? x : y, 0.1};
    }
    int number() const { return id; }

    double layout, x, y;
    int id;
};

TEST(MergeSort, KeepsEqualItemsInTheirOrderAndBearsAnyComparison) {
    std::vector<std::pair<int, char>> items{{3, 'a'}, {1, 'b'}, {3, 'c'}, {2, 'd'},
                                            {1, 'e'}, {0, 'f'}, {3, 'g'}};
    merge_sort(items, [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(items, (std::vector<std::pair<int, char>>{
                         {0, 'f'}, {1, 'b'}, {1, 'e'}, {2, 'd'}, {3, 'a'}, {3, 'c'}, {3, 'g'}}));

    // No strict weak order: every item comes before every other. Each still comes out once.
    std::vector<int> numbers{4, 1, 3, 5, 2, 9, 7, 8, 6};
    // The order in which such a comparison leaves the numbers means nothing, so they are sorted
    // again before the check. That leaves one question: whether a number was lost or doubled.
    merge_sort(numbers, [](int, int) { return true; });
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A short sort of plain items merges on the stack and a longer one on the heap; both keep equal items in
// their order, as a stable sort does.
TEST(MergeSort, SortsShortAndLongRunsOfPlainItemsStably) {
    struct tagged {
        int key, tag;
    };
    for (const int count : {2, 17, 33, 34, 65, 200}) {
        std::vector<tagged> items;
        // The keys run 0, 4, 3, 2, 1 and then repeat, so equal keys are spread through the whole
        // sequence. The tag records the original place, which the comparison does not look at.
        for (int i = 0; i < count; ++i) items.push_back({(i * 7919) % 5, i});
        std::vector<tagged> expected = items;
        const auto before = [](const tagged& a, const tagged& b) { return a.key < b.key; };
        std::stable_sort(expected.begin(), expected.end(), before);
        merge_sort(items, before);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(items[i].key, expected[i].key) << count << " items, at " << i;
            EXPECT_EQ(items[i].tag, expected[i].tag) << count << " items, at " << i;
        }
    }
}

TEST(StrictOrder, IsProvedOnlyWhereEveryPairIsDecided) {
    struct example {
        const char* what;
        std::vector<item> sorted;
        bool strict;
    };
    const double nan = std::nan("");
    // The proof must hold for every pair, not just for neighbours. In 1, 0.92, 0.84 each neighbour
    // is within 0.1 of the next, but the ends are 0.16 apart, so being tied does not carry over
    // and nothing is proved. In 5, 4.95, 4.8 the first two tie and go by falling number, while 4.8
    // is 0.15 below the nearer of them, so each pair is decided.
    const std::vector<example> examples{
        {"clusters apart, told apart inside by the next field",
         {{0, 5, 2, 1}, {0, 5.05, 1, 2}, {0, 4.98, 0, 3}, {0, 3, 9, 4}, {0, 1, 0, 5}},
         true},
        {"clusters just more than the tolerance apart",
         {{0, 5, 0, 3}, {0, 4.95, 0, 2}, {0, 4.8, 0, 1}},
         true},
        {"ties on every field go by falling number", {{0, 1, 1, 9}, {0, 1.05, 1, 7}, {0, 1, 1.05, 3}}, true},
        {"neighbours tie but the ends do not", {{0, 1, 0, 1}, {0, 0.92, 0, 2}, {0, 0.84, 0, 3}}, false},
        {"a cluster that reaches into the next", {{0, 5, 0, 1}, {0, 4.91, 0, 2}, {0, 4.85, 0, 3}}, false},
        {"out of order", {{0, 1, 0, 1}, {0, 3, 0, 2}}, false},
        {"a full tie with one number", {{0, 1, 1, 4}, {0, 1, 1, 4}}, false},
        {"a full tie by rising number", {{0, 1, 1, 3}, {0, 1, 1, 4}}, false},
        {"tied items read in different layouts", {{0, 1, 0, 1}, {1, 1, 0, 2}}, false},
        {"a value that is no number", {{0, 2, 0, 1}, {0, nan, 0, 2}}, false},
    };
    for (const example& e : examples) {
        std::vector<const item*> sorted;
        // Pointers into the example's own vector stay valid because that vector is not changed
        // while they are in use.
        for (const item& i : e.sorted) sorted.push_back(&i);
        EXPECT_EQ(is_strictly_ordered(sorted), e.strict) << e.what;
    }
}

// An exact count, then a value compared within 0.1, then the number.
struct counted_item {
    static constexpr int order_fields = 2;
    // The count is given no tolerance, so it parts items at the slightest difference; x ties
    // within 0.1.
    order_field field(int index) const { return index == 0 ? order_field{count} : order_field{x, 0.1}; }
    int number() const { return id; }

    double count, x;
    int id;
};

TEST(StrictOrder, TakesAnExactFieldAsRunsOfOneValue) {
    struct example {
        const char* what;
        std::vector<counted_item> sorted;
        bool strict;
    };
    const double nan = std::nan("");
    // Items with one count form a run, and only inside a run does x matter: x may rise from 0.5 to
    // 4 where the count falls from 3 to 2. For the counts a hair apart, the numbers rise from 1 to
    // 2, which would be wrong for a tie, so the difference of 1e-12 alone must decide. The values
    // 1, 0.92, 0.84 fail within a run just as they do without one.
    const std::vector<example> examples{
        {"falling runs, told apart inside by the next field",
         {{3, 1, 1}, {3, 0.5, 2}, {2, 4, 3}, {1, 0, 4}, {1, -1, 5}},
         true},
        {"counts a hair apart are apart", {{1 + 1e-12, 0, 1}, {1, 0, 2}}, true},
        {"a run that rises within", {{2, 1, 1}, {2, 0, 2}, {3, -1, 3}}, false},
        {"a rise after a fall", {{3, 0, 1}, {1, 0, 2}, {2, 0, 3}}, false},
        {"a run that ties on the next field", {{2, 1, 2}, {2, 1.05, 1}, {1, 0, 3}}, true},
        {"a run whose next field does not part it", {{2, 1, 3}, {2, 0.92, 2}, {2, 0.84, 1}}, false},
        {"a count that is no number", {{2, 0, 1}, {nan, 0, 2}}, false},
        {"a first count that is no number", {{nan, 0, 1}, {1, 0, 2}}, false},
    };
    for (const example& e : examples) {
        std::vector<const counted_item*> sorted;
        for (const counted_item& i : e.sorted) sorted.push_back(&i);
        EXPECT_EQ(is_strictly_ordered(sorted), e.strict) << e.what;
    }
}

} // namespace
} // namespace rkn
