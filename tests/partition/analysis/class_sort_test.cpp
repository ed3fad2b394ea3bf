// Sorting a partition's list by class leaves the list in the same order at the same revision whether or not
// the buckets are kept, and the kept buckets hold each class with its last member first.
#include "graph/g_node.h"
#include "partition/analysis/class_sort.h"
#include "partition/partition.h"
#include "support/figure.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rkn::test {
namespace {

constexpr int classes = 3, buckets_count = 2 * classes + 1;

// The list's order by name, its revision, and the buckets by name.
struct sorted_list {
    std::vector<std::string> order;
    std::uint32_t revision = 0;
    std::vector<std::vector<std::string>> buckets;
    // Expected from the list as it was: the last bucket first, each in the order that the list had; each
    // bucket with its last member first.
    std::vector<std::string> expected_order;
    std::vector<std::vector<std::string>> expected_buckets;
};

// Points whose classes are spread over every bucket, negative ones and nodes of no direction among them.
std::string points(int count) {
    std::string text = "points";
    for (int i = 0; i < count; ++i) text += " p" + std::to_string(i);
    return text;
}

void give_classes(node_list& nodes) {
    int k = 0;
    for (g_node& node : nodes) {
        const int direction = k % 3 == 0 ? 0 : (k * 5) % buckets_count - classes;
        node.set_direction_id(direction);
        node.set_location_id(direction == 0 ? (k * 3) % buckets_count - classes : 0);
        ++k;
    }
}

int bucket_of(const g_node& node) {
    const int id = (node.direction_id() != 0 ? node.direction_id() : node.location_id()) % buckets_count;
    return id < 0 ? id + buckets_count : id;
}

sorted_list sort(int count, bool keep_buckets) {
    figure fig(points(count));
    node_list& nodes = fig.part().unknown_list;
    give_classes(nodes);
    const auto name_of = [&](const g_node* node) {
        for (int i = 0; i < count; ++i)
            if (&fig["p" + std::to_string(i)] == node) return "p" + std::to_string(i);
        return std::string("?");
    };
    std::vector<const g_node*> before;
    for (const g_node& node : nodes) before.push_back(&node);

    sorted_list result;
    result.expected_buckets.resize(buckets_count);
    for (int b = buckets_count; b-- > 0;)
        for (const g_node* node : before)
            if (bucket_of(*node) == b) result.expected_order.push_back(name_of(node));
    for (auto node = before.rbegin(); node != before.rend(); ++node)
        result.expected_buckets[static_cast<std::size_t>(bucket_of(**node))].push_back(name_of(*node));

    const class_buckets buckets = sort_into_classes(nodes, classes, keep_buckets);
    for (const g_node& node : nodes) result.order.push_back(name_of(&node));
    result.revision = nodes.revision();
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        result.buckets.emplace_back();
        for (const g_node* node : buckets[b]) result.buckets.back().push_back(name_of(node));
    }
    return result;
}

TEST(ClassSort, LeavesTheSameListWithOrWithoutItsBucketsAndKeepsEachClassInItsOrder) {
    // Within the room kept in place, beyond it, and where the list keeps an index of its kinds.
    for (const int count : {1, 9, 40, 70}) {
        const sorted_list kept = sort(count, true), bare = sort(count, false);
        EXPECT_EQ(kept.order, bare.order) << count;
        EXPECT_EQ(kept.revision, bare.revision) << count;
        EXPECT_TRUE(bare.buckets.empty()) << count;
        EXPECT_EQ(kept.order, kept.expected_order) << count;
        EXPECT_EQ(kept.buckets, kept.expected_buckets) << count;
    }
}

} // namespace
} // namespace rkn::test
