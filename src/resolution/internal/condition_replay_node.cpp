/*
 * Resolves a spline by replaying its constraints onto its conditions, with no equations to solve.
 * The candidate test binds the attached constraints on trial and hands back their half-edges; the
 * constructor binds the same half-edges again and keeps the results. install() then takes the
 * bound nodes and the spline into the plan and lets go of the unresolved neighbours. When the
 * solution is applied, the lines and variables are written first and the curve is re-evaluated
 * after them, since the fit has to see the new values.
 */
#include "resolution/internal/condition_replay_node.h"

#include "curves/measure/dependence.h"
#include "kinds/offsets/offset_tree.h"
#include "kinds/splines/spline_node.h"
#include "partition/partition.h"
#include "resolution/apply_solution.h"
#include "resolution/edge_tests.h"
#include "resolution/internal/condition_replay.h"

#include <algorithm>

namespace rkn {
namespace {

// The node itself, or the spline that alone depends on it.
spline_g_node* spline_of(g_node& node) {
    if (!node.is_line() && !node.is(geometry_kind::scalar_unknown)) return node_cast<spline_g_node>(node);
    // With a second attachment or a term, something besides the spline would also have a say in
    // the node. The count is tested before first() is called, so the list is known to hold an
    // entry.
    if (node.incident.attached_count() != 1 || node.terms.attached_count() != 0) return nullptr;
    const d_node& constraint = node.incident.first()->constraint();
    return constraint.is_dependence() ? node_cast<spline_g_node>(dependence_first_end(constraint)) : nullptr;
}

bool can_replay(spline_g_node& spline) {
    if (!spline.is_interp_dependent() || !spline.is_local_solving() || spline.stands_in() ||
        spline.parent_set() || spline.is_resolved() || !is_dependence_first_end(spline))
        return false;
    // A spline without sub-nodes passes this test, as all_of() is true for an empty range.
    return std::all_of(spline.sub_nodes().begin(), spline.sub_nodes().end(),
                       [](g_node* proxy) { return proxy->is_resolved(); }) &&
           !any_offset_unresolved(spline) && !depends_on_fixed_node(spline);
}

// Of the two links of an equal derivative, the one that measures the other curve.
bool is_link_of_other_curve(const half_edge& edge) {
    return edge.constraint().derivative_link() && !is_first_end(edge);
}

// Whether the spline's conditions can all be replayed, and the node is one of what they take. Kept apart,
// so that the question about a node that belongs to no spline, which is asked of nearly every node, sets up
// nothing of the walk.
[[gnu::noinline]] bool conditions_replay(spline_g_node& spline, g_node& node, g_node** representative,
                                         edge_stack& edges) {
    // One mark serves two ends: it passes over an edge whose holder has been seen, and it collects
    // the nodes that the bindings claim, which the test after the loop looks up.
    node_set taken;
    edge_stack replayed;
    for (half_edge& edge : spline.attached_edges()) {
        const d_node& constraint = edge.constraint();
        if (constraint.is(d_type::curve_parameter) || is_link_of_other_curve(edge) ||
            !taken.set(edge.holder()))
            continue;
        if (constraint.is_dependence()) {
            // A dependence with the spline at its first end is the spline's own reliance on
            // another node and needs no replay. The other way round, something else relies on the
            // spline, and the candidate is refused.
            if (dependence_first_end(constraint) != &spline) return false;
        } else if (condition_replay::bind(spline, edge, taken)) {
            replayed.push(&edge);
        } else {
            return false;
        }
    }
    if (replayed.empty() || (&node != &spline && !taken.is_set(node))) return false;
    // The outputs are written only on success, so a refusal leaves the caller's values as they
    // were.
    if (representative) *representative = &spline;
    edges = replayed;
    return true;
}

} // namespace

bool condition_replay_candidate(g_node& node, g_node** representative, edge_stack& edges) {
    spline_g_node* spline = spline_of(node);
    return spline && can_replay(*spline) && conditions_replay(*spline, node, representative, edges);
}

// The node must be one that condition_replay_candidate() has accepted, because the result of
// spline_of() is used without a test for null. The bindings are made with a fresh mark.
condition_replay_node::condition_replay_node(g_node& node, const edge_stack& edges, node_list& resolved)
    : internal_node(resolved, class_tag, internal_node_kind::condition_replay), spline_(*spline_of(node)) {
    node_set taken;
    for (half_edge* edge : edges) {
        const std::optional<condition_replay> replay = condition_replay::bind(spline_, *edge, taken);
        if (!replay) {
            // One failure discards the earlier bindings too, and install() takes the empty list as
            // its sign to refuse.
            replays_.clear();
            return;
        }
        replays_.push_back(*replay);
    }
}

// Defined here because the header only declares condition_replay, and destroying the vector needs
// the complete type.
condition_replay_node::~condition_replay_node() = default;

void condition_replay_node::take_over(g_node& node) {
    // A node that is resolved already keeps the node that resolved it and is not entered twice.
    if (node.is_resolved()) return;
    node.set_status(node_status::resolved);
    node.orientation = no_orientation;
    node.resolving_node = this;
    enter_into_plan(node, *list());
    if (in_incremental_mode()) node.refresh_geometry(false, false, true);
}

bool condition_replay_node::install(node_list& revisit) {
    if (replays_.empty()) return false;
    for (const condition_replay& replay : replays_) {
        for (g_node* node : replay.nodes()) take_over(*node);
        replay.add_incidence(owner_partition()->internal_constraint_list);
    }
    take_over(spline_);

    // The edges are gathered before the loops below start to detach and release.
    edge_stack edges;
    for (half_edge& edge : spline_.attached_edges())
        if (!is_link_of_other_curve(edge)) edges.push(&edge);
    for (half_edge* edge : edges) {
        edge->constraint().set_status(node_status::resolved);
        // This also passes over the condition lines and variables, which take_over() has just
        // resolved.
        if (edge->far_node().is_resolved()) continue;
        edge->partner().detach();
        edge->constraint().release_unknown();
        edge->constraint().pass_to_unknown(revisit);
    }
    // A loop of its own, so that no neighbour is queued before all the constraints have been
    // marked and let go.
    for (const half_edge* edge : edges) edge->far_node_or_set().queue_for_resolution(revisit);
    set_status(node_status::resolved);
    return true;
}

bool condition_replay_node::condition_geometry_moved() const {
    return std::any_of(
        spline_.conditions().begin(), spline_.conditions().end(), [](const interpolation_condition* c) {
            return c->geometry() && (c->geometry()->flags.changed || c->geometry()->is_moved());
        });
}

bool condition_replay_node::apply_solution(const solve_request& request) {
    // Read before the demotion, which clears the very status it asks about. A second call
    // therefore finds nothing waiting and returns true without fitting again.
    const bool waiting = is_resolved();
    demote_resolved();
    if (!waiting) return true;

    bool moved = false;
    for (const condition_replay& replay : replays_) {
        moved = replay.reapply() || moved;
        for (g_node* node : replay.nodes()) node->demote_resolved();
    }
    const bool fitted = node_reevaluate(spline_, false);
    if (!fitted && request.report) spline_.mark_not_consistent();
    spline_.demote_resolved();
    // The curve can also change because a condition's geometry was moved by something other than
    // these replays.
    if (request.mark_changed && (moved || condition_geometry_moved())) mark_changed();
    return fitted;
}

} // namespace rkn
