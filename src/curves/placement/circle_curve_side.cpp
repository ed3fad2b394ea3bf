/*
 * Keeps the stored side of a circle against a curve in step with where their help point lies now,
 * and tells whether the help points of two or three pairs lie on matching sides. The refresh
 * measures the help point first and then flips the dimension's sign and the sign code together if
 * the circle has changed sides. The agreement tests only read positions, taking the stored help
 * point where there is one and the nearest point otherwise.
 */
#include "curves/placement/circle_curve_side.h"

#include "curves/measure/help_positions.h"
#include "geometry/relations/distances.h"

namespace rkn {
namespace {

bool has_two_sides(const internal_geometry& g) { return g.is(geometry_kind::circle) || g.is_ellipse(); }

bool help_on_far_side(const pair_problem& pair) {
    const vec2 own = pair.placed->generic_point();
    // The help point is far when it lies farther from the placed geometry than the given centre
    // does. With the centre at 0, radius 5 and the placed point at 10, help at 5 gives 5 > 10,
    // near; help at -5 gives 15 > 10, far.
    return distance(record_help_position(pair), own) > distance(own, pair.given->generic_point());
}

} // namespace

bool circle_curve_help_point_rejected(const internal_geometry& first, const internal_geometry& second,
                                      dimension_data& dimension) {
    // The order matters: only a circle against a curve is measured, and the flipped flag is read
    // after the measurement.
    return is_circle_against_curve(first, second, dimension) &&
           measure_help_point(first, second, dimension) && !dimension.help_side_flipped();
}

sign_code circle_curve_side_flip(const internal_geometry& first, const internal_geometry& second,
                                 dimension_data& dimension, sign_code signs) {
    if (signs.is_table() || !is_circle_against_curve(first, second, dimension) ||
        signs.coincides(which_sign::third))
        return signs;
    const circle_side side = circle_side_case(signs, first, second);
    if (side != circle_side::far_side && side != circle_side::inside) return signs;
    // 3 - value swaps the signs 1 and 2. The dimension changes here but the code only in the
    // return value, so a caller must store what it gets back or the two disagree.
    dimension.set_current_sign(sign_code{3 - dimension.current_sign().value});
    dimension.mirrored = true;
    return signs.negated(which_sign::third);
}

sign_code refreshed_circle_sign(const internal_geometry& first, const internal_geometry& second,
                                dimension_data& dimension, sign_code signs) {
    // A table code has no side to flip, and measuring a circle's side of a line leaves the dimension as it
    // found it, so that pair is not measured. Against a curve the measurement may move a help parameter.
    if (signs.is_table() && (first.is_line() || second.is_line())) return signs;
    if (!measure_help_point(first, second, dimension) || dimension.help_side_flipped()) return signs;
    return circle_curve_side_flip(first, second, dimension, signs);
}

void refresh_circle_curve_side(pair_problem& pair) {
    // Reversing a copy only puts the geometries in the order of the dimension's ends. The new
    // signs go into the caller's pair, whose dimension must not be null.
    const pair_problem ordered = pair.first_end ? pair : pair.reversed();
    pair.signs = circle_curve_refreshed_sign(*ordered.placed, *ordered.given, *pair.dimension, pair.signs);
}

vec2 record_help_position(const pair_problem& pair) {
    const auto help = pair.dimension ? pair.dimension->help_point_if_defined(*pair.given) : std::nullopt;
    return help ? *help : g_nearest_points(*pair.given, *pair.placed).first;
}

bool help_sides_agree_three(const pair_problem& a, const pair_problem& b, const pair_problem& c) {
    // Given points have no sides and so agree; a given geometry that is neither point, circle nor
    // ellipse never does. Only the kind of a.given is tested.
    if (!has_two_sides(*a.given)) return a.given->is_point();
    return help_on_far_side(a) == help_on_far_side(b) && help_on_far_side(a) == help_on_far_side(c);
}

bool help_sides_agree_two(const pair_problem& a, const pair_problem& b) {
    if (!has_two_sides(*a.given)) return a.given->is_point();
    const vec2 origin = a.given->generic_point(), centres = origin - b.given->generic_point();
    // The cross products have equal signs when both help points lie on one side of the line
    // through the centres. With centres (0,0) and (4,0), help at (1,2) and (3,1) gives 8 * 4 > 0,
    // agreeing; (3,-1) instead gives 8 * -4, not. A help point on that line, or coinciding
    // centres, gives 0 and so no agreement.
    return cross(record_help_position(a) - origin, centres) *
               cross(record_help_position(b) - origin, centres) >
           0;
}

} // namespace rkn
