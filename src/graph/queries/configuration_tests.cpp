/*
 * Answers questions about small configurations from a node's close neighbours, their status and
 * their present geometry. The pair tests look for another construction that already fixes the
 * distance between two nodes, and the combined test tries linked lines, then a triangle, then
 * concentric circles, then symmetry. Others ask where fixed geometry would put a node, or whether
 * a circle's centre is settled by its tangents or rim points together with a line through it.
 * Lengths and angles are compared within the resolution, and an empty optional or null pointer
 * means that nothing was found. Relaxing the curve parameters acts on chains of shared unknowns
 * and pairs with its undo.
 */
#include "graph/queries/configuration_tests.h"

#include "cascade/match/mirror_queries.h"
#include "curves/pairs/match.h"
#include "foundation/small_vector.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/incident_queries.h"
#include "graph/node_predicates.h"
#include "graph/queries/collections.h"
#include "graph/queries/relation_queries.h"
#include "graph/unknowns/e_node.h"
#include "graph/unknowns/r_node.h"
#include "graph/unknowns/v_node.h"
#include "graph/walks/marking_walks.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"
#include "resolution/proxy/internal_unknown.h"

#include <algorithm>

namespace rkn {
namespace {

bool is_well_defined(const g_node& node) { return node.is(node_status::well_defined); }

// A distance that has a value link, a walk-through or a variable does not count as given.
bool is_given_distance(const d_node& c) {
    return c.is(d_type::distance) && !c.value_link() && !c.walk_through() && !c.variable_link;
}

// A node's neighbours of one kind, which seldom pass a few.
using neighbour_list = small_vector<g_node*, 8>;

// In the order of `neighbours`.
neighbour_list neighbours_of_kind(g_node& node, d_type type, geometry_kind kind) {
    neighbour_list found;
    for (g_node* other : neighbours(node, type))
        if (same_kind(other->kind(), kind)) found.push_back(other);
    return found;
}

neighbour_list lines_holding(g_node& point) {
    return neighbours_of_kind(point, d_type::coincident, geometry_kind::line);
}

neighbour_list well_defined_neighbours(g_node& node, d_type type, geometry_kind kind) {
    neighbour_list found;
    for (g_node* other : neighbours_of_kind(node, type, kind))
        if (is_well_defined(*other)) found.push_back(other);
    return found;
}

// A circle of given radius on the axis, a tangent to it, and a given distance from there to a or b.
bool spaced_from_axis_by_circle(g_node& circle, const g_node& axis, g_node& a, g_node& b) {
    if (!circle.is_circle() || !radius_node_value(circle)) return false;
    for (g_node* tangent : neighbours_of_kind(circle, d_type::tangent, geometry_kind::line)) {
        if (!same_direction_id(*tangent, axis)) continue;
        for (half_edge* edge : incident_edges(*tangent, d_type::distance)) {
            g_node& line = edge->far_node();
            if (!is_given_distance(edge->constraint()) || !line.is_line() || !same_direction_id(line, axis))
                continue;
            // One of the two is enough, because the caller has already found that a and b mirror
            // each other about this axis.
            if (find_coincident_in_cluster(line, a) || find_coincident_in_cluster(line, b)) return true;
        }
    }
    return false;
}

// Fixed geometry that is itself being moved is no reference for others, so it counts as no anchor.
g_node* unmoved_anchor(g_node& node) {
    g_node* anchor = find_fixed_through_bundles(node);
    return anchor && !anchor->is_moved() ? anchor : nullptr;
}

// Places a line from a fixed direction and one anchored point, or else from two anchored points.
// The direction is preferred when both are available, and a reference that is being moved is
// ignored in favour of the points.
std::optional<internal_line> anchored_line(g_node& line) {
    small_vector<vec2, 2> points;
    for (g_node* point : neighbours_of_kind(line, d_type::coincident, geometry_kind::point))
        if (const g_node* anchor = unmoved_anchor(*point))
            points.push_back(anchor->geometry().generic_point());
    const g_node* reference = find_fixed_direction_reference(line);
    if (const std::optional<vec2> direction =
            reference && !reference->is_moved() ? fixed_direction_of_line(line) : std::nullopt) {
        if (points.empty()) return std::nullopt;
        return internal_line(points[0], *direction);
    }
    // The first two anchored points give the direction. If they lie within the linear resolution,
    // their difference is too short to be turned into a unit vector.
    if (points.size() < 2 || distance(points[0], points[1]) <= res_linear()) return std::nullopt;
    return internal_line(points[0], unit(points[1] - points[0]));
}

bool is_plain_shape(const g_node& node) {
    return !is_curve_node(node) && !node.is_parameter_like() && !node.is_set();
}

// Hands over each shared unknown that is a chain, with the constraint that shares it. Constraints
// whose shared unknown is of another kind are passed over.
template <class Visit>
void for_each_chain(const edge_stack& edges, Visit visit) {
    for (half_edge* edge : edges)
        if (auto* chain = node_cast<internal_unknown_chain>(edge->constraint().shared_unknown()))
            visit(*chain, edge->constraint());
}

} // namespace

// The first attached radius that is not internal decides. Callers here test whether a value is
// present, not its size, so a radius of zero would count as known.
std::optional<double> radius_node_value(const g_node& geometry) {
    for (half_edge& edge : geometry.radius_edges.attached())
        if (r_node& radius = edge.constraint<r_node>(); !radius.is_internal()) return radius.current_value();
    return std::nullopt;
}

// Looks one step away and no further: the other circle must carry a radius of its own. If that is
// 5 and the distance is 2, this circle has radius 7 or 3.
bool has_radius_source(g_node& node) {
    if (radius_node_value(node)) return true;
    for (half_edge* edge : incident_edges(node, d_type::distance)) {
        const g_node& other = edge->far_node();
        if (is_given_distance(edge->constraint()) && other.is_circle() && same_location_id(node, other) &&
            radius_node_value(other))
            return true;
    }
    return false;
}

// False when the two share a cluster or when neither is a point. After the direct distance it
// tries each pair of lines through a and b, and needs two lines of different clusters with a path
// between them.
bool linked_through_lines(g_node& a, g_node& b) {
    if (same_cluster(a, b) || (!a.is_point() && !b.is_point())) return false;
    if (find_incident_edge(a, d_type::distance, b, true)) return true;
    const neighbour_list through_b = lines_holding(b);
    for (g_node* first : lines_holding(a))
        for (const g_node* second : through_b)
            if (!same_cluster(*first, *second) && path_through_points(*first, *second)) return true;
    return false;
}

bool configuration_test_pair(g_node& a, g_node& b, const g_node& x, const g_node& y) {
    if (!not_both_held(a, b) || linked_through_lines(a, b)) return false;
    const neighbour_list through_b = lines_holding(b);
    for (g_node* first : lines_holding(a))
        for (g_node* second : through_b) {
            // Seeks a triangle with its corner at x or y, one side running through a and the other
            // through b, and an angle between them. Once the two sides are known that angle sets
            // the third: 3 and 4 at a right angle put a and b 5 apart. Lines of equal direction
            // form no corner.
            if (same_direction_id(*first, *second) || !connected_by_angular(*second, *first)) continue;
            for (g_node* corner : neighbours_of_kind(*first, d_type::coincident, geometry_kind::point))
                if ((same_location_id(*corner, x) || same_location_id(*corner, y)) &&
                    find_coincident_in_cluster(*corner, *second))
                    return false;
        }
    // Reached when no triangle was found; the remaining two constructions must also be absent for
    // the pair to pass.
    return equal_radius_pair_test(a, b) && symmetric_pair_test(a, b);
}

// Looks for two circles about one centre, a on the first and b on the second, both of known
// radius. The radii need not be equal, whatever the name says. One circle through both points does
// not count, because its two entries share a cluster.
bool equal_radius_pair_test(g_node& a, g_node& b) {
    const neighbour_list through_b = neighbours_of_kind(b, d_type::coincident, geometry_kind::circle);
    for (g_node* first : neighbours_of_kind(a, d_type::coincident, geometry_kind::circle))
        for (g_node* second : through_b)
            if (same_location_id(*first, *second) && !same_cluster(*first, *second) &&
                has_radius_source(*first) && has_radius_source(*second))
                return false;
    return true;
}

bool symmetric_pair_test(g_node& a, g_node& b) {
    for (half_edge* member : incident_edges(a, d_type::symmetry_member)) {
        g_node& axis = *member->constraint().symmetry_axis();
        // The symmetry matters if its other member is b or bundled with b, and if its axis is a
        // line, since the spacing is measured from parallels to that line.
        if (!same_cluster(*structure_partner_of_end(*member), b) || !axis.is_line()) continue;
        for (g_node* centre : neighbours_of_kind(axis, d_type::coincident, geometry_kind::point)) {
            // A centre bundled with a or b is part of the pair under test and cannot serve as an
            // independent support.
            if (same_cluster(*centre, a) || same_cluster(*centre, b)) continue;
            node_stack group;
            // Starting from a point on the axis, this gathers the circles concentric with it,
            // through attached constraints alone.
            collect_concentric_group(*centre, true, group);
            for (g_node* circle : group)
                if (spaced_from_axis_by_circle(*circle, axis, a, b)) return false;
        }
    }
    return true;
}

bool spline_members_match(g_node& a, g_node& b, g_node& axis) {
    const auto* first = node_cast<spline_g_node>(a);
    const auto* second = node_cast<spline_g_node>(b);
    // Two nodes that are both no splines match trivially; one spline against another kind never
    // does.
    if (!first || !second) return !first && !second;
    // Each spline is counted with the other given as its counterpart, and the counts must agree
    // before items are paired by index.
    const int count = spline_defining_count(*first, second);
    if (count != spline_defining_count(*second, first)) return false;
    for (int i = 0; i < count; ++i) {
        const defining_item p = spline_defining_node(*first, i, second),
                            q = spline_defining_node(*second, i, first);
        if (p.condition && q.condition && p.condition->type != q.condition->type) return false;
        // An item without a node on either side has nothing to mirror, so agreement of the
        // condition types suffices.
        if (!p.node || !q.node) continue;
        // A defining node common to both splines must be its own mirror image about the axis. Two
        // different nodes need a symmetry between them about that axis.
        if (same_cluster(*p.node, *q.node) ? !self_symmetric_about(p.node, axis)
                                           : !has_symmetry_link(p.node, q.node, axis))
            return false;
    }
    return true;
}

// Searches from the first point and accepts a far end bundled with the second. A distance that is
// internal, retired, rigid or driven by a variable does not count, and the freedom asked for is
// that of the distance's own end points.
bool rigid_free_distance_between(const d_node& constraint) {
    if (!constraint.first().is_point() || !constraint.second().is_point()) return false;
    for (half_edge* edge : incident_edges(constraint.first(), d_type::distance)) {
        const d_node& c = edge->constraint();
        if (same_cluster(edge->far_node(), constraint.second()) && !is_internal_constraint(c) && !c.retired &&
            !c.variable_link && !c.rigid && two_node_fixity(c.first(), c.second()) == fixity::free)
            return true;
    }
    return false;
}

g_node* lowest_numbered_bundle_node(g_node& node) {
    // The first pass crosses host constraints alone, and the second runs only if it found no
    // candidate. If host constraints lead to number 9 and engine-made ones to number 4, the answer
    // is 9.
    for (const bool host_constraints_only : {true, false}) {
        node_stack bundle;
        collect_bundle_nodes(node, bundle, nullptr, nullptr, host_constraints_only);
        g_node* oldest = nullptr;
        for (g_node* member : bundle) {
            const bool known = !member->not_application_owned() || member->geometry().is_extension_item();
            // A number of zero never wins, so a node without a number cannot pass for the oldest.
            if (known && member->get_number() != 0 &&
                (!oldest || member->get_number() < oldest->get_number()))
                oldest = member;
        }
        if (oldest) return oldest;
    }
    return nullptr;
}

std::optional<vec2> fixed_anchor_position(g_node& node) {
    node_stack candidates = neighbours(node, d_type::concentric);
    // Pushed last and therefore read first: the node's own bundle is tried before its concentric
    // neighbours.
    candidates.push(&node);
    for (g_node* candidate : candidates)
        if (const g_node* anchor = find_fixed_through_bundles(*candidate))
            return anchor->geometry().generic_point();
    return std::nullopt;
}

half_edge* point_on_curve_at_parameter(g_node& curve, double parameter) {
    if (!curve.is_parametric_or_spline()) return nullptr;
    for (half_edge& edge : curve.attached_edges()) {
        if (!edge.holder().is(d_type::coincident) || !edge.far_node().is_point()) continue;
        // A coincidence that yields no parameter on this curve is passed over. The rest are
        // compared as plain numbers, within the curve's own parameter resolution.
        const std::optional<double> t = edge.holder().data()->help_parameter_on(curve.geometry());
        if (t && std::abs(*t - parameter) < curve.geometry().parameter_resolution()) return &edge;
    }
    return nullptr;
}

// Passes at once for anything but a line. Fixed lines bundled with `line` are skipped, and one
// that has no crossing with `position` raises no objection.
bool line_configuration_test(g_node& point, const g_node& line, const internal_geometry& position) {
    if (!line.is_line()) return true;
    for (const g_node* other : lines_holding(point)) {
        if (!other->is_fixed() || same_cluster(*other, line)) continue;
        const std::optional<vec2> crossing = line_line_intersection(other->geometry(), position);
        if (crossing && distance(*crossing, point.geometry().point_point()) > res_linear()) return false;
    }
    return true;
}

// Point-like nodes and ellipses follow their unmoved anchor, and lines follow the line that
// anchored_line builds. Other kinds give no answer, which differs from a motion that leaves the
// node in place.
std::optional<transform> node_local_configuration(g_node& node) {
    transform motion;
    if (is_point_or_circle(node.kind()) || node.is_ellipse()) {
        const g_node* anchor = unmoved_anchor(node);
        if (!anchor) return std::nullopt;
        transform_point_like(node.geometry(), anchor->geometry(), motion);
        return motion;
    }
    if (!node.is_line()) return std::nullopt;
    // The line already stands where it belongs, so the motion is returned as constructed.
    if (node.is_fixed() && !node.is_moved()) return motion;
    const std::optional<internal_line> target = anchored_line(node);
    if (!target) return std::nullopt;
    transform_by_kind(node.geometry(), *target, motion);
    return motion;
}

// Gathers the other constraints of the same type between the same two nodes, whatever that type
// is. For a constraint from A to B, another from A to B goes to `same` and one from B to A to
// `reversed`.
bool parallel_constraints_between(const d_node& constraint, constraint_stack& same,
                                  constraint_stack& reversed) {
    const g_node& first = constraint.first();
    // When both ends are one node the two directions cannot be told apart, so both stacks are left
    // alone.
    if (&first == &constraint.second()) return true;
    for (half_edge& edge : first.all_edges()) {
        d_node& other = edge.constraint();
        if (&other == &constraint || !other.is(constraint.type()) || &edge.far_node() != &constraint.second())
            continue;
        (&other.first() == &first ? same : reversed).push(&other);
    }
    return true;
}

// Two tangents hold the centre on their bisector, and a further line through the centre point
// settles it if it is not that bisector. With tangents along the x and y axes and the centre at
// (3, 3), the line y = 3 does so, while y = x adds nothing.
bool centre_pinned_by_tangents(g_node& circle, g_node& point) {
    const neighbour_list tangents = well_defined_neighbours(circle, d_type::tangent, geometry_kind::line);
    if (tangents.size() < 2) return false;
    const vec2 centre = circle.geometry().circle_center();
    const std::optional<vec2> corner =
        line_line_intersection(tangents[0]->geometry(), tangents[1]->geometry());
    // A corner that falls on the centre leaves no direction for the bisector.
    if (corner && distance(*corner, centre) < res_linear()) return false;
    // Parallel tangents have no corner; the bisector is then the line through the centre in their
    // direction.
    const internal_line bisector(centre,
                                 corner ? *corner - centre : tangents[0]->geometry().line_direction());
    for (const g_node* line : well_defined_neighbours(point, d_type::coincident, geometry_kind::line))
        if (!geometries_identical(line->geometry(), bisector)) return true;
    return false;
}

// Two points on the circle hold the centre on the perpendicular bisector of their chord, so a line
// through the centre must cross that bisector to settle it.
bool centre_on_transverse_line(g_node& circle, g_node& point) {
    const neighbour_list rim = well_defined_neighbours(circle, d_type::coincident, geometry_kind::point);
    const neighbour_list lines = well_defined_neighbours(point, d_type::coincident, geometry_kind::line);
    if (rim.size() < 2 || lines.empty()) return false;
    const vec2 chord = rim[1]->geometry().point_point() - rim[0]->geometry().point_point();
    // The length test comes first because a chord that is too short has no reliable normal. The
    // cross product is the sine of the angle between bisector and line: for a chord along x, a
    // line along y gives 0 and fails, and one at 45 degrees gives about 0.71 and passes.
    return length(chord) >= res_linear() &&
           std::abs(cross(unit_normal_of(chord), lines[0]->geometry().line_direction())) >= res_angular();
}

bool circle_fixed_by_lines(g_node& circle) {
    // Both tests below need two tangents or two points on the circle.
    if (circle.incident.attached_count() < 2) return false;
    for (half_edge& edge : circle.all_edges()) {
        g_node& centre = edge.far_node();
        if (!edge.holder().is(d_type::concentric) || edge.both_detached() || !centre.is_point()) continue;
        // Just those centres are of interest that are still under defined yet have constraints
        // attached; a free point with none could not be settled by a line.
        if (!centre.is(node_status::under_defined) || centre.attached_edges().empty()) continue;
        if (centre_pinned_by_tangents(circle, centre) || centre_on_transverse_line(circle, centre))
            return true;
    }
    return false;
}

// Compares the freedoms that the rigid group has left with what the constraints on its boundary
// remove. It refuses a group with any member that belongs to a set, is held, appears in equation
// terms or lacks a defined status.
bool circle_cluster_test(g_node& node, node_stack& group) {
    if (!is_plain_shape(node)) return false;
    node_set inside;
    edge_stack boundary;
    group.clear();
    collect_rigid_group(node, inside, group, boundary);
    bool sized = false, directed = false;
    for (const g_node* member : group) {
        if (member->parent_set() || member->is_held_geometry() || !member->terms.empty() ||
            !status_is_defined(member->status()))
            return false;
        // Each flag takes away one freedom at most, however many members have a dimensioned radius
        // or are parallel proxies.
        sized = sized || (member->is_circle() && radius_node_value(*member));
        directed = directed || (member->is_line() && member->is_parallel_proxy());
    }
    // With a freedom count of 3, a sized circle and a directed line leave 1. The boundary may then
    // hold one constraint, removing at most one freedom.
    const int open = node.freedom_count - sized - directed;
    int removed = 0;
    bool hangs_loose = false;
    for (half_edge* edge : boundary) {
        const d_node& c = edge->constraint();
        const g_node& other = edge->far_node();
        if ((c.is(d_type::parallel) || c.is(d_type::perpendicular)) && other.is_parallel_proxy())
            return false;
        removed += c.freedoms_removed;
        // At least one neighbour must be a plain, non-internal node that is under defined in full
        // mode. A group with an empty boundary therefore fails.
        hangs_loose = hangs_loose || (!other.is_internal() && is_plain_shape(other) &&
                                      other.current_mode_word() == mode_result::full &&
                                      other.is(node_status::under_defined));
    }
    return boundary.size() <= open && removed <= open && hangs_loose;
}

// Finds the one constraint that owns the shared unknown and judges its two ends. Without a single
// owner the value counts as undefined.
bool shared_value_defined(d_node& constraint) {
    const half_edge* giver = constraint.shared_unknown()->single_owner();
    if (!giver) return false;
    const g_node& a = giver->constraint().first();
    const g_node& b = giver->constraint().second();
    if (is_well_defined(a) && is_well_defined(b)) return true;
    bool defined = false;
    for (half_edge& edge : a.all_edges()) {
        const d_node& c = edge.constraint();
        // When the ends are not both well defined, a distance between them can still supply the
        // value. Without a variable it counts as defined, and with one it is as well defined as
        // that variable.
        if (&edge.far_node() == &b && c.is(d_type::distance) && !c.value_link() && !c.walk_through())
            defined = !c.variable() || is_well_defined(*c.variable());
    }
    return defined;
}

// Terms on the node or on members of its cluster are left out, as they are what the equation is to
// determine. An equation with no other terms and no parameters passes.
bool variable_bound_defined(const g_node& node, e_node& equation) {
    for (const equation_term* term : equation.terms)
        if (&term->node() != &node && !same_cluster(term->node(), node) && !is_well_defined(term->node()))
            return false;
    // Parameters get no such exemption: one that lies on the node's own curve also needs that
    // curve to be well defined.
    return std::all_of(equation.parameters.begin(), equation.parameters.end(),
                       [](const p_node* parameter) { return is_well_defined(parameter->curve()); });
}

bool relax_curve_parameters(g_node& node, bool trial) {
    if (node.is_circle() ? node.incident.attached_count() != 3 : !is_curve_node(node)) return false;
    const edge_stack edges = incident_edges(node, d_type::curve_parameter);
    // A circle qualifies with exactly three attached constraints, of which at most one may be a
    // curve parameter.
    if (node.is_circle() && edges.size() > 1) return false;
    bool relaxed = false;
    for_each_chain(edges, [&](internal_unknown_chain& chain, const d_node& edge) {
        // A curve acts where it is the constraint's first node, while a circle may be either end.
        // The compound assignment evaluates its right side each time, so a success does not keep
        // later chains from being tried.
        if (node.is_circle() || &edge.first() == &node) relaxed |= chain.resolve_chain(edge.first(), trial);
    });
    return relaxed;
}

// Repeats neither the count tests nor the check of the first node, and asks each chain on an
// active curve parameter to unresolve, whether or not the trial had resolved it.
void undo_curve_parameter_relaxation(g_node& node) {
    if (!node.is_circle() && !is_curve_node(node)) return;
    for_each_chain(active_edges(node, d_type::curve_parameter),
                   [](internal_unknown_chain& chain, const d_node&) { chain.unresolve_chain(); });
}

} // namespace rkn
