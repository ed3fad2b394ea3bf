// Whether the geometry, where it is now, meets a constraint. Every comparison is strict.
#include "curves/measure/dimension_values.h"
#include "curves/measure/relation_values.h"
#include "foundation/scoped_value.h"
#include "geometry/curved/curvature.h"
#include "geometry/curved/parametric.h"
#include "geometry/pattern_geometry.h"
#include "geometry/relations/curve_length.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/symmetry_tests.h"
#include "geometry/rounding_reach.h"
#include "graph/constraints/derivatives/equal_derivative.h"
#include "graph/constraints/kinds/equal_distance.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "host/warnings.h"
#include "kinds/patterns/pattern_node.h"
#include "kinds/splines/conditions/interpolation_condition.h"
#include "partition/partition.h"
#include "resolution/proxy/internal_unknown.h"

#include <cassert>
#include <cmath>
#include <memory>

namespace rkn {
namespace {

constexpr int spline_sample_intervals = 10;

bool within_linear(double error) { return std::abs(error) < res_linear(); }

bool within_angular(double error) { return std::abs(error) < res_angular(); }

bool same_angle(double a, double b) {
    const double difference = std::abs(a - b);
    return within_angular(difference - std::floor(difference / two_pi + 0.5) * two_pi);
}

// A derivative that is only rounding noise is left as it is.
vec2 direction_of(vec2 derivative) {
    return length(derivative) > length_tolerance() ? unit(derivative) : derivative;
}

bool is_free_form(const internal_geometry& g) {
    return g.is(geometry_kind::parametric) || g.is(geometry_kind::spline);
}

bool splines_agree(const internal_geometry& a, const internal_geometry& b) {
    const curve_range range = a.parameter_range();
    for (int i = 0; i <= spline_sample_intervals; ++i) {
        const double t = range.lower + range.width() * i / spline_sample_intervals;
        if (distance(a.point_at(t), b.point_at(t)) > res_linear()) return false;
    }
    return true;
}

// The host knows a pattern only by its reference: a circular pattern turns about the reference's centre, and
// a linear one runs along its line. A pattern that the solve leaves where it began keeps the centre or
// direction that it took from the reference then, though the reference may have moved on since.
bool pattern_on_its_reference(const internal_geometry& pattern, const g_node& reference) {
    if (pattern.is(geometry_kind::circular_pattern))
        return within_linear(distance(pattern.pattern_centre(), reference.geometry().generic_point()));
    if (!reference.is_line()) return true;
    return within_angular(cross(pattern.pattern_direction(), reference.geometry().generic_direction()));
}

// The pattern's step, count and sense about the reference's centre or along its direction.
std::unique_ptr<pattern_geometry> pattern_placed_on(const pattern_geometry& own, const g_node& reference) {
    std::unique_ptr<pattern_geometry> placed;
    if (own.is(geometry_kind::circular_pattern))
        placed = std::make_unique<circular_pattern_geometry>(nullptr, reference.geometry().generic_point());
    else
        placed = std::make_unique<linear_pattern_geometry>(nullptr, reference.geometry().generic_direction());
    placed->store_pattern_value(own.pattern_value());
    placed->count = own.count;
    placed->orientation = own.orientation;
    placed->orientation_known = own.orientation_known;
    placed->turn_divisor = own.turn_divisor;
    return placed;
}

// Whether b is the instance `steps` steps on from a of the pattern as the host sees it: on its reference.
bool is_instance_about_the_reference(const internal_geometry& a, const internal_geometry& b,
                                     const g_node& pattern, int steps) {
    const auto* tied = node_cast<pattern_node>(pattern);
    const g_node* reference = tied ? tied->reference() : nullptr;
    const internal_geometry& own = pattern.geometry();
    if (!reference || !own.as_pattern() || pattern_on_its_reference(own, *reference))
        return is_pattern_instance(a, b, own, steps);
    return is_pattern_instance(a, b, *pattern_placed_on(*own.as_pattern(), *reference), steps);
}

// One test of one constraint.
class satisfaction {
public:
    satisfaction(d_node& edge, check_options how)
        : edge_(edge), data_(*edge.data()), how_(how),
          a_((how.ends == check_ends::recorded ? *edge.end_1() : edge.first()).geometry()),
          b_((how.ends == check_ends::recorded ? *edge.end_2() : edge.second()).geometry()) {}

