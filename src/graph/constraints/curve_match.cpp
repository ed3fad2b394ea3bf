/*
 * Compares curves by what they are built from: the conditions, knots and control points of
 * splines, and the nodes at the far ends of their dependences. The dependence matches compare
 * counts first, then collect the drivers of both curves and seek a partner for each through one
 * shared search that takes the relation (same cluster, pattern step, mirror image or equation) as
 * a parameter. The spline matches pair defining points by index instead, once both members are
 * known to be splines made alike. The remaining tests place a point on a spline by parameter, to
 * tell its ends from its inside.
 */
#include "graph/constraints/curve_match.h"

#include "cascade/match/mirror_queries.h"
#include "cascade/match/pattern_paths.h"
#include "curves/measure/dependence.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/class_ids.h"
#include "graph/constraints/d_predicates.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/unknowns/e_node.h"
#include "graph/walks/marking_walks.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_queries.h"

#include <algorithm>

namespace rkn {
namespace {

// A condition this many parameter resolutions from an end counts as lying at the end.
constexpr double end_margin = 10.0;

spline_g_node* interpolating_spline(const g_node& node) {
    spline_g_node* spline = node_cast<spline_g_node>(node);
    return spline && spline->is_interp_dependent() ? spline : nullptr;
}

// Compares by cluster, so a condition on another node of the point's cluster counts too; a
// condition without geometry matches nothing.
bool passes_through(const interpolation_condition& condition, const g_node& point) {
    const g_node* geometry = condition.interp_geometry();
    return geometry && same_cluster(*geometry, point);
}

// Relies on the conditions standing in rising order of parameter: it goes back from the last and
// gives up at the first that is not at `upper`. With conditions at 0, 0.5, 1 and 1 and `upper` 1,
// it tests the last two and stops at 0.5.
bool ends_at(const spline_g_node& spline, double upper, const g_node& point) {
    for (int i = spline.condition_count() - 1; i >= 0; --i) {
        const interpolation_condition& condition = *spline.condition_at(i);
        if (!spline.geometry().same_parameter_point(condition.parameter, upper)) return false;
        if (passes_through(condition, point)) return true;
    }
    return false;
}

// The parameter of the end at which the knots clamp the spline to that control point.
std::optional<double> clamped_end_at(const spline_g_node& spline, const g_node& point) {
    const spline_geometry& curve = spline.curve();
    const int order = curve.order(), count = spline.control_point_count();
    const bool at_start = spline.control_point_node(0) == &point;
    if (!at_start && spline.control_point_node(count - 1) != &point) return std::nullopt;
    // There are count + order knots, and each end owns `order` of them. With order 4 and 6 control
    // points, the start has knots 0 to 3 and the end has knots 6 to 9.
    const int from = at_start ? 0 : count;
    const double end = curve.knot(at_start ? 0 : count + order - 1);
    // The curve reaches its outermost control point only if all of these knots coincide; one that
    // differs means that there is no clamped end.
    for (int k = from; k < from + order; ++k)
        if (!spline.geometry().same_parameter_point(curve.knot(k), end)) return std::nullopt;
    return end;
}

// The parameter of the end at which the curve passes through the point.
std::optional<double> end_parameter_at(const g_node& curve, const g_node& point) {
    const spline_g_node* spline = node_cast<spline_g_node>(curve);
    if (!spline) return std::nullopt;
    if (const std::optional<double> end = clamped_end_at(*spline, point)) return end;
    const curve_range range = curve.geometry().parameter_range();
    if (!range.bounded) return std::nullopt;

    const int count = spline->condition_count();
    // One pass goes forward from the start, the other backward from the end. The `break` leaves
    // the inner loop alone, so a start without the point still lets the end be tried.
    for (const bool from_start : {true, false})
        for (int i = 0; i < count; ++i) {
            const interpolation_condition& condition = *spline->condition_at(from_start ? i : count - 1 - i);
            if (!curve.geometry().same_parameter_point(condition.parameter,
                                                       from_start ? range.lower : range.upper))
                break;
            if (condition.point == &point) return condition.parameter;
        }
    return std::nullopt;
}

// A parameter that is missing or still free gives false: only a fixed one can contradict the given
// place.
bool is_fixed_elsewhere(const g_node& curve, const d_node& edge, double parameter) {
    const p_node* place = p_node_at_end(curve, edge);
    return place && place->is_fixed() &&
           !curve.geometry().same_parameter_point(place->parameter(), parameter);
}

bool has_help_on_curve(const d_node& edge) {
    const dimension_data& data = *edge.data();
    const internal_geometry &a = edge.first().geometry(), &b = edge.second().geometry();
    return (a.is_curve() && (data.is_one_sided() || data.has_help_position_on(a))) ||
           (b.is_curve() && data.has_help_position_on(b));
}

// Leaves out dependences in which the curve is itself the driver. A driver tied by two dependences
// is listed twice, and the caller's range decides whether detached edges count.
small_vector<g_node*> drivers_of(const g_node& curve, edge_range edges) {
    small_vector<g_node*> drivers;
    for (half_edge& end : edges)
        if (end.constraint().is_dependence() && dependence_first_end(end.constraint()) == &curve)
            drivers.push_back(&end.far_node());
    return drivers;
}

// Looks one way only: two drivers may share a partner, and an unmatched node among the others goes
// unnoticed, hence the counts that callers compare first. No drivers at all gives true.
template <class Matches>
bool each_has_match(const small_vector<g_node*>& drivers, const small_vector<g_node*>& others,
                    Matches matches) {
    return std::all_of(drivers.begin(), drivers.end(), [&](g_node* driver) {
        return std::any_of(others.begin(), others.end(),
                           [&](g_node* other) { return matches(*driver, *other); });
    });
}

// The step that an edge of a pattern structure makes from its first member to its second.
class pattern_step {
public:
    // The edge must belong to a pattern and have both structure members, as all three are
    // dereferenced here.
    explicit pattern_step(d_node& edge)
        : pattern_(*node_cast<pattern_node>(edge.pattern_node())),
          steps_(edge.pattern_multiplier(*edge.structure_member_1(), *edge.structure_member_2())) {}

