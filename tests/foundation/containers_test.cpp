#include "foundation/heap_sort.h"
#include "foundation/ordered_queue.h"
#include "foundation/pointer_map.h"
#include "foundation/pointer_set.h"
#include "foundation/ring_sort.h"
#include "foundation/short_stable_sort.h"
#include "foundation/small_deque.h"
#include "foundation/traversal_mark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <set>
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

// The members read from the last back to the first, then set in their order: the same as `spelled` when the
// links back agree with the links forward.
std::string backwards(const ring<letter>& letters) {
    std::string text;
    for (const ring_member* m = letters.last(); text.size() < static_cast<std::size_t>(letters.size());
         m = m->previous_member())
        text.insert(text.begin(), static_cast<const letter*>(m)->name);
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

// The ends of a ring are a matter of where it starts: moving its first member last, or its last first, only
// moves the start. The links either way must read the same backwards as forwards.
TEST(Ring, MovesAMemberToEitherEndFromAnyPlace) {
    ring<letter> letters, single;
    letter d('d', letters), c('c', letters), b('b', letters), a('a', letters), z('z', single);
    struct move {
        letter* member;
        bool to_last;
        const char* after;
    };
    for (const move& step :
         {move{&a, true, "bcda"}, move{&a, true, "bcda"}, move{&c, true, "bdac"}, move{&c, false, "cbda"},
          move{&c, false, "cbda"}, move{&d, false, "dcba"}, move{&b, true, "dcab"}}) {
        const std::uint32_t before = letters.revision();
        step.to_last ? step.member->move_last() : step.member->move_first();
        EXPECT_EQ(spelled(letters), step.after);
        EXPECT_EQ(backwards(letters), step.after);
        EXPECT_EQ(letters.revision(), before + 2);
    }
    z.move_last();
    z.move_first();
    EXPECT_EQ(spelled(single), "z");
    EXPECT_EQ(z.next_member(), &z);
    EXPECT_EQ(z.previous_member(), &z);
}

// Taking an order leaves a ring as moving its members to the front, from the last of the order to the first,
// would: the same links both ways and the same revision, also where members already stand in their places.
TEST(Ring, TakesAnOrderAsMovesToTheFrontWould) {
    for (const std::string order : {"a", "abcd", "dcba", "bdac", "cabd"}) {
        ring<letter> moved, taken;
        std::vector<std::unique_ptr<letter>> in_moved, in_taken;
        for (auto name = order.rbegin(); name != order.rend(); ++name) {
            in_moved.push_back(std::make_unique<letter>(*name, moved));
            in_taken.push_back(std::make_unique<letter>(*name, taken));
        }
        std::sort(in_moved.begin(), in_moved.end(), [](auto& a, auto& b) { return a->name < b->name; });
        std::sort(in_taken.begin(), in_taken.end(), [](auto& a, auto& b) { return a->name < b->name; });
        for (auto member = in_moved.rbegin(); member != in_moved.rend(); ++member) (*member)->move_first();
        taken.take_order(in_taken, [](const std::unique_ptr<letter>& l) -> ring_member& { return *l; });
        EXPECT_EQ(spelled(taken), spelled(moved)) << order;
        EXPECT_EQ(backwards(taken), spelled(moved)) << order;
        EXPECT_EQ(taken.revision(), moved.revision()) << order;
    }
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

// The short sort must give the library's stable order, ties in their first order, on both sides of the length
// at which it hands over to the library, and on the empty and one-item ranges.
TEST(ShortStableSort, GivesTheLibrarysStableOrder) {
    std::mt19937 random(7);
    for (const int count : {0, 1, 2, 5, 31, 32, 33, 70}) {
        std::vector<std::pair<int, int>> items; // key, first place
        for (int i = 0; i < count; ++i) items.emplace_back(static_cast<int>(random() % 4), i);
        std::vector<std::pair<int, int>> expected = items;
        const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(expected.begin(), expected.end(), by_key);
        short_stable_sort(items.begin(), items.end(), by_key);
        EXPECT_EQ(items, expected) << count << " items";
    }
}

// So must the short partition, which also asks of each item once and in order, as the library does: the
// rules it serves may remember what they were asked.
TEST(ShortStablePartition, GivesTheLibrarysStableOrderAskingOfEachItemInTurn) {
    std::mt19937 random(11);
    for (const int count : {0, 1, 2, 5, 32, 33, 70}) {
        std::vector<std::pair<int, int>> items; // key, first place
        for (int i = 0; i < count; ++i) items.emplace_back(static_cast<int>(random() % 3), i);
        std::vector<std::pair<int, int>> expected = items;
        std::vector<int> asked, asked_by_library;
        const auto keeps = [](std::vector<int>& record) {
            return [&record](const std::pair<int, int>& item) {
                record.push_back(item.second);
                return item.first == 0;
            };
        };
        const auto split = std::stable_partition(expected.begin(), expected.end(), keeps(asked_by_library));
        const auto short_split = short_stable_partition(items.begin(), items.end(), keeps(asked));
        EXPECT_EQ(items, expected) << count << " items";
        EXPECT_EQ(short_split - items.begin(), split - expected.begin()) << count << " items";
        EXPECT_EQ(asked, asked_by_library) << count << " items";
    }
}

// Items added at both ends and taken from the front come out as from a library deque, also once the ring has
// wrapped round and outgrown its room in place, and grown again.
TEST(SmallDeque, TakesItemsOutAsALibraryDequeWould) {
    std::mt19937 random(5);
    small_deque<int, 4> small;
    std::deque<int> library;
    for (int i = 0; i < 400; ++i) {
        // Growing while the first half runs, shrinking after.
        const unsigned choice = random() % (i < 200 ? 3 : 5);
        if (choice >= 2 && !library.empty()) {
            ASSERT_FALSE(small.empty());
            ASSERT_EQ(small.pop_front(), library.front()) << "step " << i;
            library.pop_front();
        } else if (choice == 1) {
            small.push_front(i), library.push_front(i);
        } else {
            small.push_back(i), library.push_back(i);
        }
        ASSERT_EQ(small.size(), static_cast<int>(library.size()));
    }
    while (!library.empty()) {
        ASSERT_EQ(small.pop_front(), library.front());
        library.pop_front();
    }
    EXPECT_TRUE(small.empty());
}

// Plain entries are kept inside the queue while they are few, others in a vector: both must come out in the
// same order, ties included, also once the plain ones have outgrown their room.
TEST(OrderedQueue, TakesPlainAndOtherEntriesOutInTheSameOrder) {
    struct plain {
        int key, id;
    };
    struct boxed {
        std::string key; // its length is the key
        int id;
    };
    const auto plain_yields = [](const plain& a, const plain& b) { return a.key >= b.key; };
    const auto boxed_yields = [](const boxed& a, const boxed& b) { return a.key.size() >= b.key.size(); };
    ordered_queue<plain, decltype(plain_yields)> plains(plain_yields);
    ordered_queue<boxed, decltype(boxed_yields)> boxes(boxed_yields);
    const std::vector keys{5, 3, 8, 3, 9, 2, 3, 7, 5, 1, 8, 3, 6, 2, 3, 5, 4};
    for (int id = 0; id < static_cast<int>(keys.size()); ++id) {
        const int key = keys[static_cast<std::size_t>(id)];
        plains.push({key, id});
        boxes.push({std::string(static_cast<std::size_t>(key), 'x'), id});
    }
    std::vector<int> plain_ids, boxed_ids, plain_keys;
    while (!plains.empty()) {
        const plain next = plains.pop();
        plain_ids.push_back(next.id);
        plain_keys.push_back(next.key);
    }
    while (!boxes.empty()) boxed_ids.push_back(boxes.pop().id);
    EXPECT_EQ(plain_ids, boxed_ids);
    EXPECT_TRUE(std::is_sorted(plain_keys.begin(), plain_keys.end()));
}

// Erasing moves later items of a run back; a set that grows through many adds and erases in random order must
// still find exactly what it holds.
TEST(PointerSet, HoldsWhatWasAddedAndNotErasedThroughGrowth) {
    struct alignas(64) slot {
        char bytes[64];
    };
    std::vector<slot> slots(600);
    pointer_set<slot> set;
    std::set<const slot*> expected;
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        const slot* item = &slots[random() % slots.size()];
        const bool erasing = random() % 3 == 0;
        const bool changed = erasing ? set.erase(item) : set.insert(item);
        const bool expected_change = erasing ? expected.erase(item) == 1 : expected.insert(item).second;
        EXPECT_EQ(changed, expected_change);
        if (step % 500 != 0) continue;
        for (const slot& each : slots) ASSERT_EQ(set.contains(&each), expected.count(&each) == 1);
    }
    EXPECT_EQ(set.size(), static_cast<int>(expected.size()));
}

// A key added again keeps its first value; a map filled past several growths, cleared and filled again finds
// exactly what it holds.
TEST(PointerMap, FindsTheFirstValueOfEachKeyThroughGrowthAndClearing) {
    std::vector<int> items(300);
    pointer_map<int, int> map;
    for (int round = 0; round < 2; ++round) {
        const int added = round == 0 ? 300 : 100;
        for (int i = 0; i < added; ++i) EXPECT_TRUE(map.insert(&items[i], i + round));
        EXPECT_FALSE(map.insert(&items[0], -1));
        EXPECT_EQ(map.size(), added);
        for (int i = 0; i < 300; ++i) {
            const int* found = map.find(&items[i]);
            if (i >= added) {
                EXPECT_EQ(found, nullptr) << i;
                continue;
            }
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, i + round);
        }
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.find(&items[0]), nullptr);
    }
}

