// A cycle of images under a circular pattern says that so many steps make a whole number of turns. When that
// disagrees with what parallel lines say, the true number of instances divides both, and members coincide.
#include "cascade/pattern/pattern_steps.h"
#include "foundation/heap_sort.h"
#include "graph/class_ids.h"
#include "graph/implied_constraints.h"
#include "graph/incident_queries.h"
#include "kinds/patterns/member_edges.h"
#include "partition/counts.h"
#include "partition/partition.h"

#include <algorithm>
#include <numeric>

namespace rkn {
namespace {

// Entry i stands i steps from the start, with the edge that leads on from it; both are null where no member
// does.
struct group_entry {
    g_node* member = nullptr;
    d_node* edge = nullptr;
};

using member_group = std::vector<group_entry>;

// Empty when no walk forwards from `start` comes back to it.
member_group find_cycle(g_node& start, const pattern_node& pattern, node_set& visited) {
    struct level {
        g_node* member;
        small_vector<pattern_step, 4> ways;
        int taken = -1;
    };
    std::vector<level> path{{&start, steps_from(start, pattern)}};
    while (!path.empty()) {
        level& here = path.back();
        if (++here.taken == here.ways.size()) {
            path.pop_back();
            continue;
        }
        const pattern_step step = here.ways[here.taken];
        const level* before = path.size() > 1 ? &path[path.size() - 2] : nullptr;
        const bool way_back =
            before && before->ways[before->taken].edge->structure() == step.edge->structure();
        if (step.steps < 0 || way_back || !visited.set(*step.image)) continue;
        if (step.image == &start || same_cluster(*step.image, start)) break;
        path.push_back({step.image, steps_from(*step.image, pattern)});
    }

    member_group group;
    for (const level& on_cycle : path) {
        const pattern_step& step = on_cycle.ways[on_cycle.taken];
        if (step.steps == 0) continue;
        group.push_back({on_cycle.member, step.edge});
        group.resize(group.size() + static_cast<std::size_t>(step.steps) - 1);
    }
    return group;
}

void mark_coincident(g_node& start, node_set& mark) {
    node_stack pending;
    pending.push(&start);
    while (!pending.empty())
        for (g_node* neighbour : neighbours(*pending.pop(), d_type::coincident))
            if (mark.set(*neighbour)) pending.push(neighbour);
}

std::vector<member_group> collect_groups(const pattern_node& pattern) {
    std::vector<g_node*> starts;
    for (const d_node* pair : member_pairs(pattern)) starts.push_back(pair->structure_member_1());
    heap_sort(starts, [](const g_node* a, const g_node* b) {
        const int order = a->order_against(*b);
        return order != 0 ? order < 0 : a->get_number() < b->get_number();
    });

    std::vector<member_group> groups;
    node_set visited, joined;
    for (g_node* start : starts) {
        if (visited.is_set(*start)) continue;
        member_group group = find_cycle(*start, pattern, visited);
        if (group.empty()) continue;

        // Groups that touch each other start at the same instance, and so are opened at the same place.
        if (start->is_point() || start->is_line()) mark_coincident(*start, joined);
        const auto last_joined = std::find_if(group.rbegin(), group.rend(), [&](const group_entry& entry) {
            return entry.member && joined.is_set(*entry.member);
        });
        if (last_joined != group.rend()) std::rotate(group.begin(), last_joined.base() - 1, group.end());
        groups.push_back(std::move(group));
    }
    return groups;
}

// Replaces the cycle by an open run of `divisor` members, to which all the others are identical.
void fold_group(const member_group& group, std::size_t divisor, pattern_node& pattern,
                constraint_ring& internal) {
    if (group.size() <= divisor) {
        group.front().edge->set_status_and_detach(node_status::pruned);
        return;
    }
    std::vector<g_node*> kept(divisor);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (!kept[i % divisor]) kept[i % divisor] = group[i].member;
    if (std::find(kept.begin(), kept.end(), nullptr) != kept.end()) return;

    for (const group_entry& entry : group)
        if (entry.edge) entry.edge->set_status_and_detach(node_status::pruned);
    for (std::size_t i = 1; i < divisor; ++i)
        add_internal_d_with_value(*kept[i - 1], *kept[i], pattern, 1, internal);
    for (std::size_t i = 0; i < group.size(); ++i) {
        g_node *member = group[i].member, &twin = *kept[i % divisor];
        if (member && member != &twin && !same_cluster(*member, twin))
            add_internal_d_node(twin, d_type::identical, *member, internal);
    }
    ++current_counts().pattern_members;
}

} // namespace

bool settle_pattern_groups(circular_pattern_node& pattern) {
    const std::vector<member_group> groups = collect_groups(pattern);
    if (groups.empty()) return false;
    const int closing = smallest_closing_step(pattern);
    int divisor = closing, longest = 0;
    for (const member_group& group : groups) {
        divisor = std::gcd(divisor, static_cast<int>(group.size()));
        longest = std::max(longest, static_cast<int>(group.size()));
    }
    // The number of instances in a turn divides the closing step and every cycle. Where their greatest
    // common divisor is smaller than the longest cycle, the cycles longer than it fold, whether the closing
    // step is shorter or longer than they are.
    if (closing == 0 || divisor == longest) return false;

    constraint_ring& internal = pattern.owner_partition()->internal_constraint_list;
    if (divisor == 1)
        prune_pattern_member_edges(pattern, internal);
    else
        for (const member_group& group : groups)
            fold_group(group, static_cast<std::size_t>(divisor), pattern, internal);
    pattern.set_step_divisor(divisor);
    return true;
}

} // namespace rkn
