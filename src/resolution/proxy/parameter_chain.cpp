// The unknown that equal curve parameters share.
#include "curves/measure/curve_parameters.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "numeric/member_record.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>

namespace rkn {
namespace {

// Ties curve parameters that must be equal to a single unknown, whose owners are the constraints
// carrying those parameters. A value is taken from one owner by initial_value, moved by add_step
// while a solver iterates, and copied back to the owners that are not fixed. Outside a subproblem,
// apply_solution can instead measure the value from a lone owner. Where the owners' far ends all
// coincide on one curve, resolve_chain replaces the owners by coincidences, and unresolve_chain
// undoes this after a trial.
p_node& parameter_of(const half_edge& entry) { return *entry.constraint().valued_p_node(); }

template <class Test>
half_edge* first_entry(edge_range entries, Test test) {
    const auto found = std::find_if(entries.begin(), entries.end(), test);
    return found == entries.end() ? nullptr : &*found;
}

bool has_fixed_parameter(const half_edge& entry) { return parameter_of(entry).is_fixed(); }

// Says whether any was free to take it.
bool write_parameters(internal_unknown& chain, bool only_bound) {
    bool written = false;
    for (half_edge& entry : chain.owners.all()) {
        p_node& parameter = parameter_of(entry);
        if (parameter.is_fixed() || (only_bound && !entry.holder().solver_record())) continue;
        // The call receives the chain's whole value, not a difference from the parameter's present
        // one.
        parameter.set_parameter_increment(chain.value);
        if (help_position* help = parameter.help()) help->changed = true;
        written = true;
    }
    return written;
}

} // namespace

internal_unknown_chain::internal_unknown_chain(node_list& list, int number_in_decomposition)
    : internal_unknown(list, geometry_kind::scalar_unknown, class_tag, number_in_decomposition) {}

bool internal_unknown_chain::has_fixed_owner() const {
    return first_entry(owners.all(), [](const half_edge& entry) {
        return entry.constraint().first().is_fixed_geometry() &&
               entry.constraint().second().is_fixed_geometry();
    });
}

resolution_level internal_unknown_chain::update_solvability(g_node** representative, bool grade,
                                                            bool may_relax) {
    const resolution_level base = internal_unknown::update_solvability(representative, grade, may_relax);
    // The base result survives only when it is unresolvable; every other level becomes immediate.
    return base == resolution_level::unresolvable ? base : resolution_level::immediate;
}

// A chain whose owners are all entries is solved with every parameter that it ties, on however many members
// they lie. Otherwise it may reach into one member only.
bool internal_unknown_chain::fits_subproblem(subproblem& solver) {
    if (all_members_in_subproblem(*this, solver)) return true;
    const g_node* inside = nullptr;
    for (half_edge& entry : owners.attached()) {
        const g_node& touched = entry.constraint().second();
        // Several entries touching the same member count once: with A, A and B touched and both in
        // the subproblem the answer is false, but with B outside it, true.
        if (&touched == inside || !subproblem_has_member(solver, touched)) continue;
        if (inside) return false;
        inside = &touched;
    }
    return true;
}

void internal_unknown_chain::add_step(std::span<const double> increments) {
    // The solver's step is in scaled units: an increment of 6 with a parameter scale of 2 moves
    // the value by 3. A fixed parameter ignores the step.
    if (!fixed_parameter) value += increments[0] / member->derivatives.parameter_scale;
}

void internal_unknown_chain::initial_value() {
    const half_edge* giver = owners.last();
    // While the chain is unsolved or over-defined, a fixed parameter must win, since the others
    // have to take its value. Next comes an attached owner known to the solver, then simply the
    // first.
    if (is(node_status::unresolved) || is(node_status::over_defined)) {
        giver = first_entry(owners.all(), has_fixed_parameter);
        if (!giver)
            giver = first_entry(owners.attached(),
                                [](half_edge& entry) { return entry.holder().solver_record(); });
        if (!giver) giver = owners.first();
    }
    fixed_parameter = giver && has_fixed_parameter(*giver);
    // Without any owner the old value stays, and fixed_parameter has become false.
    if (giver) value = parameter_of(*giver).parameter();
}

std::optional<double> internal_unknown_chain::parameter_of_giver(p_node& parameter) {
    d_node& touching = parameter.constraint();
    const bool stays = touching.ends_fixed_relation() != fixity::free && touching.is_fully_detached();
    if (parameter.is_fixed() || (stays && touching.is(d_type::curve_length))) return parameter.parameter();
    const d_node* own = parameter.own_constraint();
    // With no constraint of its own still attached, the parameter evaluates itself; otherwise it
    // is measured between the geometries, which can fail and give nullopt.
    if (!own || own->is_fully_detached()) return parameter.evaluate();
    const found_parameter found =
        measure_fallback(own->first().geometry(), touching.data(), own->second().geometry());
    return found.found ? std::optional(found.t) : std::nullopt;
}

bool internal_unknown_chain::apply_solution(const solve_request& request) {
    bool measured = true;
    const half_edge* giver = single_owner();
    if (giver && !resolved_as_chain && resolving_kind() != internal_node_kind::subproblem) {
        const std::optional<double> parameter = parameter_of_giver(parameter_of(*giver));
        measured = parameter.has_value();
        // A failed measurement keeps the previous value and writes nothing to the owners, yet the
        // chain is still demoted below and false is returned.
        value = parameter.value_or(value);
        if (measured && write_parameters(*this, false) && request.mark_changed) mark_changed();
    }
    demote_resolved();
    return measured;
}

bool internal_unknown_chain::resolve_chain(g_node& curve, bool trial) {
    // Each refusal comes before the first change to the graph, so a false result leaves the
    // constraints as they were.
    if (resolved_as_chain || owners.attached_count() != owners.total_count()) return false;
    node_set touched;
    g_node* point = nullptr;
    for (half_edge& entry : owners.all()) {
        const d_node& owner = entry.constraint();
        if (&owner.first() != &curve || (trial && &owner.second() == &curve)) return false;
        touched.set(owner.second());
        if (!point && owner.second().is_point()) point = &owner.second();
    }
    // This also turns away a chain without owners.
    if (!point) return false;

    node_set reached;
    constraint_stack coincidences;
    reached.set(*point);
    for (edge_walk walk(point->all_edges()); half_edge* edge = walk.next();) {
        d_node& c = edge->constraint();
        g_node& other = edge->far_node();
        if (!c.is(d_type::coincident) || c.retired || c.ends_in_same_set()) continue;
        // An attached bundle edge may lead through nodes that no owner touches, and needs no
        // reattaching. Other coincidences count only between touched nodes, even when detached at
        // present.
        const bool same_geometry = c.bundle && edge->is_attached();
        if (!(same_geometry || touched.is_set(other)) || !reached.set(other)) continue;
        // Only an edge reaching a new node is kept, so the coincidences form no loop: for three
        // mutually coincident points, two are kept and the third is skipped.
        if (!same_geometry) coincidences.push(&c);
        walk.descend(other.all_edges());
    }
    if (first_entry(owners.all(),
                    [&](half_edge& entry) { return !reached.is_set(entry.constraint().second()); }))
        return false;

    // The owners are gathered first because the next loop detaches them.
    constraint_stack pruned;
    for (half_edge& entry : owners.all()) pruned.push(&entry.constraint());
    for (d_node* owner : pruned) {
        owner->set_status_and_detach(node_status::pruned);
        owner->valued_p_node()->constraint().p_node_edge_at_end = false;
    }
    for (d_node* coincidence : coincidences) coincidence->reattach();
    // Only a trial records what it changed, as unresolve_chain needs both stacks to go back.
    if (trial) pruned_owners_ = pruned, restored_coincidences_ = coincidences;
    enter_plan(owner_partition()->resolved_list);
    return resolved_as_chain = true;
}

void internal_unknown_chain::unresolve_chain() {
    // Empty stacks mean that no trial is pending, so a second call does nothing.
    if (pruned_owners_.empty()) return;
    while (!pruned_owners_.empty()) {
        d_node& owner = *pruned_owners_.pop();
        owner.reattach();
        owner.valued_p_node()->constraint().p_node_edge_at_end = true;
    }
    while (!restored_coincidences_.empty())
        restored_coincidences_.pop()->set_status_and_detach(node_status::pruned);
    set_status(node_status::unresolved);
    move_to(owner_partition()->unknown_list);
    resolved_as_chain = false;
}

int count_fixed_parameters(const internal_unknown& unknown) {
    const edge_range entries = unknown.owners.all();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), has_fixed_parameter));
}

g_node* first_owner_other_end(const internal_unknown& unknown) {
    for (half_edge& entry : unknown.owners.all()) {
        const d_node& owner = entry.constraint();
        // Original nodes are compared because either side may be a copy of the curve. An owner
        // whose other end has no member is skipped in favour of the next.
        const bool curve_is_first =
            &owner.first().original_node() == &parameter_of(entry).curve().original_node();
        if (g_node& other = curve_is_first ? owner.second() : owner.first(); other.member) return &other;
    }
    return nullptr;
}

void write_chain_parameter(internal_unknown_chain& chain, bool only_bound) {
    write_parameters(chain, only_bound);
}

} // namespace rkn
