/*
 * Tallies what the attached constraints take from a node's freedoms, so that a caller can judge
 * whether and how the node can be placed. Building a `freedom_count` takes the totals from the
 * node and then walks its edges with two counts side by side: the one of values reads on to the
 * end, the one of shape stops by a rule that depends on the node's kind. For points and circles,
 * equal radii may come from a tally instead of the walk. An ellipse gets only its inequality flag
 * there; `ellipse_solvability` counts it separately and turns that count into an answer.
 */
#include "resolution/solvability/freedom_count.h"

#include "curves/measure/dependence.h"
#include "foundation/prefetch.h"
#include "graph/node_predicates.h"
#include "numeric/entries.h"
#include "resolution/edge_tests.h"

#include <cassert>

namespace rkn {

namespace {

// With these two overloads one loop can walk both a ring of edges and a stack of pointers to
// edges.
const half_edge& edge_at(const half_edge& edge) { return edge; }
const half_edge& edge_at(const half_edge* edge) { return *edge; }

// The counts read the first three lines of each constraint, its header, value links and flags, and the ring
// leads from one constraint to the next: asked for together, the next half-edge and this constraint arrive
// together. Forced inline, as `fetch_lines` is.
[[gnu::always_inline]] inline void fetch_constraint_and_next(const half_edge& edge) {
    fetch_lines(edge.next_member());
    fetch_lines(&edge.holder(), 3 * cache_line);
}

} // namespace

freedom_count::freedom_count(const g_node& node) : freedom_count(node, walk::besides_equal_radii) {
    // The short walk must agree with the full one in every field, including the partial counts
    // left when counting stops early, so a change to either has to keep them equal.
    assert(*this == freedom_count(node, walk::all_edges));
}

freedom_count::freedom_count(const g_node& node, walk how)
    : total(node.freedom_count), orientation(node.has_orientation() ? 1 : 0),
      radius(shape_radius_class(node)), radius_dimensions(node.removed_freedoms()) {
    count_edges(node, how);
}

[[gnu::always_inline]] inline void freedom_count::count_values(const half_edge& edge) {
    const d_node& constraint = edge.constraint();
    // The flag and the ties lie on a line of their own, which a sketch without inequalities, variables and
    // shared values need not read.
    bounded = bounded || (bounded_by_inequality_count != 0 && constraint.bounded_by_inequality);
    unknown_values += has_unknown_value(constraint);
    unresolvable = unresolvable || constraint.is(node_status::not_resolvable);
}

void freedom_count::count_edges(const g_node& node, walk how) {
    if (node.is_ellipse()) {
        // The other counts of an ellipse stay at their starting values, so they say nothing about
        // its constraints.
        for (const half_edge& edge : node.attached_edges())
            bounded = bounded || edge.constraint().bounded_by_inequality;
        return;
    }
    // The counts of values and of shape add to fields of their own, so either may come first.
    if (node.may_have_radius_edges_or_terms())
        for (const half_edge& edge : node.radius_edges.attached())
            unknown_values += edge.holder().variable_link != nullptr;

    // Null sends the node to the full walk below, as it does for kinds other than points and
    // circles.
    const edge_stack* besides = how == walk::besides_equal_radii && is_point_or_circle(node.kind())
                                    ? node.incident.attached_besides_equal_radii()
                                    : nullptr;
    if (besides) {
        // Values are read from this stack alone, so the equal radii left out of it must have none
        // to add, or the two walks would differ.
        for (const half_edge* edge : besides->oldest_first()) count_values(*edge);
        // Equal radii only add to their own count, unless counting stops on the way, which needs their
        // places.
        const freedom_count start = *this;
        // The snapshot already holds the values, so going back to it undoes only the shape counts.
        // If a point has two equal radii in its ring and an own parameter between them, the second
        // walk stops with `equal_radii` at 1, where the tally would have given 2.
        if (count_point_or_circle(node, besides->oldest_first())) {
            equal_radii += node.incident.tally().equal_radii;
            return;
        }
        *this = start;
        count_point_or_circle(node, node.attached_edges());
        return;
    }
    if (is_point_or_circle(node.kind()))
        count_values_and_shape(node,
                               [&](const half_edge& edge) { return count_point_or_circle(node, edge); });
    else if (node.is_line())
        count_values_and_shape(node, [&](const half_edge& edge) { return count_line(node, edge); });
    else if (is_parametric_kind(node.kind()))
        count_values_and_shape(node, [&](const half_edge& edge) { return count_curve(node, edge); });
    else
        count_values_and_shape(node, [](const half_edge&) { return false; });
}

// One walk over the attached edges counts the values of all and the shape until `shape` says to stop.
template <class Shape>
void freedom_count::count_values_and_shape(const g_node& node, Shape shape) {
    bool shaping = true;
    for (const half_edge& edge : node.attached_edges()) {
        fetch_constraint_and_next(edge);
        count_values(edge);
        // Once `shape` has answered false it is not called again, so the shape counts keep the
        // state they had at the stop, with the stopping edge included, while values are still
        // counted.
        shaping = shaping && shape(edge);
    }
}

// Answers whether the constraint is a dependence of some sort.
bool freedom_count::count_dependence(const d_node& constraint, const g_node& node) {
    if (!constraint.is_dependence() && !constraint.is(d_type::control_point)) return false;
    // The second end of a dependence is what the other end follows from, so the node drives when
    // it stands there and is driven when it stands at the other end.
    if (dependence_second_end(constraint) == &node)
        drives = true;
    else
        ++drivers;
    return true;
}

// Answers whether the parameter lies on the edge's own node.
bool freedom_count::count_parameter_edge(const half_edge& edge) {
    const bool own = parameter_lies_on(edge.constraint(), edge.node());
    parameter_edge_count& count = own ? own_parameters : foreign_parameters;
    ++count.all;
    count.shared += edge.constraint().value_link() != nullptr;
    // With several own parameters the last edge met decides this.
    if (own) own_parameter_meets_line = edge.far_node().is_line();
    return own;
}

template <class Edges>
bool freedom_count::count_point_or_circle(const g_node& node, const Edges& edges) {
    for (const auto& each : edges)
        if (!count_point_or_circle(node, edge_at(each))) return false;
    return true;
}

[[gnu::always_inline]] inline bool freedom_count::count_point_or_circle(const g_node& node,
                                                                        const half_edge& edge) {
    d_node& constraint = edge.constraint();
    if (constraint.is(d_type::equal_radius)) {
        ++equal_radii;
    } else if (count_dependence(constraint, node)) {
        // A driver adds no equations and lets the count go on; only a node that drives something
        // stops it.
        if (drives) return false;
    } else {
        const bool parameter = constraint.is(d_type::curve_parameter);
        // The edge is entered in `own_parameters` before the stop, but adds nothing to
        // `equations`. A parameter on the other end goes on and counts as one row, whatever its
        // configuration.
        if (parameter && count_parameter_edge(edge)) return false;
        const int rows = parameter ? 1 : constraint.configuration();
        equations += rows;
        // Only a circle has a centre of its own to act on; a point is not asked.
        if (node.is_circle() && constraint.acts_on_centre(node)) centre_equations += rows;
    }
    return true;
}

[[gnu::always_inline]] inline bool freedom_count::count_line(const g_node& node, const half_edge& edge) {
    d_node& constraint = edge.constraint();
    if (constraint.is_angular()) {
        ++angular;
    } else if (constraint.is_dependence()) {
        count_dependence(constraint, node);
    } else if (constraint.is(d_type::curve_parameter)) {
        if (count_parameter_edge(edge)) return false;
        ++equations;
    } else if (constraint.structure() && constraint.relates_directions()) {
        ++angular;
        // One row of such a constraint fixes the direction and is counted as angular, so only the
        // rest are equations: a configuration of 2 gives one of each.
        equations += constraint.configuration() - 1;
    } else {
        equations += constraint.configuration();
    }
    // A line has two freedoms and a direction takes one of them. Two equations without an angular
    // constraint go on and a third stops the count; beside an angular one the second already does.
    // Further angular constraints alone do not stop it, so `angular` may exceed 1.
    return !drives && equations <= (angular > 0 ? 1 : 2);
}

[[gnu::always_inline]] inline bool freedom_count::count_curve(const g_node& node, const half_edge& edge) {
    // Unlike for a line, a parameter edge neither stops the count nor adds an equation here; it
    // shows only in the two parameter counts.
    d_node& constraint = edge.constraint();
    // A spline that its conditions define passes through their points by its own shape.
    if (coincides_by_construction(constraint))
        return true;
    else if (constraint.is_angular())
        ++angular;
    else if (constraint.is(d_type::curve_parameter))
        count_parameter_edge(edge);
    else if (!count_dependence(constraint, node))
        equations += constraint.configuration();
    return !drives && equations <= (angular > 0 ? total - 1 : total);
}

namespace {

// `equations` is the sum over all conditions, with the angular ones and the radii included, and
// the other fields say which part of the ellipse each falls on.
struct ellipse_count {
    int radii() const { return major + minor; }
    bool exceeds_freedoms() const {
        // Five is two for the centre, one for the direction and one for each radius. A part can be
        // claimed twice while the sum is still small, so each has a limit of its own.
        return equations > 5 || angular > 1 || centre > 2 || major > 1 || minor > 1 ||
               own_parameters.shared > 1;
    }

