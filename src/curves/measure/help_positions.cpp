/*
 * Works out the place on a geometry from which a dimension is measured, and tests built on such
 * places. A curve takes its place from a stored help parameter, other shapes from a help point
 * that is moved with the geometry and then dropped onto it, and a geometry without a help position
 * falls back on its own point. The remaining functions ask whether capturing a pair's side afresh
 * would change the dimension's sign code, and whether positions reached through different
 * dimensions agree.
 */
#include "curves/measure/help_positions.h"

#include "curves/measure/dimension_positions.h"
#include "curves/measure/start_position.h"
#include "curves/pairs/curve_sides.h"
#include "curves/pairs/shape_pair.h"
#include "geometry/curved/parametric.h"
#include "host/context.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

constexpr double one_degree = pi / 180;

// The false result tells the caller that the position came from the geometry and not from the
// dimension, although it has been filled in.
bool use_own_point(const internal_geometry& geometry, position_record& position) {
    position.set_point(geometry.generic_point());
    return false;
}

// Without a parameter of its own the dimension lends the one in its help position. A held help
// position makes the result held too, but one that is not held leaves the flag as it was.
bool use_help_parameter(std::optional<double> parameter, const position_record& help,
                        position_record& position) {
    position.set_parameter(parameter.value_or(help.parameter()));
    if (help.is_held()) position.held = true;
    return true;
}

// The motion is applied only while current coordinates are mapped; an identity within rounding is
// skipped, which leaves the point's digits untouched.
vec2 carried(vec2 point, const transform& motion) {
    const bool moves = is_mapped(coords::current) && !motion.is_identity(precision::rounding);
    return moves ? motion.apply_point(point) : point;
}

// When the closest-point search fails, the point is returned as it came, so callers get a usable
// point that may lie off the geometry.
vec2 projected(vec2 point, const internal_geometry& geometry) {
    const closest_point nearest = g_closest_point(point, geometry);
    return nearest.found ? nearest.point : point;
}

// A circle of no size that already touches has no side to lose.
bool tangent_already_touching(const internal_geometry& first, const internal_geometry& second,
                              const dimension_data& dimension) {
    // If neither geometry is a circle this refers to `second`, and the `is_circle` test below then
    // ends the matter.
    const internal_geometry& circle = first.is_circle() ? first : second;
    if (dimension.type() != d_type::tangent || !circle.is_circle() ||
        std::abs(circle.circle_radius()) >= res_linear())
        return false;
    return !is_free_form(second) && geometries_touch(first, second);
}

// The shapes of a pair as `capture_side` tells them apart: an ellipse at either end counts as `other`.
shape_pair side_shapes(const internal_geometry& placed, const internal_geometry& given) {
    if (is_ellipse_or_its_offset(placed.kind()) || is_ellipse_or_its_offset(given.kind()))
        return shape_pair::other;
    return shapes_of(placed, given);
}

// Two points, two lines and the pairs with an ellipse have no side to capture.
bool has_side_to_capture(shape_pair shapes) {
    return shapes != shape_pair::point_point && shapes != shape_pair::line_line &&
           shapes != shape_pair::other;
}

// `shapes` are those of `side_shapes`.
void capture_side(const pair_problem& pair, shape_pair shapes) {
    switch (shapes) {
    case shape_pair::point_line: return capture_side_point_line(pair);
    case shape_pair::line_point: return capture_side_line_point(pair);
    case shape_pair::point_curve: return help_point_point_curve(pair);
    case shape_pair::line_curve: return help_point_line_curve(pair);
    case shape_pair::curve_point: return help_point_curve_point(pair);
    case shape_pair::curve_line: return help_point_curve_line(pair);
    case shape_pair::curve_curve: return help_point_curve_curve(pair);
    default: return;
    }
}

} // namespace

bool measure_pair_core(const internal_geometry& geometry, const dimension_data& dimension,
                       position_record& position) {
    const position_record* help = dimension.help_position_on(geometry);
    if (!help) return use_own_point(geometry, position);
    if (is_curve_shape(geometry))
        return use_help_parameter(dimension.help_parameter_on(geometry), *help, position);

    vec2 point = dimension.help_point_on(geometry);
    // The point has to be carried before it is projected: projecting first would drop it onto the
    // moved geometry from its old place and pick the wrong nearest point.
    if (!current_context->help_points_as_stored)
        point = projected(carried(point, geometry.mode_transform()), geometry);
    position.set_point(point);
    return true;
}

