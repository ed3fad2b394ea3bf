#include "foundation/heap_sort.h"
#include "foundation/ring_sort.h"
#include "foundation/traversal_mark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rkn {
namespace {

struct letter : ring_member {
    letter(char name, ring_owner& owner) : ring_member(&owner), name(name) {}
    int compare(const letter&) const { return 0; }
    int get_number() const { return name; }
    void sort_rings() {}
    char name;
};

std::string spelled(const ring<letter>& letters) {
    std::string text;
    for (const letter& l : letters) text += l.name;
    return text;
}

TEST(Ring, KeepsItsStatedOrderThroughMoves) {
    ring<letter> source, target;
    letter a('a', source), b('b', source), c('c', source), x('x', target);
    EXPECT_EQ(spelled(source), "cba");
    source.move_all(&target);
    EXPECT_EQ(spelled(target), "abcx");
    x.set_owner(&source);
    target.move_members_to(&source);
    EXPECT_EQ(spelled(source), "xabc");
    a.set_owner(nullptr);
    a.set_owner(&source);
    EXPECT_EQ(spelled(source), "axbc");
    ring_sort(source);
    EXPECT_EQ(spelled(source), "xcba");
}

TEST(Stack, WalksNewestFirstEvenWhileItGrows) {
    stack<int, 2> numbers;
    for (int i : {1, 2, 3}) numbers.push(i);
    std::vector<int> seen;
    for (int i : numbers) {
        seen.push_back(i);
        for (int k = 0; k < 20; ++k) numbers.push(0);
    }
    EXPECT_EQ(seen, (std::vector{3, 2, 1}));
    const stack<int, 2> moved = std::move(numbers);
    EXPECT_EQ(moved[62], 1);
}

TEST(TraversalMark, NestedWalksLeaveNoTrace) {
    ring<letter> letters;
    letter a('a', letters);
    {
        node_set outer, inner;
        EXPECT_TRUE(outer.set(a));
        EXPECT_FALSE(outer.set(a));
        EXPECT_TRUE(inner.set(a));
    }
    EXPECT_EQ(a.marks, 0u);
}

TEST(HeapSort, Sorts) {
    std::vector numbers{5, 3, 8, 1, 9, 2, 3};
    heap_sort(numbers);
    EXPECT_EQ(numbers, (std::vector{1, 2, 3, 3, 5, 8, 9}));
}

} // namespace
} // namespace rkn
