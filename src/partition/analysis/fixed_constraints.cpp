#include "partition/analysis/fixed_constraints.h"

#include "geometry/relations/identity_tests.h"
#include "graph/constraints/d_predicates.h"
#include "graph/implied_constraints.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/r_node.h"
#include "resolution/internal/structure_node.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>

namespace rkn {
namespace {

void take_out(d_node& constraint, node_status status) {
    if (constraint.is(d_type::equal_radius) && is_internal_constraint(constraint)) return;
    constraint.set_status_and_detach(node_status::pruned);
    const structure_node* structure = constraint.structure();
    (structure && structure->is_symmetry() ? structure->decomposed_constraint() : constraint)
        .set_status(status);
}

void classify_between_frozen(d_node& constraint, constraint_ring* implied) {
    g_node &a = constraint.first(), &b = constraint.second();
    if (implied && a.is_line() && b.is_line() && directions_parallel(a.geometry(), b.geometry()))
        make_internal_d_node(a, b, d_type::parallel, *implied);
    if (!is_relation_d_type(constraint.type()) || !constraint.check_satisfied())
        return take_out(constraint, node_status::between_fixed);
    constraint.retired = true;
    constraint.set_status(node_status::between_fixed);
}

const g_node* rigid_set_around(const d_node& constraint) {
    const g_node* set = rigid_parent_set(constraint.first());
    return set == constraint.second().parent_set() ? set : nullptr;
}

void retire_repeats(const constraint_stack& equal) {
    d_node* kept = equal.oldest_first().back();
    for (d_node* constraint : equal)
        if (!constraint->is(d_type::concentric)) kept = constraint;
    if (const std::optional<double> value = kept->measured_value({.use_hint = true})) {
        for (d_node* constraint : equal)
            if (std::abs(constraint->measured_value({.use_hint = true}).value_or(*value) - *value) >
                res_linear())
                return;
    }
    for (d_node* constraint : equal)
        if (constraint != kept) constraint->set_status_and_detach(node_status::between_set_members);
}

// Whether the first end is free geometry outside any set, which leaves the constraint free whatever else it
// joins. Most constraints are such, and the test spares them a read of the far end and of their value. An
// equality of parameters is fixed by its two parameter nodes wherever its curves are, and a constraint of a
// decomposed structure by the geometry that the structure joins, not by its own ends.
bool starts_at_free_geometry(const d_node& constraint) {
    if (constraint.is(d_type::equal_parameter) || constraint.structure()) return false;
    const g_node& end = constraint.first();
    return !end.parent_set() && end.fixity == fixed_state::free;
}

// What the first test of a constraint reads: the constraint, and then its first end.
void fetch_ahead(const std::vector<d_node*>& members, std::size_t step) {
    const std::size_t count = members.size();
    if (step + 2 * walk_fetch::stage_distance < count)
        fetch_lines(members[step + 2 * walk_fetch::stage_distance], sizeof(d_node));
    if (step + walk_fetch::stage_distance < count) {
        const d_node& constraint = *members[step + walk_fetch::stage_distance];
        if (constraint.has_ends()) fetch_lines(&constraint.first(), 2 * cache_line);
    }
}

} // namespace

void classify_fixed_constraints(constraint_ring& constraints, constraint_ring* implied,
                                const constraint_walk_record::list_record* record) {
    const std::vector<d_node*> members =
        record && record_is_current(constraints, *record) ? record->members : constraints.snapshot();
    const bool fetches = members.size() >= fetch_ahead_from;
    for (std::size_t step = 0; step < members.size(); ++step) {
        if (fetches) fetch_ahead(members, step);
        d_node* constraint = members[step];
        if (!constraint->is_attached() || constraint->is(d_type::curve_parameter) ||
            starts_at_free_geometry(*constraint))
            continue;
        switch (constraint->ends_fixed_relation()) {
        case fixity::one_set: take_out(*constraint, node_status::between_set_members); break;
        case fixity::fixed: take_out(*constraint, node_status::between_fixed); break;
        case fixity::frozen: classify_between_frozen(*constraint, implied); break;
        case fixity::free: break;
        }
    }
}

void classify_fixed_radii(radius_ring& radii) {
    for (r_node* radius : radii.snapshot()) {
        if (radius->first_half_edge->is_detached() || radius->variable_link) continue;
        const bool in_set = in_plain_set(radius->node());
        if (!in_set && radius->node().fixed_level() == fixed_state::free) continue;
        radius->set_status_and_detach(node_status::pruned);
        radius->set_status(in_set ? node_status::between_set_members : node_status::between_fixed);
    }
}

void retire_set_member_constraints(node_list& nodes) {
    // Only constraints between members of a rigid set repeat each other here, and none does while no rigid
    // set lives in any model, as the count of live nodes of each kind tells at all times.
    if (live_nodes_of_kind(geometry_kind::set) == 0) return;
    for (g_node* node : nodes.snapshot()) {
        const auto* unknown = node_cast<internal_unknown>(node);
        if (!unknown) continue;
        std::vector<std::pair<const g_node*, constraint_stack>> by_set;
        for (const half_edge& owner : unknown->owners.attached()) {
            const g_node* set = rigid_set_around(owner.constraint());
            if (!set) continue;
            auto group = std::find_if(by_set.begin(), by_set.end(),
                                      [&](const auto& entry) { return entry.first == set; });
            if (group == by_set.end()) group = by_set.insert(group, {set, {}});
            group->second.push(&owner.constraint());
        }
        for (const auto& group : by_set) retire_repeats(group.second);
    }
}

} // namespace rkn
