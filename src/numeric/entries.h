// The constraints and members of a sub-problem, as the numeric code looks at them.
#pragma once

#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/node_predicates.h"
#include "numeric/subproblem.h"

#include <algorithm>
#include <array>
#include <functional>

namespace rkn {

// The entries that are constraints between two nodes, in order.
std::vector<d_node*> constraints_of(const subproblem& sub);

// Whether a constraint or radius of the sub-problem ends at the set or at a member of it.
bool an_entry_reaches(const subproblem& sub, const g_node& set);

inline std::array<half_edge*, 2> ends_of(const d_node& constraint) {
    return {&constraint.first_edge(), &constraint.second_edge()};
}

// Whether the constraint has its place in the sub-problem that is being assembled or solved.
inline bool has_entry(d_node_base& constraint) { return constraint.solver_record() != nullptr; }

inline constraint_equation* equation_of(d_node_base& constraint) {
    return has_entry(constraint) ? constraint.solver_record()->equation : nullptr;
}

inline bool is_moving_member(const g_node& node) { return node.member && node.member->is_moving(); }

inline bool is_member_or_fixed(const subproblem& sub, const g_node& node) {
    return subproblem_has_member(sub, node) || subproblem_has_fixed_member(sub, node);
}

// The node whose record has the unknowns of `node`.
inline g_node& subproblem_standin_node(g_node& node) {
    const member_record* record = member_record_of(node);
    return record ? *record->node : node;
}

inline bool carried_by_set(g_node& node) { return subproblem_standin_node(node).is_set(); }
inline bool carried_by_scalable_set(g_node& node) {
    return subproblem_standin_node(node).is(geometry_kind::scalable_set);
}

// The node itself when it has a record, else a member or fixed member that is identical to it.
g_node* member_node_for_identity(const subproblem& sub, g_node& node);

// For a member, the first member that is identical to it; any other node answers itself.
g_node& subproblem_identity_representative(const subproblem& sub, g_node& node);

// The members of one identity cluster, and the fixed and then the other members at one location, in order.
std::span<g_node* const> members_of_cluster(const subproblem& sub, const g_node& node);
std::span<g_node* const> members_at_location(const subproblem& sub, const g_node& node);
// The members that stand for the same original node.
std::span<g_node* const> members_of_original(const subproblem& sub, const g_node& node);
// A list of nodes worked out once for all the members at a node's location, by `fill`, and kept until the
// sub-problem forgets its lookup, as each assembly does: the tables above may outlast that, but what `fill`
// reads may not. Where many twins share a location, asking again for each would take the square.
using location_fill = void (*)(const subproblem& sub, std::span<g_node* const> at_location,
                               std::vector<g_node*>& list);
std::span<g_node* const> remembered_for_location(const subproblem& sub, const g_node& node,
                                                 location_fill fill);

bool is_inequality_entry(const constraint_entry& entry);
bool is_interpolation_driven(const g_node& node);
// A spline that its conditions define passes through their points, so the coincidences with them need no
// rows.
bool coincides_by_construction(const d_node& constraint);

template <class Range, class Test>
bool any_of(const Range& range, Test test) {
    return std::any_of(range.begin(), range.end(), test);
}

template <class Range, class Test>
bool all_of(const Range& range, Test test) {
    return std::all_of(range.begin(), range.end(), test);
}

} // namespace rkn