    int equations = 0;
    int angular = 0;
    int centre = 0;
    int major = 0;
    int minor = 0;
    int contacts = 0;
    bool contact_with_curve = false;
    int parameter_edges = 0;
    parameter_edge_count own_parameters;
    bool own_parameter_meets_line = false;
};

void count_parameter_edge(const half_edge& edge, ellipse_count& count) {
    const bool shared = edge.constraint().value_link() != nullptr;
    ++count.parameter_edges;
    // A parameter that is linked to another takes no freedom by itself, so it is left out of the
    // equations but still counted as an edge.
    count.equations += !shared;
    if (!parameter_lies_on(edge.constraint(), edge.node())) return;
    ++count.own_parameters.all;
    count.own_parameters.shared += shared;
    count.own_parameter_meets_line = edge.far_node().is_line();
}

void count_edge(const half_edge& edge, ellipse_count& count) {
    d_node& constraint = edge.constraint();
    switch (constraint.type()) {
    case d_type::distance:
    case d_type::tangent:
    case d_type::coincident:
    case d_type::normal:
        ++count.contacts, ++count.equations;
        // This holds the last contact only, which is enough because the caller gives up at a
        // second one.
        count.contact_with_curve = is_curve_node(edge.far_node());
        break;
    case d_type::angle:
    case d_type::parallel:
    case d_type::perpendicular: ++count.angular, ++count.equations; break;
    case d_type::concentric: count.centre += 2, count.equations += 2; break;
    case d_type::symmetry_member:
    case d_type::pattern_member:
        count.centre += constraint.relates_positions() ? 2 : 0;
        count.angular += constraint.relates_directions();
        count.equations += constraint.configuration();
        break;
    case d_type::equal_major_radius: ++count.major, ++count.equations; break;
    case d_type::equal_minor_radius: ++count.minor, ++count.equations; break;
    case d_type::curve_parameter: count_parameter_edge(edge, count); break;
    default: break;
    }
}

bool one_contact_has_closed_form(const ellipse_count& count) {
    // Everything besides the contact is a radius or the direction: both radii, an angle and a
    // contact make 4 equations, and 2 + 1 equals 4 - 1. An unshared parameter adds an equation
    // without a part and fails this test.
    if (count.centre == 0 && count.radii() + count.angular == count.equations - 1) return true;
    if (count.radii() > 0) return false;
    // A centred ellipse that gets past this line has no parameter edges, so the two tests below
    // then answer true; they decide only where no centre is given.
    if (count.centre > 0 && (count.contact_with_curve || count.parameter_edges > 0)) return false;
    if (count.angular == 0) return count.parameter_edges < 2;
    return count.own_parameters.all == 0 ||
           (count.own_parameters.all == 1 && !count.own_parameter_meets_line);
}

} // namespace

std::optional<solve_code> ellipse_solvability(const g_node& ellipse) {
    ellipse_count count;
    // Radius dimensions hang on a ring of their own and are counted first, so that the limits and
    // the bundle test below already see them.
    for (const half_edge& edge : ellipse.radius_edges.attached()) {
        ++(edge.holder().is(d_type::major_radius) ? count.major : count.minor);
        ++count.equations;
    }
    if (count.exceeds_freedoms()) return solve_code::none;

    for (const half_edge& edge : ellipse.attached_edges()) {
        const d_node& constraint = edge.constraint();
        if (constraint.bundle) {
            // A bundle places the ellipse only when it is the sole attached edge and there is no
            // radius dimension, as one would already have made `equations` 1.
            const bool alone = count.equations == 0 && ellipse.incident.attached_count() == 1;
            return alone ? solve_code::closed_form : solve_code::none;
        }
        if (constraint.is_dependence() && dependence_second_end(constraint) == &ellipse)
            return solve_code::none;
        // This runs before the edge is counted, so it looks at earlier edges only: the first own
        // parameter passes, and if it is unshared, the next parameter edge on either end leaves
        // the ellipse to a numeric solve.
        if (constraint.is(d_type::curve_parameter) && count.own_parameters.all > 0 &&
            count.own_parameters.shared == 0)
            return std::nullopt;
        count_edge(edge, count);
        // Asked before the limits, so a second contact that also brings the equations to 6 still
        // answers nothing rather than `none`.
        if (count.contacts > 1) return std::nullopt;
        if (count.exceeds_freedoms()) return solve_code::none;
    }

    if (count.contacts == 1)
        return one_contact_has_closed_form(count) ? std::optional(solve_code::closed_form) : std::nullopt;
    // No contact is left at this point. A concentric constraint with an unshared parameter gives 3
    // equations against 2 for the parts, hence `none`; with a shared parameter both are 2 and the
    // form is closed. An ellipse without any constraints gives 0 on both sides and is closed too.
    const bool parts_only = count.radii() + count.angular + count.centre == count.equations;
    return parts_only || count.parameter_edges == 0 ? solve_code::closed_form : solve_code::none;
}

} // namespace rkn