    bool is_reference(const g_node& node) const { return same_cluster(node, *pattern_.reference()); }
    bool takes(g_node& from, g_node& to) const {
        const std::optional<pattern_path> path = find_link_through(from, to, pattern_, pattern_edges::all);
        return path && same_pattern_step(pattern_, steps_, path->steps);
    }

private:
    pattern_node& pattern_;
    int steps_;
};

// Tests the defining points of the two members, which must be splines made alike. Either may be null.
template <class Test>
bool defining_points_match(const d_node& edge, Test test) {
    const spline_g_node* a = node_cast<spline_g_node>(edge.structure_member_1());
    const spline_g_node* b = node_cast<spline_g_node>(edge.structure_member_2());
    if (!a || !b || same_spline_curve(*a, *b) != spline_match::same) return false;
    // A defining item that is no point becomes null, so each test has to say what a null means.
    const auto point = [](const defining_item& item) {
        return item.node && item.node->is_point() ? item.node : nullptr;
    };
    for (int i = 0, count = spline_defining_count(*a, b); i < count; ++i)
        if (!test(point(spline_defining_node(*a, i, b)), point(spline_defining_node(*b, i, a)))) return false;
    return true;
}

} // namespace

bool interpolates_other_end_inside(d_node& edge) {
    const spline_g_node* spline = interpolating_spline(edge.first());
    // If both ends are interpolating splines, the first is taken as the curve and the second as
    // the point.
    if (!spline) spline = interpolating_spline(edge.second());
    if (!spline) return false;
    const g_node& point = *edge.other_end(*spline);

    const internal_geometry& curve = spline->geometry();
    // The comma sets the order: `extensions_off` is called before the range is read.
    const curve_range range = (extensions_off(curve), curve.parameter_range());
    // With a resolution of 0.000001 the margin is 0.00001, so on a range from 0 to 1 a condition
    // counts as inside from 0.00001 to 0.99999. An unbounded range has no margin to keep.
    const double margin = end_margin * curve.parameter_resolution();
    const auto passes_inside = [&](const interpolation_condition* condition) {
        const double t = condition->parameter;
        return passes_through(*condition, point) &&
               (!range.bounded || (range.lower + margin <= t && t <= range.upper - margin));
    };
    // A point met inside may be met again at the upper end, and that makes the answer false.
    return std::any_of(spline->conditions().begin(), spline->conditions().end(), passes_inside) &&
           !ends_at(*spline, range.upper, point);
}

bool constraints_beside_dependence(d_node& dependence, stack<d_node*>* found) {
    g_node &curve = dependence.first(), &driver = dependence.second();
    node_set like_driver;
    mark_component(driver, like_driver);
    const std::optional<double> end = end_parameter_at(curve, driver);

    bool any = false;
    for (half_edge& at_curve : curve.attached_edges()) {
        d_node& edge = at_curve.constraint();
        const g_node& other = at_curve.far_node();
        if (edge.is_dependence() || edge.is(d_type::control_point) || edge.is_dimension()) continue;
        // The driver itself counts wherever it lies on the curve. Another node marked with it is
        // dropped if its parameter is fixed away from the end where the curve meets the driver;
        // without such an end, none is dropped for its parameter.
        if (!like_driver.is_set(other) || (&other != &driver && end && is_fixed_elsewhere(curve, edge, *end)))
            continue;
        // Without a list the first find settles the answer; with one, the loop goes on to collect
        // them all.
        if (!found) return true;
        found->push(&edge);
        any = true;
    }
    return any;
}

bool ends_share_equation(d_node& edge) {
    if (!has_help_on_curve(edge)) return false;
    node_set equations;
    for (half_edge& term : edge.first().terms.attached())
        if (term.holder().is_e_node()) equations.set(term.holder());
    // The set holds only equations, so the kind of the holder need not be asked again.
    for (half_edge& term : edge.second().terms.attached())
        if (equations.is_set(term.holder())) return true;
    return false;
}

bool same_dependence_drivers(d_node& edge) {
    const g_node &a = edge.first(), &b = edge.second();
    return count_driving_dependences(a, false).all == count_driving_dependences(b, false).all &&
           each_has_match(drivers_of(a, a.all_edges()), drivers_of(b, b.all_edges()), same_cluster);
}

bool pattern_dependence_match(d_node& edge) {
    const g_node &a = *edge.structure_member_1(), &b = *edge.structure_member_2();
    if (count_driver_components(a) != count_driver_components(b)) return false;
    const pattern_step step(edge);
    small_vector<g_node*> moved;
    // A driver in the cluster of the pattern's reference needs no partner. If every driver is one,
    // the list is empty and the match holds.
    for (g_node* driver : drivers_of(a, a.all_edges()))
        if (!step.is_reference(*driver)) moved.push_back(driver);
    return each_has_match(moved, drivers_of(b, b.all_edges()),
                          [&](g_node& x, g_node& y) { return step.takes(x, y); });
}

bool symmetry_dependence_match(d_node& edge) {
    const g_node &a = *edge.structure_member_1(), &b = *edge.structure_member_2();
    if (count_driver_components(a) != count_driver_components(b)) return false;
    // Only attached dependences supply drivers here, whereas the pattern match also takes detached
    // ones.
    return each_has_match(drivers_of(a, a.attached_edges()), drivers_of(b, b.attached_edges()),
                          [&](g_node& x, g_node& y) {
                              // Two variables are compared through their equations instead of
                              // being mirrored; a variable beside any other node still goes to the
                              // mirror test.
                              if (x.is_variable() && y.is_variable())
                                  return variables_equal_by_equation(x, y);
                              return symmetric_about(x, y, edge.symmetry_axis());
                          });
}

bool pattern_spline_match(d_node& edge) {
    const pattern_step step(edge);
    // A null on the first member passes, as does a point at the reference; any other point needs a
    // point opposite it that the step reaches.
    return defining_points_match(
        edge, [&](g_node* p, g_node* q) { return !p || step.is_reference(*p) || (q && step.takes(*p, *q)); });
}

bool symmetry_spline_match(d_node& edge) {
    // A null on either side passes, so only pairs of two points are tested against the axis.
    return defining_points_match(
        edge, [&](g_node* p, g_node* q) { return !p || !q || symmetric_about(p, q, edge.symmetry_axis()); });
}

} // namespace rkn
