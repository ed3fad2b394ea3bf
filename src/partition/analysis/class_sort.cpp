#include "partition/analysis/class_sort.h"

#include "foundation/prefetch.h"
#include "foundation/small_vector.h"
#include "graph/g_node.h"
#include "graph/node_fetch.h"

#include <cstddef>
#include <span>
#include <vector>

namespace rkn {
namespace {

// How many nodes ahead the passes over every node ask for it from memory: each step is a few instructions,
// and one trip to memory lasts some tens of them.
constexpr int sort_fetch_distance = 16;

// Room in place for the lists of most partitions, so that sorting them allocates nothing.
constexpr int room = 32;

} // namespace

class_buckets sort_into_classes(node_list& nodes, int classes, bool keep_buckets) {
    const int count = 2 * classes + 1;
    // The members in ring order: a short list's walked in place, a longer one's from its kind index while
    // that stands, without a read of each member's link.
    small_vector<g_node*, room> walked;
    std::vector<g_node*> indexed;
    if (nodes.size() < room) {
        for (g_node& node : nodes) walked.push_back(&node);
    } else {
        indexed = nodes.members_of_kinds(~kind_mask{0});
    }
    const std::span<g_node* const> members =
        indexed.empty() ? std::span<g_node* const>(walked.data(), static_cast<std::size_t>(walked.size()))
                        : std::span<g_node* const>(indexed);
    const int total = static_cast<int>(members.size());
    small_vector<int, room> bucket_of;
    bucket_of.reserve(total);
    small_vector<int, room> first(count + 1, 0);
    for (int i = 0; i < total; ++i) {
        if (i + sort_fetch_distance < total) node_fetch::node_itself(members[i + sort_fetch_distance]);
        const g_node* node = members[i];
        const int id = (node->direction_id() != 0 ? node->direction_id() : node->location_id()) % count;
        bucket_of.push_back(id < 0 ? id + count : id);
        ++first[bucket_of[i] + 1];
    }
    for (int b = 1; b <= count; ++b) first[b] += first[b - 1];
    small_vector<int, room> next(first);
    small_vector<g_node*, room> sorted(total, nullptr);
    for (int i = total; i-- > 0;) sorted[next[bucket_of[i]]++] = members[i];
    // Moving a node to the end writes it and the nodes on either side of it, which it names.
    const auto moved_after = [&](int moves) { return sorted[total - 1 - moves]; };
    for (int moves = 0; moves < total; ++moves) {
        if (moves + 2 * sort_fetch_distance < total)
            fetch_lines(moved_after(moves + 2 * sort_fetch_distance));
        if (moves + sort_fetch_distance < total) {
            const g_node* soon = moved_after(moves + sort_fetch_distance);
            fetch_lines(soon->previous_member());
            fetch_lines(soon->next_member());
        }
        nodes.push_back(*moved_after(moves));
    }
    if (!keep_buckets) return {};
    class_buckets buckets{.nodes = std::vector<g_node*>(sorted.data(), sorted.data() + total), .first = {}};
    buckets.first.assign(first.data(), first.data() + count + 1);
    return buckets;
}

} // namespace rkn
