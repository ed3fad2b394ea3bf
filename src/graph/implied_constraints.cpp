/*
 * Adds the constraints that follow from others, with the class numbers they imply, and clears away
 * redundant ones. Constraints are made by `make_internal_d_node`, apart from relations; the
 * functions that add one then renumber the location, direction or radius class of one end from the
 * other. For lines, the rebuilding joins the direction components of a marked component by the
 * fewest parallels; for points and circles, a walk over clusterable constraints thins out radius
 * records. `refresh_cluster` picks between the two by the node's kind.
 */
#include "graph/implied_constraints.h"

#include "graph/class_ids.h"
#include "graph/class_numbering.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/kinds/relation.h"
#include "graph/constraints/kinds/symmetric.h"
#include "graph/constraints/midpoint/midpoint.h"
#include "graph/edge_walk.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/unknowns/radius_carrier.h"
#include "graph/walks/marking_walks.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/internal/help_geometry.h"

#include <algorithm>

namespace rkn {
namespace {

// The symmetric and midpoint types need `third`, which is read without a test. The midpoint takes
// its nodes in another order: `b`, `third`, then `a`.
d_node& new_constraint(g_node& a, g_node& b, d_type type, constraint_ring& target, g_node* third) {
    if (type == d_type::symmetric) return *new symmetric_d_node(a, b, *third, target);
    if (type == d_type::midpoint) return *new midpoint_d_node(b, *third, a, target);
    return *new d_node(type, a, b, target);
}

void thin_out_radius_records(g_node& start) {
    const auto thin_out = [](g_node& node) {
        if (!node.is_circle()) return;
        const node_stack circles = bundle_nodes(node);
        if (circles.size() > 1) keep_one_radius_record(circles);
    };
    node_set reached;
    reached.set(start);
    thin_out(start);
    for (edge_walk walk(start.attached_edges()); half_edge* edge = walk.next();) {
        // A node is marked only once a clusterable constraint leads to it, so one behind another
        // kind of constraint can still be reached by a different way.
        if (!d_node_clusterable(edge->constraint()) || !reached.set(edge->far_node())) continue;
        // Circles across a bundle edge were gathered with the bundle's other nodes, so they are
        // not thinned again, but the walk still goes on through them.
        if (!edge->constraint().bundle) thin_out(edge->far_node());
        walk.descend(edge->far_node().attached_edges());
    }
}

} // namespace

d_node& make_internal_d_node(g_node& a, g_node& b, d_type type, constraint_ring& target, g_node* third,
                             bool merge) {
    d_node& constraint = new_constraint(a, b, type, target, third);
    constraint.reset_as_made();
    // It is `a` that takes the cluster of `b`, so the order of the arguments matters.
    if (merge && constraint.bundle)
        set_identity_cluster_id(a, b.cluster_id(), numbering_mode::live, &constraint);
    return constraint;
}

// Here `b` takes the class of `a`, the reverse of `add_identical`, to which the identical type is
// handed over.
d_node& add_internal_d_node(g_node& a, d_type type, g_node& b, constraint_ring& target) {
    if (type == d_type::identical) return add_identical(a, b, target);
    d_node& constraint = make_internal_d_node(a, b, type, target);
    switch (type) {
    case d_type::concentric: renumber_location_class(b, a.location_id()); break;
    case d_type::parallel: renumber_direction_class(b, a.direction_id()); break;
    // Perpendicular directions share a number with opposite signs: if `a` has direction 5, `b`
    // gets -5, and if `a` has -5, `b` gets 5.
    case d_type::perpendicular: renumber_direction_class(b, -a.direction_id()); break;
    case d_type::equal_radius: renumber_radius_class(b, a.radius_id()); break;
    default: break;
    }
    return constraint;
}

// The constraint is stored as coincident. The kind of `a` alone decides which classes are joined:
// direction for a line, location for a point, both for an ellipse, location and radius for a
// circle.
d_node& add_identical(g_node& a, g_node& b, constraint_ring& target) {
    d_node& constraint = make_internal_d_node(a, b, d_type::coincident, target);
    constraint.add_implied_constraints(target, false);
    if (a.is_line() || a.is_ellipse()) renumber_direction_class(a, b.direction_id());
    if (is_point_or_circle(a.kind()) || a.is_ellipse()) renumber_location_class(a, b.location_id());
    if (a.is_circle()) renumber_radius_class(a, b.radius_id());
    return constraint;
}

// Leaves the direction classes to the caller, where `add_internal_d_node` would renumber that of
// `b`.
d_node& make_implied_parallel(g_node& a, g_node& b, constraint_ring& target) {
    return make_internal_d_node(a, b, d_type::parallel, target);
}

// Made directly, so it never merges identity clusters.
d_node& make_relation_node(g_node& a, g_node& b, constraint_ring& target, d_type type) {
    d_node& relation = *new relation_d_node(type, a, b, target);
    relation.reset_as_made();
    return relation;
}

// Reuses a point that is already linked; calling `add_centre_point_node` directly makes another
// one each time.
g_node& centre_point_node(g_node& node, constraint_ring& target) {
    g_node* point = walk_linked_nodes(node);
    return point ? *point : add_centre_point_node(node, target);
}

g_node& add_centre_point_node(g_node& node, constraint_ring& target) {
    partition& part = *target.owner_partition();
    g_node& point = make_help_point_at(node, node.level, part.unknown_list);
    make_internal_d_node(node, point, d_type::concentric, target);
    point.set_location_id(node.location_id());
    // The point shares the node's location but is not identical to it, so it gets an identity of
    // its own.
    point.set_cluster_id(part.fresh_identity_id());
    return point;
}

// Returns how many parallels were added. With lines L0 to L3 where only L0 and L2 are already
// parallel, L1 is tied to L0, L2 is skipped and L3 is tied to L2, which makes 2.
int add_implied_parallels(g_node& line, constraint_ring& target) {
    const node_stack lines = marked_component(line);
    if (lines.size() == 1) return 0;
    node_set parallel;
    mark_direction_component(*lines[0], parallel);
    int added = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (parallel.is_set(*lines[i])) continue;
        // The line before is always marked by now, so tying to it joins this line to all those
        // already passed.
        make_internal_d_node(*lines[i], *lines[i - 1], d_type::parallel, target);
        // Marks the whole component, so later lines that are already parallel to this one need no
        // constraint.
        mark_direction_component(*lines[i], parallel);
        ++added;
    }
    return added;
}

