/*
 * Classifies a constraint from its type, its flags and value link, and the sets, clusters and
 * class ids of its two ends. The simpler tests feed the larger ones: `is_length` splits lengths
 * from the rest, and `is_not_plain_length` and `ends_in_same_set` together decide whether a set
 * holds a constraint. The partner searches walk the edges around an end instead, and compare nodes
 * by identity rather than by class. Most functions leave the graph as it is;
 * `mark_concentric_component` writes to the mark and stack it is given, and
 * `add_implied_constraints` makes a parallel in the ring passed in.
 */
#include "graph/constraints/d_predicates.h"

#include "curves/measure/relation_values.h"
#include "geometry/internal_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/edge_walk.h"
#include "graph/implied_constraints.h"
#include "graph/incident_queries.h"
#include "graph/node_order.h"
#include "graph/node_predicates.h"
#include "graph/unknowns/e_node.h"
#include "host/context.h"
#include "numeric/subproblem.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <cmath>

namespace rkn {
namespace {

// A coincidence does not count as a length here, although between two lines it is measured as a
// distance.
bool is_length(const d_node& edge) { return edge.is(d_type::distance) || edge.is(d_type::relative_position); }

bool can_be_clustered(const g_node& node) {
    return node.is_line() || is_point_or_circle(node.kind()) || node.is(geometry_kind::chain);
}

// Another constraint puts `node` on, or between lines at an angle to, something identical to `other`.
bool cluster_partner_through(g_node& node, const g_node& other, const d_node& except, bool lines) {
    edge_stack edges;
    collect_incident_edges(node, edges, &except);
    for (half_edge* end : edges) {
        const d_node& edge = end->constraint();
        // A coincidence binds any node. An angular constraint binds only when the caller found
        // lines at both ends, and a parallel never does, even though it has to be excluded from
        // the angular ones by name.
        const bool binds =
            edge.is(d_type::coincident) || (lines && edge.is_angular() && !edge.is(d_type::parallel));
        if (binds && same_cluster(end->far_node(), other)) return true;
    }
    return false;
}

bool is_zero(double x) { return std::abs(x) < res_zero; }

} // namespace

// The kind is asked first because `as_d_node` gives null for radius nodes and equations.
bool is_angular_d_node(d_node_base& node) { return node.is_d_node() && node.as_d_node()->is_angular(); }

bool is_pnode_curve_length_edge(const d_node& edge) {
    const p_node* parameter = edge.is(d_type::curve_parameter) ? p_node_at(edge.first_edge()) : nullptr;
    return parameter && parameter->constraint().is(d_type::curve_length);
}

bool is_size_constraint(const d_node& edge) {
    switch (edge.type()) {
    case d_type::equal_radius:
    case d_type::equal_major_radius:
    case d_type::equal_minor_radius:
    case d_type::curve_length: return true;
    // These types say something about size only while a shared unknown supplies the value. The
    // first derivatives below must also have no parameter node edge.
    case d_type::curvature:
    case d_type::second_derivative: return edge.value_link() != nullptr;
    case d_type::derivative_direction:
    case d_type::first_derivative: return edge.value_link() && !edge.has_p_node_edge;
    default: return false;
    }
}

bool is_direction_only_constraint(const d_node& edge) {
    const g_node& end = edge.first();
    // For a curve at the first end, `related_ends` alone decides and the constraint's type is not
    // read.
    if (is_curve_node(end)) return edge.related_ends;
    return (end.is_line() || is_point_or_circle(end.kind())) &&
           (edge.is(d_type::concentric) || edge.is(d_type::parallel) || edge.bundle);
}

bool d_node_clusterable(const d_node& edge) {
    return (edge.bundle || edge.is(d_type::concentric)) && can_be_clustered(edge.first()) &&
           can_be_clustered(edge.second());
}

bool is_single_owner_of_unknown(const d_node& edge) {
    // The link is tested before the shared unknown is read. Comparing with this constraint's own
    // link makes the answer false when another one is the single owner.
    return edge.value_link() && edge.shared_unknown()->single_owner() == edge.value_link();
}

bool group_internal_distance(d_node& edge) { return is_length(edge) && edge.ends_in_same_group(); }

// In a scalable set, a distance with neither a tied variable nor a shared value is not held, since
// scaling changes it, while an angle is held because `is_not_plain_length` is true for it. A
// constraint that alone gives its unknown a value is never held, whatever the set.
bool held_by_its_set(d_node& edge) {
    if (is_single_owner_of_unknown(edge) || !edge.ends_in_same_set()) return false;
    return !in_scalable_set(edge.first()) || edge.is_not_plain_length();
}

// Complements `group_internal_distance`: for a constraint with both ends in one group, exactly one
// of the two is true.
bool d_node::group_internal_logical() { return !is_length(*this) && ends_in_same_group(); }

namespace {

// A constraint's partition is that of its list, as for any element but a radius: read without a virtual call,
// as these are asked of nearly every constraint.
const partition* partition_of_constraint(const d_node& edge) { return edge.graph_element::owner_partition(); }

} // namespace

bool is_internal_constraint(const d_node& edge) {
    const partition* part = partition_of_constraint(edge);
    // Without a partition the constraint counts as internal, whereas `in_extra_constraint_list`
    // answers false in that case.
    return !part || !edge.is_in(part->constraint_list);
}

bool in_extra_constraint_list(const d_node& edge) {
    const partition* part = partition_of_constraint(edge);
    return part && edge.is_in(part->autodim_constraint_list);
}

bool circle_end_settled(const d_node& edge, const g_node& node) {
    const bool is_end = edge.other_end(node) || &node == edge.end_1() || &node == edge.end_2();
    // The comparison relies on the order of the `node_status` enumerators, so inserting or moving
    // one can change the answer.
    return is_end && node.is_circle() && !edge.is(d_type::concentric) &&
           edge.status() >= node_status::not_consistent_dimensions;
}

bool line_end_parallel_to(const d_node& edge, vec2 direction) {
    const g_node& line = edge.first().is_line() ? edge.first() : edge.second();
    if (!line.is_line()) return false;
    // For unit vectors the cross product is the sine of the angle between them. Its sign is
    // dropped, so opposite directions count as parallel too. When both ends are lines, only the
    // first is compared.
    return edge.is_angular() || std::abs(cross(line.geometry().line_direction(), direction)) < res_angular();
}

bool solve_all_over_rigid_applies(const d_node& edge) {
    return current_options().solve_all_over_rigid && edge.is(d_type::distance) && edge.walk_through() &&
           !edge.constrained_solve_flag();
}

bool d_node::is_not_plain_length() {
    return !is_dimension() || is_angular() || variable_link || value_link();
}

bool length_dimension_between_clusters(d_node& edge) {
    if (edge.is_not_plain_length() || edge.is(d_type::relative_position)) return false;
    // Ends in different clusters are enough. Within one cluster the answer is still true when the
    // first end is a circle whose help points are opposed.
    if (!same_cluster(edge.first(), edge.second())) return true;
    return edge.first().is_circle() &&
           help_points_opposed(edge.first().geometry(), edge.second().geometry(), *edge.data());
}

bool d_node::ends_in_same_set() const {
    const g_node& holder = first().containing_set_or_self();
    // A node outside any set is its own holder, so without `is_set` a constraint from such a node
    // to itself would pass.
    return holder.is_set() && &holder == &second().containing_set_or_self();
}

bool walk_through_same_parent_set(const d_node& edge, bool unless_scaled) {
    const g_node* set = edge.first().parent_set();
    // The null test matters: two nodes without a parent set would otherwise compare equal and seem
    // to share one.
    if (!edge.walk_through() || !set || set != edge.second().parent_set()) return false;
    return !unless_scaled || !set->is(geometry_kind::scalable_set) || !is_length(edge);
}

relation_class main_relation_class(const d_node& edge) {
    // Tested before the type, so a bundled constraint answers `bundle` whatever its type. Without
    // the bundle flag, a coincidence between two lines ends at `none`, as the switch reads the
    // type and not the measure kind.
    if (edge.bundle) return relation_class::bundle;
    switch (edge.type()) {
    case d_type::concentric: return relation_class::location;
    case d_type::parallel:
    case d_type::perpendicular: return relation_class::direction;
    case d_type::equal_radius: return relation_class::radius;
    case d_type::equal_major_radius: return relation_class::major_radius;
    case d_type::equal_minor_radius: return relation_class::minor_radius;
    case d_type::distance:
        return is_line_line_constraint(edge) ? relation_class::rigid_pair : relation_class::none;
    default: return relation_class::none;
    }
}

fixity d_node::ends_fixed_relation() {
    // A tied variable may change the value, so the ends' own fixity is not asked.
    if (variable_link) return fixity::free;
    if (const g_node* line = distance_direction(*this).line)
        return three_node_fixity(first(), second(), *line, is_length(*this));
    return two_node_fixity(first(), second(), is_length(*this));
}

bool d_node::value_fixed_by_ends() {
    if (!variable_link) return true;
    // The last constraint of the chain answers for this one. It has no equivalent of its own, so
    // the call goes no deeper.
    if (equivalent()) return chain_tail().value_fixed_by_ends();
    return (first().is_fixed_geometry() && second().is_fixed_geometry()) || ends_in_same_set();
}

bool d_node::ends_in_same_cluster() {
    g_node &a = first(), &b = second();
    // For a circle at the first end, sharing a cluster does not settle it; another constraint must
    // bind the two. Both directions are tried below because each call looks only at the edges of
    // its first argument.
    if (same_cluster(a, b) && !a.is_circle()) return true;
    const bool lines = a.is_line() && b.is_line();
    return cluster_partner_through(a, b, *this, lines) || cluster_partner_through(b, a, *this, lines);
}

int d_node::compare(const d_node_base& other) const {
    return compare_constraints_in_order(d_node_reading(*this), d_node_reading(other));
}

// ---- Partners

d_node* parallel_partner(const d_node& edge) {
    if (!shape_has_direction(edge.first()) || !shape_has_direction(edge.second())) return nullptr;
    for (half_edge& end : edge.first().attached_edges()) {
        d_node& other = end.constraint();
        if (&other != &edge && other.is(d_type::parallel) && &end.far_node() == &edge.second()) return &other;
    }
    return nullptr;
}

bool has_dependence_to_end_2(const d_node& edge) {
    for (half_edge& end : edge.first().attached_edges())
        if (&end.constraint() != &edge && end.constraint().is_dependence() &&
            &end.far_node() == &edge.second())
            return true;
    return false;
}

d_node* find_p_node_edge(const half_edge& end, subproblem* within) {
    for (half_edge& other : end.node().all_edges()) {
        d_node& edge = other.constraint();
        // `all_edges` can yield detached edges, so they are skipped here. The parameter node is
        // read only once the edge is known to be a shared parameter. The match is on the half edge
        // itself, so a parameter on another edge of the same node does not count.
        if (other.both_detached() || !is_shared_parameter(edge) || edge.valued_p_node()->referenced != &end)
            continue;
        if (!within || subproblem_has_entry(*within, edge)) return &edge;
    }
    return nullptr;
}

void mark_concentric_component(g_node& start, traversal_mark& mark, stack<g_node*>& found) {
    // A start that is already marked adds nothing, so one mark can serve several starts and each
    // component is pushed once.
    if (!mark.set(start)) return;
    found.push(&start);
    for (edge_walk walk(start.attached_edges()); half_edge* end = walk.next();) {
        const d_node& edge = end->constraint();
        // The relation is tested before the mark is set. In the other order, a node met first
        // through an unrelated constraint would be marked without being pushed, and its concentric
        // link would later be ignored. Marking also ends the walk on cycles.
        if (!(edge.bundle || edge.is(d_type::concentric)) || !mark.set(end->far_node())) continue;
        found.push(&end->far_node());
        walk.descend(end->far_node().attached_edges());
    }
}

bool circle_with_linked_point(g_node& a, g_node& b) {
    if (!(a.is_circle() && b.is_point()) && !(a.is_point() && b.is_circle())) return false;
    node_set linked;
    node_stack found;
    mark_concentric_component(a, linked, found);
    // The point may be linked through a chain of concentricities and bundles, not only directly.
    return linked.is_set(b);
}

bool variables_equal_by_equation(const g_node& a, const g_node& b) {
    for (half_edge& own : a.terms.attached()) {
        const e_node* equation = own.holder().as_e_node();
        if (!equation || !equation->is_linear() || !is_zero(equation->constant())) continue;
        const double c = static_cast<equation_term&>(own).coefficient();
        // Only coefficients of 1 or -1 go on, within `res_zero`. For a - b = 0, c is 1 and the
        // term of `b` has -1: the sum is 0 and the product plus 1 is 0, so it matches. For a + b =
        // 0 the sum is 2 and it fails.
        if (!is_zero(std::abs(c) - 1)) continue;
        for (const equation_term* term : equation->terms)
            if (&term->node() == &b && is_zero(term->coefficient() + c) &&
                is_zero(term->coefficient() * c + 1))
                return true;
    }
    return false;
}

g_node* profile_node_end(const d_node& edge) {
    for (g_node* end : {&edge.first(), &edge.second()})
        if (end->is(geometry_kind::profile)) return end;
    return nullptr;
}

// Two lines at a distance are parallel.
bool d_node::add_implied_constraints(constraint_ring& implied, bool even_if_same_class) {
    // A parallel that already joins these very ends prevents a second one. Ends that merely share
    // a direction class are skipped too, unless the caller sets `even_if_same_class`. True means
    // that a parallel was made.
    if (!is_line_line_constraint(*this) || parallel_partner(*this)) return false;
    if (!even_if_same_class && same_direction_id(first(), second())) return false;
    make_implied_parallel(first(), second(), implied);
    return true;
}

} // namespace rkn
