/*
 * Changes the radii of an ellipse so that it meets a distance to a point or line, either scaling
 * both radii alike or altering one axis. Scaling goes through scale_by, with the factor found
 * directly for a line and by a two-variable solve otherwise; axis changes go through axis_end. The
 * move variants first bring the ellipse onto its concentric partner, turning it if an angle is
 * given, and run the same resize on a moved copy. Radius changes are written to the transform as
 * offsets, and the parameter where the distance applies is stored on the pair.
 */
#include "curves/pairs/ellipse_resize.h"

#include "curves/measure/relation_values.h"
#include "curves/pairs/curve_distance.h"
#include "curves/pairs/curved/help_place.h"
#include "curves/pairs/moved_copy.h"
#include "curves/solve/problem.h"
#include "geometry/curved/ellipse_terms.h"
#include "geometry/relations/carry.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {
namespace {

// How far to the right of a line the ellipse has to reach, or how far past a point along its normal.
double reach_of(const pair_problem& distance) { return -distance.side_factor() * distance.value; }

found_parameter measured_parameter(const pair_problem& distance) {
    return curve_parameter_of_point(*distance.placed, distance.dimension, *distance.given);
}

// The parameter t, and the scale s about the centre, at which the ellipse has its distance.
class resize_problem : public curve_problem_2d {
public:
    explicit resize_problem(const pair_problem& distance)
        : curve_problem_2d(distance.placed, nullptr), ellipse_(*distance.placed), given_(*distance.given),
          reach_(reach_of(distance)), range_(ellipse_.parameter_range()),
          arc_(ellipse_, range_.lower, range_.upper), whole_(ellipse_) {}

    // The first residual is the error in the distance, the second is zero where the ellipse is
    // closest to or furthest from the given geometry. The j entries are their derivatives by t and
    // then by s, and must be kept in step with the residuals.
    std::optional<evaluation_record> evaluate(double t, double s) override {
        const curve_frame frame = ellipse_.frame_at(t);
        const vec2 centre = ellipse_.ellipse_center(), radial = frame.point - centre;
        const vec2 join = centre + s * radial - given_.generic_point(), derivative = s * frame.first;
        // For a line the second residual asks for a tangent parallel to it. That residual is
        // proportional to s, so at a solution its slope in s is zero, which is the final 0.0.
        if (given_.is_line()) {
            const vec2 along = given_.line_direction();
            return evaluation_record{cross(join, along) - reach_,    cross(derivative, along),
                                     cross(derivative, along),       cross(radial, along),
                                     s * cross(frame.second, along), 0.0};
        }
        // For a point the join has to be perpendicular to the tangent. Scaling does not turn the
        // tangent, so the derivatives by s contain just the radial part, while those by t also
        // need the tangent's rate.
        const auto [tangent, rate] = tangent_of(frame);
        return evaluation_record{.r1 = cross(join, tangent) - reach_,
                                 .r2 = dot(join, tangent),
                                 .j11 = cross(join, rate) + cross(derivative, tangent),
                                 .j12 = cross(radial, tangent),
                                 .j21 = dot(join, rate) + dot(derivative, tangent),
                                 .j22 = dot(radial, tangent)};
    }

    // An ellipse with an extension is searched between its own parameter limits, any other over
    // the whole ellipse.
    parameter_interval* first_interval() override {
        return ellipse_.has_extension() ? static_cast<parameter_interval*>(&arc_) : &whole_;
    }
    parameter_interval* second_interval() override { return &scales_; }
    std::optional<double> first_maximum_step(double) const override { return range_.width() / 4; }
    // A step down from s = 1 can reach 0.1 at the lowest, and from there 0.01, so the scale cannot
    // cross zero and turn the ellipse inside out.
    std::optional<double> second_maximum_step(double s) const override { return 0.9 * s; } // stays positive
    bool residual_small(double r1, double r2) const override { return within(r1, r2, length_tolerance()); }
    bool residual_acceptable(double r1, double r2) const override { return within(r1, r2, res_linear()); }

private:
    static bool within(double r1, double r2, double tolerance) {
        return std::abs(r1) < tolerance && std::abs(r2) < tolerance;
    }

