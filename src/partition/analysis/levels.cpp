#include "partition/analysis/levels.h"

#include "foundation/traversal_mark.h"
#include "graph/constraints/d_node.h"
#include "graph/unknowns/r_node.h"
#include "host/context.h"
#include "partition/chirality.h"
#include "partition/partition.h"
#include "partition/partitioned_model.h"

namespace rkn {
namespace {

// The level of what was dragged or has changed: the first, from which the others count.
constexpr int changed_level = 1;

void mark_as_changed(g_node& node) { node.set_drag_level(changed_level, &node); }

// Whether marking the node as changed would do nothing: it has the first level already, and a node's level
// only falls. A set takes its level by a rule of its own, so it never counts as marked.
bool marked_already(const g_node& node) {
    return !node.is_set() && node.level != g_node::no_level && node.level <= changed_level;
}

// Visits what gives way when the constraint does not hold, until `visit` answers false: the end with fewer
// constraints, and with a dimension what else is dimensioned to it. Answers whether it visited everything.
template <class Visit>
bool for_each_giving_way(const d_node& constraint, const constraint_ring& host_constraints, Visit visit) {
    g_node &a = constraint.first(), &b = constraint.second();
    const bool a_moves = !a.is_fixed_geometry(), b_moves = !b.is_fixed_geometry();
    const int surplus = a.incident.attached_count() - b.incident.attached_count();
    if (a_moves && (!b_moves || surplus <= 0) && !visit(a)) return false;
    if (b_moves && (!a_moves || surplus >= 0) && !visit(b)) return false;
    if (!constraint.is_dimension()) return true;

    for (const half_edge& edge : (b_moves ? b : a).attached_edges()) {
        const d_node& other = edge.constraint();
        if (&other != &constraint && other.is_dimension() && host_constraints.holds(other) &&
            !visit(edge.far_node()))
            return false;
    }
    return true;
}

void mark_around(const d_node& constraint, const constraint_ring& host_constraints) {
    for_each_giving_way(constraint, host_constraints, [](g_node& node) {
        mark_as_changed(node);
        return true;
    });
}

// Whether marking around the constraint would change nothing, so that whether it holds need not be read:
// all that would give way has the first level already. Where the host is asked for values it sees every
// reading, so each is read.
bool marks_nothing_new(const d_node& constraint, const constraint_ring& host_constraints) {
    return !current_context->ask_host_values &&
           for_each_giving_way(constraint, host_constraints,
                               [](const g_node& node) { return marked_already(node); });
}

// The same for a radius, whose node alone gives way.
bool marks_nothing_new(const r_node& radius) {
    return !current_context->ask_host_values && marked_already(radius.node());
}

void mark_unsatisfied_levels(partition& p) {
    node_set flipped;
    for (chirality_request& request : p.chirality_requests) flipped.set(request.constraint);
    for (d_node& constraint : p.constraint_list)
        if (flipped.is_set(constraint) ||
            (!marks_nothing_new(constraint, p.constraint_list) && !constraint.check_satisfied()))
            mark_around(constraint, p.constraint_list);
    for (r_node& radius : p.radius_list)
        if (!marks_nothing_new(radius) && !radius.check_satisfied()) mark_as_changed(radius.node());
}

// Moved geometry is resolved after all else, and so stays where it was put; the simpler it is, the sooner it
// gives way.
int reluctance(const g_node& node) {
    if (node.is(geometry_kind::chain)) return 0;
    return node.is_point() || node.is_line() ? 10 : node.is_circle() ? 20 : 30;
}

void assign_minimum_move_levels(partition& p, node_span listed) {
    const int count = static_cast<int>(listed.size());
    const bool moving = p.kind == evaluation_kind::move;
    int index = 0;
    for (g_node* node : listed) {
        if (abort_requested()) return;
        ++index;
        // A set that is its own origin takes no level, so a moved set is given its level as though it were
        // reached: its members and what is tied to them are then ordered from it, and go where it is put.
        g_node* origin = moving && node->is_set() ? nullptr : node;
        node->set_drag_level(is_drag(p.kind) ? changed_level : moving ? index : count + index, origin);
    }
    if (!is_drag(p.kind)) {
        index = 0;
        for (g_node* node : listed)
            node->level = moving ? p.unknown_list.size() + 1 + reluctance(*node) : ++index;
    }
    if (listed.empty() && p.core.full_analysis_enabled) mark_unsatisfied_levels(p);
}

} // namespace

void assign_levels(partition& p, node_span listed) {
    if (p.order_mode == solving_mode::minimum_move) return assign_minimum_move_levels(p, listed);
    if (p.order_mode != solving_mode::weighted_standard) return;
    int level = static_cast<int>(listed.size());
    for (g_node* node : listed) node->level = level--;
}

} // namespace rkn