    bool holds() const;
    bool met_only_beyond_circle_side() const;

private:
    // `read` is the constraint's value where the measurement read it already.
    double target(std::optional<double> read = std::nullopt) const;
    bool measurement_holds() const;
    bool keeps_circle_side(double measured) const;
    bool symmetry_edge_holds() const;
    bool pattern_edge_holds() const;
    bool parameters_equal() const;
    bool normal_stays_at_fixed_parameters() const;
    bool crosses_at_a_right_angle() const;
    bool square_at_kept_places() const;
    bool line_touches_at_corner() const;
    // The place kept on the curve, if it lies on the curve and on neither side of a break.
    const position_record* place_kept_on(const internal_geometry& curve) const;
    bool derivatives_equal() const;
    bool parameter_edge_holds() const;
    bool curve_length_holds() const;
    bool condition_holds() const;

    d_node& edge_;
    dimension_data& data_;
    check_options how_;
    internal_geometry& a_;
    internal_geometry& b_;
};

bool satisfaction::holds() const {
    switch (edge_.type()) {
    case d_type::dependence:
    case d_type::simple_dependence: return true;
    case d_type::relative_position:
        return within_linear(distance(generic_point_difference(b_, a_), edge_.relation_point(true)));
    case d_type::symmetric:
        return a_.is(geometry_kind::parametric) || is_mirror_image(a_, b_, edge_.symmetry_axis()->geometry());
    case d_type::symmetry_member:
    case d_type::symmetry_axis: return symmetry_edge_holds();
    case d_type::midpoint:
        return equidistant_from_point(a_, b_, edge_.mid_geometry()->geometry(), res_linear());
    case d_type::midpoint_end:
    case d_type::midpoint_centre:
        return equidistant_from_point(edge_.structure_member_1()->geometry(),
                                      edge_.structure_member_2()->geometry(),
                                      edge_.structure_axis()->geometry(), res_linear());
    case d_type::patterned:
        return is_free_form(a_) || is_instance_about_the_reference(a_, b_, *edge_.pattern_node(),
                                                                   data_.pattern_multiplier(a_, b_));
    case d_type::pattern_member: return pattern_edge_holds();
    case d_type::equal_distance:
        return within_linear(static_cast<equal_distance_d_node&>(edge_).distance_difference(
            how_.ends == check_ends::recorded));
    case d_type::equal_parameter: return parameters_equal();
    case d_type::normal: return normal_stays_at_fixed_parameters() && crosses_at_a_right_angle();
    case d_type::curve_parameter: return parameter_edge_holds();
    case d_type::curve_length: return curve_length_holds();
    default: break;
    }
    if (edge_.is_equal_derivative()) return derivatives_equal();
    if (equal_derivative_link* link = edge_.derivative_link())
        return link->source->check_satisfied({how_.pass, how_.warn});
    return is_spline_condition_d_type(edge_.type()) ? condition_holds() : measurement_holds();
}

double satisfaction::target(std::optional<double> read) const {
    // Read again, the value would be the same unless the host is asked for it, and the host sees every
    // reading.
    if (!edge_.value_link()) return read && !current_context->ask_host_values ? *read : edge_.current_value();
    const internal_unknown& unknown = *edge_.shared_unknown();
    return unknown.has_value() || how_.pass == check_pass::shared_value_only ? unknown.value
                                                                             : edge_.current_value();
}

// A distance is judged by its size alone, so the side it lies on is looked for only where the search may
// leave a trace. Between points and lines it reads the geometry and puts the dimension's sides back.
bool side_leaves_no_trace(const internal_geometry& a, const internal_geometry& b) {
    const auto point_or_line = [](const internal_geometry& g) { return g.is_point() || g.is_line(); };
    return point_or_line(a) && point_or_line(b) && !(a.is_line() && b.is_line());
}

bool satisfaction::measurement_holds() const {
    // Only a distance is signed by its side.
    const bool is_distance = edge_.is(d_type::distance);
    const measure_options how{.use_hint = true,
                              .signed_by_side = is_distance && !side_leaves_no_trace(a_, b_),
                              .use_recorded_ends = how_.ends == check_ends::recorded};
    std::optional<double> read;
    const std::optional<double> measured =
        is_distance ? measured_distance(edge_, a_, b_, how, read) : edge_.measured_value(how);
    if (!measured) return false;
    if (edge_.is(d_type::angle)) return same_angle(*measured, target());
    if (edge_.is_angular()) return within_angular(*measured);
    if (edge_.measure_kind() != d_type::distance) return within_linear(*measured);
    return keeps_circle_side(*measured) && within_linear(std::abs(*measured) - std::abs(target(read))) &&
           (!data_.tangent_kept || tangent_alignment_holds(data_, a_, b_, edge_.sign, res_linear())) &&
           line_touches_at_corner();
}

// At a corner of a curve a line touches only in a direction that lies between the curve's two tangents there.
// In any other direction it crosses the curve at the corner, though it passes through the place kept on the
// curve, which is all that the measurement checks.
bool satisfaction::line_touches_at_corner() const {
    if (!edge_.is(d_type::tangent) || a_.is_line() == b_.is_line()) return true;
    const internal_geometry& line = a_.is_line() ? a_ : b_;
    const internal_geometry& curve = &line == &a_ ? b_ : a_;
    if (!curve.is_curve()) return true;
    const position_record* place = place_kept_on(curve);
    if (!place) return true;
    const double t = place->parameter();
    const std::optional<discontinuity_hit> hit = discontinuity_at_parameter(curve, t);
    if (!hit || !hit->corner) return true;
    const vec2 across = perp(unit(line.line_direction()));
    const double arriving = dot(across, unit(curve.derivative_at(t, eval_side::below)));
    const double leaving = dot(across, unit(curve.derivative_at(t, eval_side::above)));
    const double tolerance = res_angular();
    // Heading towards the line as it arrives and away from it as it leaves, the curve stays on one side.
    return (arriving > -tolerance && leaving < tolerance) || (arriving < tolerance && leaving > -tolerance);
}

const position_record* satisfaction::place_kept_on(const internal_geometry& curve) const {
    const position_record* place = data_.help_position_on(curve);
    return place && place->on_curve() && data_.side_on(curve) == eval_side::none ? place : nullptr;
}

// Whether a distance to a circle measures `measured` on the side that it is to keep.
bool satisfaction::keeps_circle_side(double measured) const {
    const bool on_circle = edge_.first().is_circle() || edge_.second().is_circle();
    if (!edge_.is(d_type::distance) || !on_circle || !edge_.sign.is_table() || distance_direction(edge_))
        return true;
    const double on_side = measure_pair_general(pair_of(edge_));
    return std::abs(std::abs(measured) - std::abs(on_side)) < res_linear();
}

// The value is met as the rows measure it, but on the rim that the sides do not name.
bool satisfaction::met_only_beyond_circle_side() const {
    const measure_options how{.use_hint = true, .signed_by_side = true};
    std::optional<double> read;
    const std::optional<double> measured = measured_distance(edge_, a_, b_, how, read);
    return measured && within_linear(std::abs(*measured) - std::abs(target(read))) &&
           !keeps_circle_side(*measured);
}

bool satisfaction::symmetry_edge_holds() const {
    const g_node& member = edge_.is(d_type::symmetry_member) ? edge_.first() : *edge_.structure_member_1();
    const internal_geometry &own = member.geometry(), &image = edge_.structure_partner(member)->geometry();
    const internal_geometry& axis = edge_.symmetry_axis()->geometry();
    if (own.is(geometry_kind::parametric)) return true;
    if (own.is_point() && edge_.relates_positions() && edge_.relates_directions())
        return within_linear(distance(point_mirror_in_line(own.point_point(), axis), image.point_point()));
    return (!edge_.relates_positions() || symmetric_positions(own, image, axis, res_linear())) &&
           (!edge_.relates_directions() || symmetric_directions(own, image, axis, res_angular()));
}

bool satisfaction::pattern_edge_holds() const {
    const g_node &first = *edge_.structure_member_1(), &second = *edge_.structure_member_2();
    const internal_geometry &from = first.geometry(), &to = second.geometry();
    if (is_free_form(from)) return true;
    const internal_geometry& pattern = edge_.pattern_node()->geometry();
    const int steps = edge_.pattern_multiplier(first, second);
    return (!edge_.relates_positions() || pattern_spacing_test(from, to, pattern, steps, res_linear())) &&
           (!edge_.relates_directions() ||
            pattern_alignment_test(from, to, pattern, steps, res_linear(), res_angular()));
}

// A parameter that cannot be evaluated is not judged.
bool satisfaction::parameters_equal() const {
    const p_node &p = *edge_.first_p_node(), &q = *edge_.second_p_node();
    const bool smooth = p.side() == eval_side::none && q.side() == eval_side::none;
    const std::optional<double> s = smooth ? p.evaluate() : p.parameter(),
                                t = smooth ? q.evaluate() : q.parameter();
    if (!s || !t) return true;
    const curve_frame at_p = a_.frame_at(*s, p.side()), at_q = a_.frame_at(*t, q.side());
    return within_linear(distance(at_p.point, at_q.point)) &&
           (!smooth || within_angular(cross(direction_of(at_p.first), direction_of(at_q.first))));
}

bool satisfaction::normal_stays_at_fixed_parameters() const {
    for (const g_node* end : {&edge_.first(), &edge_.second()}) {
        const p_node* parameter = p_node_at_end(*end, edge_);
        if (!parameter || !parameter->is_fixed()) continue;
        if (!end->geometry().same_parameter_point(edge_.value_at_end(*end).value_or(0.0),
                                                  parameter->parameter()))
            return false;
    }
    return true;
}

// A line runs through a circle's centre, and two circles meet with their radii at a right angle. A circle
// within the resolution of its centre has no radius to cross, so nothing misses a normal to it. Where
// ellipses and curves cross, the places kept on them say where, and they run at a right angle there.
bool satisfaction::crosses_at_a_right_angle() const {
    const auto plain_circle = [](const internal_geometry& g) { return g.is(geometry_kind::circle); };
    const auto too_small = [](const internal_geometry& circle) {
        return std::abs(circle.circle_radius()) < res_linear();
    };
    // A line crosses a circle at a right angle only through its centre, which a circle of no radius is.
    const auto through_centre = [&](const internal_geometry& line, const internal_geometry& circle) {
        return within_linear(point_distance_to_g(circle.generic_point(), line));
    };
    if (a_.is_line() && plain_circle(b_)) return through_centre(a_, b_);
    if (plain_circle(a_) && b_.is_line()) return through_centre(b_, a_);
    if ((plain_circle(a_) && too_small(a_)) || (plain_circle(b_) && too_small(b_))) return true;
    if (a_.is_curve() || b_.is_curve()) return square_at_kept_places();
    if (!plain_circle(a_) || !plain_circle(b_)) return true;
    return within_linear(length(generic_point_difference(a_, b_)) -
                         std::hypot(a_.circle_radius(), b_.circle_radius()));
}

// The place kept on the curve lies on the other, and the curve's tangent there is square to the other's: a
// line's direction, a circle's tangent on the ray from its centre through that place, or another curve's at
// the place kept on it. Where no place is kept, or the curve has a corner there, the feet are not known.
bool satisfaction::square_at_kept_places() const {
    const internal_geometry& curve = a_.is_curve() ? a_ : b_;
    const internal_geometry& other = &curve == &a_ ? b_ : a_;
    const position_record* foot = place_kept_on(curve);
    if (!foot) return true;
    const vec2 at = foot->point();
    struct crossing {
        double gap;
        vec2 tangent;
    };
    const auto crossing_of_other = [&]() -> std::optional<crossing> {
        if (other.is_line()) return crossing{signed_distance_from_line(at, other), other.line_direction()};
        if (other.is(geometry_kind::circle))
            return crossing{distance(at, other.circle_center()) - std::abs(other.circle_radius()),
                            other.tangent_at(position_record(at))};
        const position_record* there = other.is_curve() ? place_kept_on(other) : nullptr;
        if (!there) return std::nullopt;
        return crossing{distance(at, there->point()), other.tangent_at(*there)};
    };
    const std::optional<crossing> across = crossing_of_other();
    const vec2 along = curve.tangent_at(*foot);
    // A curve that stands still at the place has no tangent to be square to.
    if (!across || !is_finite(along) || !is_finite(across->tangent)) return true;
    // Each foot lies within the resolution of the point where they meet.
    return std::abs(across->gap) < 2 * res_linear() && within_angular(dot(along, across->tangent));
}

bool satisfaction::derivatives_equal() const {
    const help_parameters found = edge_.help_points();
    const auto parameter = [&](std::optional<double> t, const half_edge& end) {
        return t ? *t : help_parameter_for_end(end).value_or(0.0);
    };
    const double s = parameter(found.first, edge_.first_edge()),
                 t = parameter(found.second, edge_.second_edge());
    const eval_side side_a = data_.side_for(which_end::first, a_),
                    side_b = data_.side_for(which_end::second, b_);
    const double sense = data_.aligned ? 1.0 : -1.0;
    if (edge_.is(d_type::equal_curvature))
        return within_linear(sense * curvature_at(a_, s, side_a) - curvature_at(b_, t, side_b));

    const std::optional<vec2> u = compared_vector(edge_.type(), a_, s, side_a);
    const std::optional<vec2> v = compared_vector(edge_.type(), b_, t, side_b);
    if (!u || !v) return false;
    if (edge_.is(d_type::equal_direction)) return same_angle(angle_of(sense * *u), angle_of(*v));
    const vec2 error = sense * *u - *v;
    return within_linear(error.x) && within_linear(error.y);
}

bool satisfaction::parameter_edge_holds() const {
    const p_node* parameter = p_node_at(edge_.first_edge());
    if (!parameter) return true;
    d_node& owner = parameter->constraint();
    for (const g_node* end : {&owner.first(), &owner.second()})
        if (owner.data()->side_on(end->geometry()) != eval_side::none) return owner.check_satisfied();

    const double t = parameter->parameter();
    const std::optional<double> s = parameter->evaluate();
    if (!s) return true;
    if (equal_derivative_link* link = owner.derivative_link())
        return link->same_quantity_at(t, *s, res_linear(), res_angular());
    if (!within_linear(distance(position_record(a_, t).point(), position_record(a_, *s).point())))
        return false;
    return a_.parameter_in_gap(t) || a_.parameter_in_gap(*s) ||
           within_angular(cross(direction_of(a_.derivative_at(t)), direction_of(a_.derivative_at(*s))));
}

bool satisfaction::curve_length_holds() const {
    const help_parameters found = edge_.help_points();
    if (!found.first || !found.second) return false;
    const std::optional<double> length =
        curve_length_between(a_, *found.first, *found.second, length_method::chords);
    return length && within_linear(target() - *length);
}

bool satisfaction::condition_holds() const {
    const interpolation_condition& condition = *edge_.condition_object();
    const curve_frame frame = a_.frame_at(condition.parameter);
    const v_node* variable = edge_.variable();
    const double wanted = variable ? variable->signed_value() : condition.vector.x;
    switch (edge_.type()) {
    case d_type::derivative_direction: {
        const vec2 direction = variable ? vec2{std::cos(wanted), std::sin(wanted)} : unit(condition.vector);
        return within_angular(cross(direction_of(frame.first), direction));
    }
    case d_type::derivative_length: return within_linear(length(frame.first) - wanted);
    case d_type::curvature: {
        const double speed = length(frame.first);
        return within_linear(cross(frame.first, frame.second) / (speed * speed * speed) - wanted);
    }
    case d_type::first_derivative: return within_linear(distance(frame.first, condition.vector));
    case d_type::second_derivative: return within_linear(distance(frame.second, condition.vector));
    case d_type::first_derivative_x: return within_linear(frame.first.x - wanted);
    case d_type::first_derivative_y: return within_linear(frame.first.y - wanted);
    case d_type::second_derivative_x: return within_linear(frame.second.x - wanted);
    default: return within_linear(frame.second.y - wanted);
    }
}

// A distance between the nodes that it was made between, two points or a point and a line, that keeps no
// side, follows no direction, has no help position and shares no value: most constraints of a large sketch
// are such. `satisfaction` finds one met where it measures its value, on either side, and reads nothing else
// that could change that; `plain_distance_holds` tests that alone, with the same readings. Where the host is
// asked for values the test goes the long way, which asks the host the same questions.
bool is_plain_distance(d_node& edge) {
    static_assert(!is_equal_derivative_d_type(d_type::distance) &&
                  !is_spline_condition_d_type(d_type::distance) &&
                  measure_kind(d_type::distance) == d_type::distance);
    const dimension_data* data = edge.data();
    if (!edge.is(d_type::distance) || !data || !edge.at_recorded_ends() || edge.related_ends ||
        current_context->ask_host_values)
        return false;
    // The node and its geometry are of one kind.
    const auto point_or_line = [](const g_node& end) {
        return end.is_point() ? end.geometry().is_point() : end.is_line() && end.geometry().is_line();
    };
    const g_node &first = edge.first(), &second = edge.second();
    if (!point_or_line(first) || !point_or_line(second) || (first.is_line() && second.is_line()))
        return false;
    if (edge.sign.is_set() || data->may_be_directed() || data->tangent_kept) return false;
    return !edge.derivative_link() && !edge.value_link() && !edge.is_angular() &&
           edge.sign_record().help_position_count() == 0;
}

// Two such points measure the gap between them, as `measured_distance` finds it. A point and a line measure
// the point's distance across the line, which the measurement signs by the dimension's side, and only its
// size is compared. At a value of no size the measurement may answer the value itself, so that goes the long
// way.
bool plain_distance_holds(d_node& edge) {
    internal_geometry &a = edge.first().geometry(), &b = edge.second().geometry();
    if (a.is_point() && b.is_point())
        return within_linear(distance(a.generic_point(), b.generic_point()) - std::abs(edge.current_value()));
    if (const double value = edge.current_value(); std::abs(value) >= res_linear()) {
        const internal_geometry &point = a.is_point() ? a : b, &line = a.is_point() ? b : a;
        const double across = signed_distance_from_line(point.generic_point(), line);
        return within_linear(std::abs(across) - std::abs(value));
    }
    std::optional<double> read;
    const std::optional<double> measured = measured_distance(edge, a, b, {.use_hint = true}, read);
    return measured && within_linear(std::abs(*measured) - std::abs(*read));
}

bool holds_where_it_is(d_node& edge, check_options how) {
    const bool plain = is_plain_distance(edge);
    const bool holds = plain ? plain_distance_holds(edge) : satisfaction(edge, how).holds();
    assert(!plain || holds == satisfaction(edge, how).holds());
    return holds;
}

// How far out the numbers of the geometry that the test may read lie, as the host holds them or where they
// are placed: the ends, as they stand and as recorded, and what a structure, an equal distance or a midpoint
// brings in. The host's numbers also keep the rounding of the farthest place that they were moved from.
// A copy that stands in for a node counts where that node is placed: the host is handed the node, not the
// copy, and a copy that a set scaled about a point of its line took far along the line is placed there in
// numbers whose rounding the node's own never carry.
double reach_of(const d_node& edge, coords where) {
    double reach = 0.0;
    for (const g_node* node :
         {&edge.first(), &edge.second(), edge.end_1(), edge.end_2(), edge.third_end(), edge.fourth_end(),
          edge.mid_geometry(), edge.structure_axis(), edge.structure_member_1(), edge.structure_member_2()}) {
        if (!node) continue;
        const g_node& placed = where == coords::current ? node->original_node() : *node;
        reach = std::max(reach, rounding_reach(placed.geometry(), where));
        if (where == coords::base)
            reach =
                std::max({reach, node->farthest_held_place(), node->original_node().farthest_held_place()});
    }
    return reach;
}

// Geometry held or placed so far out that its numbers cannot keep the resolution meets the constraint to
// their rounding: nothing nearer could be handed to the host.
bool holds_to_the_rounding(d_node& edge, check_options how) {
    const double resolution =
        length_resolution_brought_back(reach_of(edge, coords::base), reach_of(edge, coords::current));
    if (resolution <= res_linear()) return false;
    resolutions coarser = *current_resolutions;
    coarser.linear = resolution;
    const scoped_value<const resolutions*> scope(current_resolutions, &coarser);
    return holds_where_it_is(edge, how);
}

// Whether an end of the constraint lies on a copy that stands for the node it was made between and differs
// from it.
bool ends_left_behind_by_proxy(const d_node& edge, bool in_any_evaluation) {
    // A proxy is made after the node it stands for, so no node is its own proxy: an end that is still the
    // recorded node is not left behind.
    if (edge.at_recorded_ends()) return false;
    const partition* part = edge.owner_partition();
    if (!part || (!in_any_evaluation && part->kind != evaluation_kind::re_evaluation &&
                  part->kind != evaluation_kind::old_re_evaluation))
        return false;
    const auto differs = [&](const g_node& at_edge, const g_node* recorded) {
        if (&at_edge == recorded) return false;
        const bool stands_for =
            at_edge.proxied_node() == recorded || (in_any_evaluation && &at_edge.original_node() == recorded);
        return stands_for && !geometries_identical(recorded->geometry(), at_edge.geometry());
    };
    return differs(edge.first(), edge.end_1()) || differs(edge.second(), edge.end_2());
}

// A re-evaluation may leave a node behind the proxy that was solved in its place. So may any evaluation
// in which the node could not follow its proxy, or another internal copy of it, and the host is shown the
// node. A constraint that was split into others is measured where their ends are, which may be such copies.
bool left_behind_by_proxy(const d_node& edge, bool in_any_evaluation) {
    if (ends_left_behind_by_proxy(edge, in_any_evaluation)) return true;
    for (const d_node* part : edge.measured_parts())
        if (part && ends_left_behind_by_proxy(*part, in_any_evaluation)) return true;
    return false;
}

} // namespace

bool met_beyond_the_centre(d_node& edge) {
    const g_node &a = edge.first(), &b = edge.second();
    const bool line_and_circle = (a.is_line() && b.is_circle()) || (a.is_circle() && b.is_line());
    if (!edge.is(d_type::distance) || !line_and_circle) return false;
    return satisfaction(edge, {}).met_only_beyond_circle_side();
}

bool d_node::check_satisfied(check_options how) {
    const bool at_current_ends =
        how.ends == check_ends::current || how.ends == check_ends::current_and_left_behind;
    if (at_current_ends && left_behind_by_proxy(*this, how.ends == check_ends::current_and_left_behind) &&
        !check_satisfied({how.pass, how.warn, check_ends::recorded}))
        return false;
    if (constrained_solve_flag()) return true;
    if (bundle && first().is_parametric_or_spline()) {
        const bool splines = first().is(geometry_kind::spline) && second().is(geometry_kind::spline);
        return !splines || splines_agree(first().geometry(), second().geometry());
    }
    const bool holds = holds_where_it_is(*this, how) || holds_to_the_rounding(*this, how);
    if (!holds && how.warn) write_warning("*** WARNING - Internal d_node not satisfied ***");
    return holds;
}

} // namespace rkn