    // Members are initialised in this order: range_ reads ellipse_, and arc_ reads both, so they
    // must stay above it. The references also tie the problem to the lifetime of the pair's
    // geometry.
    const internal_geometry &ellipse_, &given_;
    double reach_;
    curve_range range_;
    limited_interval arc_;
    ellipse_interval whole_;
    fixed_interval scales_{res_angular(), 1 / res_angular()};
};

readiness scale_by(const pair_problem& distance, double scale, double t, transform& motion) {
    const double major = distance.placed->ellipse_major_radius(),
                 minor = distance.placed->ellipse_minor_radius();
    // Written as a negated comparison so that a scale that is not a number is refused too, along
    // with negative scales and ones that shrink the smaller radius to nothing.
    if (!(scale * std::min(major, minor) >= res_linear())) return readiness::not_placed;
    // Both radii change by the same factor, which keeps the shape. Radii 4 and 2 with scale 1.5
    // get offsets 2 and 1, making 6 and 3.
    motion.shift_offset0(major * (scale - 1));
    motion.shift_offset1(minor * (scale - 1));
    store_parameter(distance.reversed(), t);
    return readiness::placed;
}

readiness resize_numerically(const pair_problem& distance, transform& motion) {
    const found_parameter start = measured_parameter(distance);
    if (!start.found) return readiness::not_placed;
    resize_problem problem(distance);
    // The search starts from the present size, scale 1, at the measured parameter. In the result
    // t1 is the parameter and t2 the scale.
    const solve_result_2d solved = solve_parameters(problem, start.t, 1.0);
    return solved ? scale_by(distance, solved.t2, solved.t1, motion) : readiness::not_placed;
}

// The end of an axis that lies nearest to where the distance is measured.
struct axis_end {
    // Rounds the parameter to the nearest quarter turn: t = 2.0 gives floor(1.27 + 0.5) = 1, the
    // end on the minor axis. The pair is held by reference and must outlive this object.
    explicit axis_end(const pair_problem& pair)
        : distance(pair), quarter(static_cast<int>(std::floor(measured_parameter(pair).t / half_pi + 0.5))) {}

    vec2 direction() const {
        const vec2 major = distance.placed->ellipse_direction();
        return std::cos(quarter * half_pi) * major + std::sin(quarter * half_pi) * left_of(major);
    }

    void resize_to(double radius, transform& motion) const {
        // Even quarters lie on the major axis, odd ones on the minor, and the other radius is left
        // alone. Quarters can be negative, and -1 % 2 is -1 in C++, so the test is against 0 and
        // not 1.
        if (quarter % 2 == 0) {
            motion.offset0 = radius - distance.placed->ellipse_major_radius();
        } else {
            motion.offset1 = radius - distance.placed->ellipse_minor_radius();
        }
        store_parameter(distance.reversed(), quarter * half_pi);
    }

    const pair_problem& distance;
    int quarter;
};

using resize_step = readiness(const pair_problem&, transform&);

// Fills the point slot when there is no angle to turn by: the axis resize to a point takes for
// granted that the axis aims at the point.
readiness not_resized(const pair_problem&, transform&) { return readiness::not_placed; }

readiness move_then_resize(const pair_problem& concentric, const pair_problem& distance,
                           const pair_problem* angle, resize_step to_point, resize_step to_line,
                           transform& motion) {
    // The turn and move are collected apart from motion, because the moved copy below needs
    // exactly this step applied to the ellipse.
    transform step;
    if (angle) place_curve_angle_step(*angle, step);
    step.translate(concentric.given->generic_point() - concentric.placed->generic_point());
    // The step is in motion from here on, even if the resize afterwards returns not_placed.
    motion.then(step);
    // The resize has to measure from where the ellipse will end up, so the copy replaces the
    // ellipse in the distance.
    const moved_copy moved(*distance.placed, step);
    if (distance.given->shape() == shape_class::point) return to_point(distance.on(moved), motion);
    return distance.given->is_line() ? to_line(distance.on(moved), motion) : readiness::not_placed;
}

} // namespace

readiness ellipse_resize_to_point(const pair_problem& distance, transform& motion) {
    return resize_numerically(distance, motion);
}