bool measure_pair_core_by_side(const internal_geometry& geometry, const dimension_data& dimension,
                               bool first_end, position_record& position) {
    if (is_curve_shape(geometry)) {
        // A one-sided dimension is asked by end, not by geometry, because a lookup by geometry
        // could not tell two ends on the same curve apart.
        if (!dimension.is_one_sided()) return measure_pair_core(geometry, dimension, position);
        const which_end end = first_end ? which_end::first : which_end::second;
        return use_help_parameter(dimension.help_parameter_of_end(end), *dimension.help_position_of_end(end),
                                  position);
    }
    const position_record* help = dimension.help_position_on(geometry);
    if (!help) return use_own_point(geometry, position);

    // The base coordinates are read here, so the motion chosen below is the one that brings the
    // point to where the geometry is now.
    vec2 point = help->point(coords::base);
    if (!current_context->help_points_as_stored) {
        const bool composed = in_incremental_mode() && !current_position_settings->re_evaluating;
        point = carried(point, composed ? geometry.mode_transform() : geometry.reported_mode_record());
        const bool flipped = first_end ? dimension.first_end_flipped : dimension.second_end_flipped;
        // A flipped end on a circle uses the opposite point: with the centre at (2, 0), a help
        // point at (5, 0) becomes (-1, 0). This comes before projection, which then corrects the
        // distance from the centre.
        if (flipped && geometry.is_circle()) point = 2 * geometry.circle_center() - point;
        point = projected(point, geometry);
    }
    position.set_point(point);
    return true;
}

vec2 attach_point(const internal_geometry& geometry, const dimension_data* dimension) {
    return start_position(geometry, dimension).position.point();
}

void store_found_parameter(const internal_geometry& curve, dimension_data* dimension, double t) {
    if (dimension) dimension->set_help_parameter_increment_on(curve, t);
}

bool measure_help_point(const internal_geometry& first, const internal_geometry& second,
                        dimension_data& dimension, bool effective) {
    if (dimension.type() == d_type::coincident) return false;
    const shape_pair shapes = side_shapes(first, second);
    if (!has_side_to_capture(shapes) || tangent_already_touching(first, second, dimension)) return false;
    // The old code has to be read before the capture, which writes its result into the dimension
    // itself.
    const sign_code before = effective ? dimension.effective_sign() : dimension.current_sign();
    // The snapshot is what lets the capture run on the real dimension; `restore` below puts the
    // signs back.
    const sign_snapshot saved(&dimension);
    {
        // The inner block limits both suspensions to the capture, so they have ended before the
        // signs are compared and restored.
        const cache_suspension first_afresh(first), second_afresh(second);
        capture_side({0.0, &first, &second, &dimension}, shapes);
    }
    // This must be read before `restore`, or the captured code would be lost and the comparison
    // would see the old one.
    const sign_code after = dimension.current_sign();
    saved.restore();
    return before != after;
}

bool positions_agree_three(const internal_geometry& g1, const internal_geometry& g2,
                           const internal_geometry& g3, const internal_geometry& g4, measured_link a,
                           measured_link b, measured_link c) {
    // g2 and g4 each belong to two links and so get two records, one per link, which can then be
    // compared. The comparisons run only if all three links were placed as asked, since the
    // records mean nothing otherwise.
    position_record a1(g1), a2(g2), b2(g2), b4(g4), c3(g3), c4(g4);
    return dimension_positions(g1, g2, a.dimension, a.signs, a1, a2) == side_result::as_asked &&
           dimension_positions(g2, g4, b.dimension, b.signs, b2, b4) == side_result::as_asked &&
           dimension_positions(g3, g4, c.dimension, c.signs, c3, c4) == side_result::as_asked &&
           positions_coincide_on(g1, a1, c3) && positions_coincide_on(g2, a2, b2) &&
           positions_coincide_on(g4, c4, b4);
}

bool positions_coincide_on(const internal_geometry& geometry, const position_record& p,
                           const position_record& q) {
    if (geometry.is(geometry_kind::circle)) {
        const vec2 centre = geometry.circle_center();
        // Comparing unit arms through their dot product avoids any wrap at a full turn; the cosine
        // of one degree is about 0.99985, and a larger dot product means a smaller angle.
        return dot(unit(p.point() - centre), unit(q.point() - centre)) > std::cos(one_degree);
    }
    if (geometry.is_ellipse()) {
        // Parameters on either side of the seam are close although their difference is large: 0.01
        // and 6.28 differ by 6.27, which is 0.013 short of a full turn and so within a degree
        // (0.0175).
        const double apart = std::abs(p.parameter() - q.parameter());
        return std::min(apart, std::abs(apart - two_pi)) < one_degree;
    }
    // Kinds other than circle, ellipse and line never agree here, whatever their positions.
    return geometry.is_line();
}

} // namespace rkn