// Assigning keeps one entry for each key, with the value given last, and finds every other key as it was.
TEST(PointerMap, AssignsTheLastValueToAKeyAndLeavesTheOthers) {
    std::vector<int> items(100);
    pointer_map<int, int> map;
    for (int i = 0; i < 100; ++i) map.assign(&items[i], i);
    for (int i = 0; i < 100; i += 3) map.assign(&items[i], -i);
    EXPECT_EQ(map.size(), 100);
    for (int i = 0; i < 100; ++i) {
        const int* found = map.find(&items[i]);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i % 3 == 0 ? -i : i);
    }
}

// A reservation made over entries keeps them, one smaller than the table changes nothing, and keys past it
// still find their values.
TEST(PointerMap, KeepsItsEntriesThroughAReservationAndPastIt) {
    std::vector<int> items(100);
    pointer_map<int, int> map;
    for (int i = 0; i < 10; ++i) map.assign(&items[i], i);
    map.reserve(40);
    map.reserve(5);
    for (int i = 10; i < 100; ++i) map.assign(&items[i], i);
    EXPECT_EQ(map.size(), 100);
    for (int i = 0; i < 100; ++i) {
        const int* found = map.find(&items[i]);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i);
    }
}

// A key met for the first time takes the default value; the value a caller writes through the reference is
// the one found after the table has grown, and a visit meets every entry once with its value.
TEST(PointerMap, ValueOfAddsADefaultAndTheVisitMeetsEveryEntryOnce) {
    std::vector<int> items(100);
    pointer_map<int, int> map;
    for (int i = 0; i < 100; ++i) {
        int& value = map.value_of(&items[i]);
        EXPECT_EQ(value, 0) << i;
        value = i + 1;
    }
    for (int i = 0; i < 100; i += 2) map.value_of(&items[i]) *= -1;
    EXPECT_EQ(map.size(), 100);
    std::vector<int> seen(100, 0);
    map.for_each([&](const int* key, int value) {
        const auto place = static_cast<std::size_t>(key - items.data());
        ++seen[place];
        EXPECT_EQ(value, place % 2 == 0 ? -static_cast<int>(place + 1) : static_cast<int>(place + 1));
    });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 100);
}

} // namespace
} // namespace rkn