// Scaling keeps the direction of every tangent, so the ellipse touches at the same parameter as before.
readiness ellipse_resize_to_line(const pair_problem& distance, transform& motion) {
    const internal_geometry& ellipse = *distance.placed;
    // The direct formula relies on the tangent point of a plain ellipse, so an extended one goes
    // to the solver.
    if (ellipse.has_extension()) return resize_numerically(distance, motion);
    const vec2 centre = ellipse.ellipse_center(), along = distance.given->line_direction();
    // The extent is how far the ellipse reaches from its centre, to the right of the line's
    // direction, at the tangent point.
    const double t = measured_parameter(distance).t, extent = cross(ellipse.point_at(t) - centre, along);
    // The extent is the divisor below, so one close to zero cannot give a usable scale.
    if (std::abs(extent) < res_linear()) return readiness::not_placed;
    // The scaled extent must cover what the centre lacks. A centre at -10 with a reach of -4 and
    // an extent of 4 gives (-4 + 10) / 4 = 1.5. A negative result is refused by scale_by.
    return scale_by(distance,
                    (reach_of(distance) - cross(centre - distance.given->line_point(), along)) / extent, t,
                    motion);
}

readiness ellipse_axis_resize_to_point(const pair_problem& distance, transform& motion) {
    const double away = length(distance.given->generic_point() - distance.placed->ellipse_center());
    if (away < res_linear()) return readiness::not_placed;
    // The radius is the distance from centre to point, adjusted by the reach: 10 away with a reach
    // of -3 gives 7, and with 3 gives 13.
    axis_end(distance).resize_to(std::abs(away + reach_of(distance)), motion);
    return readiness::placed;
}

readiness ellipse_axis_resize_to_line(const pair_problem& distance, transform& motion) {
    const vec2 along = distance.given->line_direction();
    // The signed offset from the centre, to the right of the line's direction, at which the axis
    // end has to lie.
    const double height =
        reach_of(distance) + cross(distance.given->line_point() - distance.placed->ellipse_center(), along);
    if (std::abs(height) < res_linear()) return readiness::not_placed;
    const axis_end end(distance);
    // The axis is not turned here, so its end must already point straight at the required height.
    // For height -5, an end direction with cross product -1 leaves 5 * -1 + 5 = 0, while one on
    // the opposite side leaves 10.
    const readiness result = readiness_for(std::abs(height) * cross(end.direction(), along) - height);
    if (is_placed(result)) end.resize_to(std::abs(height), motion);
    return result;
}

readiness ellipse_move_and_resize(const pair_problem& concentric, const pair_problem& distance,
                                  transform& motion) {
    return move_then_resize(concentric, distance, nullptr, ellipse_resize_to_point, ellipse_resize_to_line,
                            motion);
}

readiness ellipse_move_and_axis_resize(const pair_problem& concentric, const pair_problem& distance,
                                       transform& motion) {
    return move_then_resize(concentric, distance, nullptr, not_resized, ellipse_axis_resize_to_line, motion);
}

readiness ellipse_turn_move_and_resize(const pair_problem& concentric, const pair_problem& distance,
                                       const pair_problem& angle, transform& motion) {
    return move_then_resize(concentric, distance, &angle, ellipse_resize_to_point, ellipse_resize_to_line,
                            motion);
}

readiness ellipse_turn_move_and_axis_resize(const pair_problem& concentric, const pair_problem& distance,
                                            const pair_problem& angle, transform& motion) {
    return move_then_resize(concentric, distance, &angle, ellipse_axis_resize_to_point,
                            ellipse_axis_resize_to_line, motion);
}

readiness ellipse_make_identical(internal_geometry& ellipse, const internal_geometry& target,
                                 const dimension_data* dimension) {
    // Without a dimension the flag is false; with one it is true for an odd sign value.
    move_g_onto_g(ellipse, target, dimension && dimension->current_sign().value % 2 == 1);
    return readiness::placed;
}

// The chirality is kept through store_side, the same store that holds left or right for other
// pairs.
void pair_record_chirality(const pair_problem& pair) {
    pair.store_side(chirality_of_pair(*pair.placed, *pair.given));
}

} // namespace rkn