namespace {

// The parallel that keeps a set's copy of a held line turned as the line: no other constraint says it, so it
// goes only with the copy. The copy that a fixed line leaves in its set when the set is placed from it is
// held so too.
bool ties_cluster_copy(const d_node& parallel) {
    const g_node &a = parallel.first_edge().node(), &b = parallel.first_edge().far_node();
    // A cluster proxy has only to be a copy of the source; a member proxy must also be in a set,
    // and its source must be fixed.
    const auto copy_of = [](const g_node& copy, const g_node& source) {
        const bool set_copy =
            copy.is_a(node_class::member_proxy) && copy.parent_set() && source.is_fixed_geometry();
        return (copy.is_a(node_class::cluster_proxy) || set_copy) && &copy.original_node() == &source;
    };
    // Either end of the parallel may be the copy.
    return copy_of(a, b) || copy_of(b, a);
}

// A sub-problem of the plan solves again in every pass with the constraints that it lists. A parallel that
// one lists holds, as every parallel inside the cluster does, so it stays, and the rebuilt classes take it
// in.
bool listed_by_planned_subproblem(const d_node& parallel) {
    // Searches the whole resolved list of the parallel's partition, so the caller asks this last,
    // after the cheaper tests.
    for (g_node& node : parallel.owner_partition()->resolved_list)
        if (const subproblem* problem = node.is_subproblem_node() ? node.subproblem_object() : nullptr;
            problem && std::any_of(problem->entries.begin(), problem->entries.end(),
                                   [&](const constraint_entry& entry) { return entry.node == &parallel; }))
            return true;
    return false;
}

} // namespace

void rebuild_implied_parallels(g_node& line, constraint_ring& target, bool keep) {
    if (!line.is_line() || marked_component(line).size() < 2) return;
    // A parallel that automatic constraining is trying out is its pass's to keep or drop: it implies
    // nothing, and the pass reads it after the solve.
    if (!keep) {
        // Collected before any is unlinked, since unlinking changes the rings that lead from line
        // to line.
        constraint_stack parallels;
        collect_implied_parallels(line, parallels);
        for (d_node* parallel : parallels)
            if (!parallel->retired && !in_extra_constraint_list(*parallel) && !ties_cluster_copy(*parallel) &&
                !listed_by_planned_subproblem(*parallel))
                parallel->unlink();
    }
    // Comes after the unlinking, as lines still joined by a dropped parallel would be skipped.
    // With `keep` nothing is dropped and only gaps are filled.
    add_implied_parallels(line, target);
    if (g_node* copy = keep ? line.sub_node_at(0) : nullptr) add_implied_parallels(*copy, target);
}

void refresh_cluster(g_node& node, constraint_ring& target) {
    if (node.is_line())
        rebuild_implied_parallels(node, target, true);
    else if (is_point_or_circle(node.kind()))
        thin_out_radius_records(node);
}

// The first circle with a radius record is the keeper until a later one has more than one attached
// radius edge or a carrier of more than two members; the last such circle wins. If A has a plain
// record, B none and C a record and two radius edges, C is kept and A loses its record.
void keep_one_radius_record(const node_stack& circles) {
    const g_node* keeper = nullptr;
    for (const g_node* circle : circles) {
        const r_node* record = first_radius_record_of_type(*circle, d_type::radius);
        if (record &&
            (!keeper || circle->radius_edges.attached_count() > 1 || record->carrier()->members.size() > 2))
            keeper = circle;
    }
    // A second pass, because the keeper is known only after all circles were seen. Without a
    // keeper no circle has a record to remove.
    for (const g_node* circle : circles) {
        // A circle with several attached radius edges keeps its record even when it is not the
        // keeper.
        if (circle == keeper || circle->radius_edges.attached_count() > 1) continue;
        if (r_node* record = first_radius_record_of_type(*circle, d_type::radius))
            static_cast<internal_r_node*>(record)->remove();
    }
}

} // namespace rkn
