// What a constraint asks for, and what the geometry gives.
#include "graph/constraints/measure.h"

#include "curves/measure/dependence.h"
#include "curves/measure/dimension_positions.h"
#include "curves/measure/dimension_values.h"
#include "curves/measure/extreme_points.h"
#include "curves/measure/help_positions.h"
#include "curves/measure/relation_values.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/identity_tests.h"
#include "geometry/relations/pair_positions.h"
#include "graph/constraints/parameters/p_node.h"
#include "graph/constraints/sides.h"
#include "graph/unknowns/v_node.h"
#include "host/routed_calls.h"
#include "kinds/splines/conditions/interpolation_condition.h"

#include <cassert>
#include <cmath>

namespace rkn {
namespace {

std::optional<double> if_found(measured_value measured) {
    return measured.found ? std::optional(measured.value) : std::nullopt;
}

// Two points have no sides, so a flipped distance between them changes its sign.
double with_point_flip(const d_node& edge, double value) {
    return edge.data()->side_flipped && edge.first().is_point() && edge.second().is_point() ? -value : value;
}

// The size is the gap between the offsets, and the sign tells whether their order is still the
// recorded one. Offsets of 2 and 5 give 3 when the recorded sign matches their order, and -3 when
// they have changed places.
double measure_offset_pair(d_node& edge) {
    const double first = edge.first().geometry().offset_distance(),
                 second = edge.second().geometry().offset_distance();
    const double gap = std::abs(second - first);
    return edge.data()->current_sign() == offset_order(first, second) ? gap : -gap;
}

// A derivative direction is given as an angle in radians, from -pi to pi: a value of (0, 2) gives
// pi/2. The other kinds give one coordinate, y for the two y derivatives and x for the rest.
double condition_value(const d_node& edge) {
    const vec2 value = edge.condition_object()->value_on_curve();
    if (edge.is(d_type::derivative_direction)) return std::atan2(value.y, value.x);
    return edge.is(d_type::first_derivative_y) || edge.is(d_type::second_derivative_y) ? value.y : value.x;
}

bool lines_changed_sides(d_node& edge) {
    // `refresh_sign_code` writes the new side into the data, so the old state is kept first and
    // put back once the two sides have been compared. The question leaves the recorded side as it
    // was.
    const sign_snapshot before(edge.data());
    const sign_code side = edge.data()->current_sign();
    refresh_sign_code(edge);
    const bool changed = edge.data()->current_sign() != side;
    before.restore();
    return changed;
}

// Every circle is now met on the side opposite to the recorded one.
bool circles_changed_sides(d_node& edge, internal_geometry& a, internal_geometry& b) {
    const sign_code now = sign_code_of_pair(a, b, *edge.data());
    if (!edge.sign.is_set() || now == edge.sign) return false;
    const sign_triple kept = edge.sign.signs(), found = now.signs();
    // An end that is not a circle has no say. For two circles recorded as 1 and -1, finding -1 and
    // 1 is a change, while -1 and -1 is not, since only the first has moved over.
    return (!a.is_circle() || kept.first == -found.first) && (!b.is_circle() || kept.second == -found.second);
}

double signed_by_side(d_node& edge, internal_geometry& a, internal_geometry& b, double value) {
    bool changed = false;
    if (a.is_circle() || b.is_circle()) {
        // Without a table of sides a circle's value goes back as it came, sign included. The other
        // paths drop the sign and set it afresh, so both 4 and -4 become -4 when the side has
        // changed and 4 when it has not.
        if (!edge.sign.is_table()) return value;
        changed = circles_changed_sides(edge, a, b);
    } else {
        changed =
            a.is_line() && b.is_line() ? lines_changed_sides(edge) : measure_help_point(a, b, *edge.data());
    }
    return changed ? -std::abs(value) : std::abs(value);
}

// Two points, or circles taken by their centres, that keep no side are as far apart as they lie, as
// `measure_value` would find. Both kinds have the shape of a point, and the kind is the cheaper to read.
bool is_plain_gap(const d_node& edge, const dimension_data& sides, const internal_geometry& a,
                  const internal_geometry& b) {
    return !edge.sign.is_set() && sides.help_position_count() == 0 && is_point_or_circle(a.kind()) &&
           is_point_or_circle(b.kind());
}

std::optional<double> measure_distance(d_node& edge, internal_geometry& a, internal_geometry& b,
                                       measure_options how, std::optional<double>& hint) {
    // A directed distance is answered before anything else, so the hint is not read for it, and
    // neither the side nor a point flip changes its sign. Where there is an equivalent, that does
    // the measuring along the same direction.
    if (const directed_distance_record directed = distance_direction(edge)) {
        const vec2 along = measuring_direction(directed);
        if (edge.equivalent()) return edge.equivalent()->rule_value(how.use_hint, along);
        return extreme_gap_along_direction(a, b, *edge.data(), along);
    }
    // The hint is read even where the measurement needs none, since a host that is asked sees every reading.
    if (how.use_hint) hint = edge.current_value();
    // Asked through the virtual `sign_record`, which a relation overrides, and not straight from
    // `data()`.
    dimension_data& sides = edge.sign_record();
    const std::optional<double> value = is_plain_gap(edge, sides, a, b)
                                            ? distance(a.generic_point(), b.generic_point())
                                            : if_found(measure_value(a, b, sides, edge.sign, hint));
    if (!value) return std::nullopt;
    // The sign for the side is set first and the flip between points comes last, so a flipped pair
    // of points that has also changed sides comes out positive.
    return with_point_flip(edge, how.signed_by_side ? signed_by_side(edge, a, b, *value) : *value);
}

// The hint is 0, the gap at which a contact holds, and not the constraint's current value as it is
// for a distance.
std::optional<double> measure_contact(d_node& edge, internal_geometry& a, internal_geometry& b,
                                      bool use_hint) {
    return if_found(
        measure_value(a, b, *edge.data(), edge.sign, use_hint ? std::optional(0.0) : std::nullopt));
}

// Finds one position on each curve and measures the gap between them. There is no value when
// `g_normal_positions_near` turns the two down, which differs from a gap of 0.
std::optional<double> measure_normal(const d_node& edge, const internal_geometry& a,
                                     const internal_geometry& b) {
    position_record on_a(a), on_b(b);
    measure_pair_core(a, *edge.data(), on_a);
    measure_pair_core(b, *edge.data(), on_b);
    if (!g_normal_positions_near({a, on_a}, {b, on_b})) return std::nullopt;
    return distance(on_a.point(), on_b.point());
}

// The ends may come in either order, so they are swapped if the first is not the spline. The
// condition index is read untested, so the constraint must carry one.
double measure_control_point(const d_node& edge) {
    const g_node *spline = dependence_first_end(edge), *point = dependence_second_end(edge);
    if (!spline->is_spline_node()) std::swap(spline, point);
    return distance(spline->geometry().spline_control_point(*edge.condition_index()),
                    point->geometry().point_point());
}

// The parameter at which the host has fixed the node that all of this one's sources copy.
double host_parameter_of_chain(const p_node* parameter) {
    while (parameter->source) parameter = parameter->source;
    const dimension_data& data = *parameter->constraint().data();
    // Without a host item, or when the dimension is one-sided, the answer is the parameter of the
    // node at the root of the chain. Otherwise the host is asked for it, on the root's own curve.
    if (!data.host_item || data.is_one_sided()) return parameter->parameter();
    return routed_dimension_parameter(item_ref::of(data.host_item, data.extension_owned),
                                      parameter->curve().geometry().item());
}

// Looks at the original first, then at its copies. When none lies in the partition the original is
// returned all the same, so the result is not null.
g_node* representative_in(const partition* part, g_node& line) {
    g_node& original = line.proxy_original();
    if (original.owner_partition() == part) return &original;
    for (g_node* copy : original.partition_copies())
        if (copy->owner_partition() == part) return copy;
    return &original;
}

// A direction along a line holds while that is a line, and is taken from the line's copy in this partition.
// The record is left naming that copy: those that read the stored record itself, to replace an end, to let
// go of a line that is erased or to compare two dimensions, look for the nodes of this partition.
[[gnu::noinline]] void follow_line_in_partition(d_node& edge, directed_distance_record& directed) {
    if (!directed.line || !directed.line->is_line()) {
        // Empties only the caller's record, so the distance counts as undirected for now. The
        // stored record is kept, and a later call finds the direction again if the node is a line
        // by then.
        directed = {};
        return;
    }
    directed.line = representative_in(edge.owner_partition(), *directed.line);
    edge.data()->set_directed_record(directed);
}

} // namespace

directed_distance_record direction_of_directable(d_node& edge) {
    // An edge with a rule step is treated as undirected, whatever its data records.
    if (edge.has_rule_step()) return {};
    directed_distance_record directed = edge.data()->directed_distance();
    if (directed.follows_line()) follow_line_in_partition(edge, directed);
    return directed;
}

// A free direction is scaled to unit length, so (3, 4) gives (0.6, 0.8). A direction along a line
// is taken as the line gives it, or turned by a right angle for the perpendicular type. An empty
// record also has no line, so callers test for one before they come here.
vec2 measuring_direction(const directed_distance_record& directed) {
    if (!directed.line) return unit(directed.direction);
    const vec2 along = directed.line->geometry().line_direction();
    return directed.type == directed_type::perpendicular_to_line ? perp(along) : along;
}

// ---- Values

double d_node::current_value() {
    double value = 0.0;
    // A constraint that is walked through, such as a relation, has no value of its own to read and
    // gives its target, or 0 while there is none. For the rest, a tied variable comes before the
    // stored value.
    if (walk_through())
        value = target_value().value_or(0.0);
    else if (const v_node* tied = variable())
        value = tied->signed_value();
    else
        value = data()->current_value();
    // Gives the value of an offset pair its side, in keeping with the signed gap that `measure`
    // returns: a stored 3 reads as -3 when the sign is not 1.
    return related_ends && data()->current_sign() != sign_code{1} ? -value : value;
}

std::optional<double> d_node::target_value() {
    const dimension_data& dimension = *data();
    // A distance without sides reaches the dimension's value on its side, as `dimension_target_value` finds
    // it; most constraints are such, and are answered here without the call.
    if (dimension.type() == d_type::distance && !sign.is_set()) {
        // The ends matter only on a flipped side, and are not looked at otherwise.
        const bool flipped_between_points =
            dimension.side_flipped && first().geometry().is_point() && second().geometry().is_point();
        // This short way must give what `dimension_target_value` would for the same distance, so a
        // change to one has to be made in the other.
        return dimension.value_on_side(flipped_between_points);
    }
    return if_found(dimension_target_value(sign, first().geometry(), second().geometry(), dimension));
}

std::optional<double> d_node::measure() {
    // Tested before the type, since a pair of related ends is measured by its offsets whatever
    // else the constraint is.
    if (related_ends) return measure_offset_pair(*this);
    if (is(d_type::curve_parameter)) {
        const p_node* parameter = p_node_at(first_edge());
        return parameter ? parameter->evaluate() : 0.0;
    }
    internal_geometry &a = first().geometry(), &b = second().geometry();
    if (measure_kind() == d_type::angle) return direction_angle(a, b);
    if (condition_object()) return condition_value(*this);
    if (const directed_distance_record directed = distance_direction(*this))
        return extreme_gap_along_direction(a, b, *data(), measuring_direction(directed));
    // Measured without a hint, so the result does not lean on the value that the constraint is
    // meant to have.
    return measure_contact(*this, a, b, false);
}

namespace {

// The geometry of the ends as a measurement takes it: of the ends recorded, or of those the half-edges lie
// at.
struct measured_ends {
    internal_geometry& a;
    internal_geometry& b;
};

// Gives references to the live geometry and not copies, so the result sees later changes to it.
// The recorded ends are dereferenced untested and must both be set when they are asked for.
measured_ends ends_to_measure(d_node& edge, measure_options how) {
    return {(how.use_recorded_ends ? *edge.end_1() : edge.first()).geometry(),
            (how.use_recorded_ends ? *edge.end_2() : edge.second()).geometry()};
}

} // namespace

// Distances and angles give the measured quantity. Most other types give an amount by which the
// constraint fails to hold, with 0 when it does.
std::optional<double> d_node::measured_value(measure_options how) {
    if (related_ends) return measure_offset_pair(*this);
    auto [a, b] = ends_to_measure(*this, how);
    std::optional<double> hint;
    switch (type()) {
    case d_type::distance: return measure_distance(*this, a, b, how, hint);
    case d_type::angle: return current_relation_value(d_type::angle, a, b);
    case d_type::concentric: return distance(a.generic_point(), b.generic_point());
    // With unit directions this is the sine of the angle between them: 0.5 at 30 degrees, and 0
    // for lines that run the same way or opposite ways. The perpendicular case below uses the
    // cosine, which is 0 at a right angle.
    case d_type::parallel: return std::abs(cross(b.generic_direction(), a.generic_direction()));
    case d_type::perpendicular: return std::abs(dot(b.generic_direction(), a.generic_direction()));
    case d_type::coincident:
        // In a bundle the answer is only yes or no. Geometries that are not identical get twice
        // the linear resolution, which is enough to exceed that tolerance but says nothing about
        // how far apart they are.
        if (bundle) return geometries_identical(a, b) ? 0.0 : 2 * res_linear();
        return measure_contact(*this, a, b, how.use_hint);
    case d_type::tangent:
        return equivalent() ? equivalent()->rule_value(how.use_hint)
                            : measure_contact(*this, a, b, how.use_hint);
    case d_type::equal_radius: return std::abs(a.circle_radius() - b.circle_radius());
    case d_type::equal_major_radius: return std::abs(a.ellipse_major_radius() - b.ellipse_major_radius());
    case d_type::equal_minor_radius: return std::abs(a.ellipse_minor_radius() - b.ellipse_minor_radius());
    case d_type::normal: return measure_normal(*this, a, b);
    case d_type::curve_length: return measure();
    case d_type::control_point: return measure_control_point(*this);
    // No value is not the same as 0, which would say that the constraint holds.
    default: return std::nullopt;
    }
}

// For a caller that already has the geometry of the ends. It must be the geometry that `how`
// selects, which only the assertion checks. A hint read on the way is left in `hint` for the
// caller; offset pairs and directed distances leave that untouched.
std::optional<double> measured_distance(d_node& edge, internal_geometry& a, internal_geometry& b,
                                        measure_options how, std::optional<double>& hint) {
    assert(&a == &ends_to_measure(edge, how).a && &b == &ends_to_measure(edge, how).b);
    if (edge.related_ends) return measure_offset_pair(edge);
    return measure_distance(edge, a, b, how, hint);
}

// The base version measures a contact and takes no notice of the direction passed in.
std::optional<double> d_node::rule_value(bool use_hint, vec2) {
    return measure_contact(*this, first().geometry(), second().geometry(), use_hint);
}

std::optional<double> d_node::solve_one_unknown(half_edge& term) {
    // The last constraint of the chain of equivalents solves for all of them, so this comes before
    // any test of the constraint's own type.
    if (equivalent()) return chain_tail().solve_one_unknown(term);
    // Only a fixed parameter is answered here; a free one goes on to the tests below.
    if (is(d_type::curve_parameter))
        if (const p_node* parameter = p_node_at(first_edge()); parameter && parameter->is_fixed())
            return host_parameter_of_chain(parameter);
    return condition_object() ? condition_value(*this) : d_node_base::solve_one_unknown(term);
}

void d_node::set_value(double value, bool final) {
    if (!is(d_type::curve_parameter)) {
        data()->set_value(value);
        // Only a directed distance hands its value on to its equivalent, matching
        // `measure_distance`, which lets the equivalent measure along that direction.
        if (equivalent() && distance_direction(*this)) equivalent()->set_value(value, final);
        return;
    }
    const p_node* parameter = p_node_at(first_edge());
    // A curve parameter is not stored in the data. A final value, or one for a fixed parameter, is
    // dropped without notice.
    if (final || !parameter || parameter->is_fixed()) return;
    // Holds the whole chain of sources at one value. If one parameter copies a second and that a
    // third, setting 0.25 holds the help position of each at 0.25, passing over those that have
    // none.
    for (; parameter; parameter = parameter->source)
        if (help_position* help = parameter->help()) help->hold_at(value);
}

// ---- Help points

which_end end_of(const half_edge& end) {
    // Whatever is not the holder's first half-edge counts as the second, so other half-edges of a
    // constraint, such as a value link, must not be passed in.
    return &end == end.holder().first_half_edge ? which_end::first : which_end::second;
}

help_position* help_for_end(const half_edge& end) {
    return end.holder().data()->help_for(end_of(end), end.node().geometry());
}

position_record* help_position_for_end(const half_edge& end) {
    help_position* help = help_for_end(end);
    return help ? &help->record() : nullptr;
}

std::optional<double> help_parameter_for_end(const half_edge& end) {
    return end.holder().data()->help_parameter_for(end_of(end), end.node().geometry());
}

eval_side help_side_for_end(const half_edge& end) {
    const help_position* help = help_for_end(end);
    return help ? help->side : eval_side::none;
}

void move_help_to(help_position& help, double parameter) {
    // The new parameter is set on a copy, so that the help moves there through `follow` and is not
    // overwritten in place. The hold is lifted before that.
    position_record target = help.record();
    target.reset_increments();
    target.set_parameter(parameter);
    help.record().held = false;
    help.follow(target);
}

std::optional<vec2> help_point_position(d_node& edge, g_node& node, bool reread) {
    // The roots are brought up to date before anything is read, as the nearest points below depend
    // on the geometry of both ends.
    if (reread)
        for (const g_node* end : {&edge.first(), &edge.second()})
            end->original_node().offset_root_node().propagate_geometry(true);
    if (const std::optional<vec2> point = edge.data()->help_point_if_defined(node.geometry())) return point;

    // The recorded ends are tried first, since the node may be one of them without lying at a
    // half-edge.
    const g_node* other = &node == edge.end_1()   ? edge.end_2()
                          : &node == edge.end_2() ? edge.end_1()
                                                  : edge.other_end(node);
    if (!other) return std::nullopt;
    const directed_distance_record directed = distance_direction(edge);
    if (!directed) return g_nearest_points(node.geometry(), other->geometry()).first;
    // The nearest point to a line across the measuring direction is the extreme point along it.
    // With direction (1, 0) and the other end at (5, 2), the witness is the line x = 5, and a unit
    // circle at the origin gets (1, 0), not the point nearest to (5, 2).
    const internal_line witness(other->geometry().generic_point(), perp(measuring_direction(directed)));
    return g_nearest_points(node.geometry(), witness).first;
}

// Gives 0 where there is no help parameter on the node, so the result is not empty and a caller
// cannot tell that case from a parameter of 0.
std::optional<double> d_node::value_at_end(const g_node& node) {
    return data()->help_parameter_on(node.geometry()).value_or(0.0);
}

void d_node::update_help_points() {
    if (!has_help_positions()) return;
    if (!distance_direction(*this)) {
        // The constraint's value guides the refresh only while it is solved and neither end is
        // over-defined; otherwise the value need not agree with the geometry, and the positions
        // are found without it.
        const bool tracks = public_status == d_status::solved &&
                            first().public_status.current != G_OVER_DEFINED &&
                            second().public_status.current != G_OVER_DEFINED;
        refresh_help_positions(first().geometry(), second().geometry(), *data(), sign,
                               tracks ? std::optional(tracked_value()) : std::nullopt);
    }
    d_node& last = chain_tail();
    // Goes on only for a detached constraint whose chain ends in another one that is still
    // attached, and so is the one being solved.
    if (&last == this || !is_fully_detached() || last.is_fully_detached()) return;
    // The last constraint is updated first, or the positions copied from it below would be old
    // ones. An end on which it has no position keeps its own.
    last.update_help_points();
    for (const g_node* end : {&first(), &second()})
        if (const position_record* position = last.data()->help_position_on(end->geometry()))
            data()->follow_position_on(end->geometry(), *position);
}

// Data without help positions has none to report, and its flag, which only a report raises, stays down.
void d_node::report_help_positions() {
    if (has_help_positions()) data()->report_help_positions();
}

void d_node::clear_positions_reported() {
    if (has_help_positions()) data()->positions_reported = false;
}

// Constraints without data are passed over. Each call flips again, so a traversal must come to a
// constraint only once.
void d_node::flip_increments(traversal_mark&) {
    if (data()) data()->flip_increments();
}

void d_node::swap_mode_offsets(traversal_mark&) {
    if (data()) data()->swap_mode_offsets();
}

} // namespace rkn
