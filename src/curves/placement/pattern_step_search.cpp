/*
 * Walks the constraint graph depth first from a start node, adding up pattern steps until a node
 * at the wanted count turns up. Edges of a bundle add nothing, member edges of the one pattern add
 * their multiplier, and other edges are not crossed. A separate scope clears the nodes' numbers
 * while a walk that uses them is under way and puts them back when it ends.
 */
#include "curves/placement/pattern_step_search.h"

#include "graph/constraints/d_node.h"
#include "graph/edge_walk.h"
#include "graph/incident_queries.h"
#include "kinds/patterns/pattern_node.h"
#include "partition/partition.h"

#include <optional>
#include <utility>

namespace rkn {
namespace {

struct reached {
    g_node* node;
    int steps;
};

class step_search {
public:
    step_search(const g_node& pattern, int target, const pattern_step_filter& filter)
        : pattern_(pattern), turned_(node_cast<pattern_node>(pattern)), target_(target), filter_(filter) {}

    g_node* run(g_node& start) {
        visited_.set(start);
        if (g_node* found = at_or_beside({&start, 0})) return found;
        std::vector<int> steps_at_depth{0};
        for (edge_walk walk(start.all_edges()); half_edge* edge = walk.next();) {
            // Drops the counts of branches already left, so the last entry belongs to the node
            // whose edge is at hand: back at depth 0, counts of {0, 2, 3} shrink to {0}.
            steps_at_depth.resize(static_cast<std::size_t>(walk.depth()) + 1);
            const std::optional<reached> next = across(*edge, steps_at_depth.back());
            // A node is entered once, with the count of the first path that reaches it.
            if (!next || !visited_.set(*next->node)) continue;
            if (g_node* found = at_or_beside(*next)) return found;
            steps_at_depth.push_back(next->steps);
            walk.descend(next->node->all_edges());
        }
        return nullptr;
    }

private:
    std::optional<reached> across(const half_edge& edge, int steps) const {
        d_node& constraint = edge.constraint();
        if (is_between_fixed_or_redundant(constraint) || &constraint == filter_.excluded ||
            (edge.both_detached() && !filter_.follow_detached))
            return std::nullopt;
        if (constraint.bundle) return reached{&edge.far_node(), steps};
        if (pattern_member_node(edge) != &pattern_ ||
            (filter_.needs_directions && !constraint.relates_directions()) ||
            (filter_.needs_positions && !constraint.relates_positions()))
            return std::nullopt;
        g_node* partner = structure_partner_of_end(edge);
        if (!partner) return std::nullopt;
        return reached{partner, steps + constraint.pattern_multiplier(edge.node(), *partner)};
    }

    // A node that stands in for a pattern, such as its copy in a set, knows no number of steps in a turn:
    // there a step count is only the same as itself.
    bool on_target(int steps) const {
        return turned_ ? turned_->same_step_position(steps, target_) : steps == target_;
    }

    // Looking one edge ahead finds a near target before the walk goes deeper.
    g_node* at_or_beside(reached here) const {
        if (on_target(here.steps)) return here.node;
        for (const half_edge& edge : here.node->all_edges())
            if (const auto next = across(edge, here.steps); next && on_target(next->steps)) return next->node;
        return nullptr;
    }

    const g_node& pattern_;
    const pattern_node* turned_;
    int target_;
    const pattern_step_filter& filter_;
    node_set visited_;
};

} // namespace

g_node* pattern_image_of(g_node& pattern, g_node& start, int steps, const pattern_step_filter& filter) {
    return step_search(pattern, steps, filter).run(start);
}

member_numbers_scope::member_numbers_scope(partition& part) : active_(std::exchange(walk_flag, false)) {
    // A nested scope finds the flag cleared, unless a new walk has set it, and then neither saves
    // nor restores.
    if (!active_) return;
    for (g_node& node : part.unknown_list.deep()) saved_.emplace_back(&node, std::exchange(node.number, 0));
}

member_numbers_scope::~member_numbers_scope() {
    if (!active_) return;
    walk_flag = true;
    // Whatever was written to a saved node's number inside the scope is overwritten. The nodes are
    // held by plain pointer, so they must outlive the scope.
    for (const auto& [node, number] : saved_) node->number = number;
}

} // namespace rkn
