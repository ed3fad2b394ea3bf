/*
 * Sets up the equations by which offset curves meet a circle, a line or each other, and by which a
 * line touches curves at given distances. For smooth stretches a problem gives solve_parameter or
 * solve_parameters its residuals and derivatives; at corners its solved_at methods test whether
 * the arc or the fan of directions there meets the condition instead. On the way, problems note
 * near-touching places in tangency and corner results in corner_point, corner_direction or
 * line_at_corner, which callers read after the solve.
 */
#include "curves/pairs/curved/offset_problems.h"

#include "foundation/small_vector.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/distances.h"

namespace rkn {
namespace {

using candidates = small_vector<vec2, 2>;

candidates circle_circle_points(vec2 c1, double r1, vec2 c2, double r2) {
    const crossing_points crossing =
        circle_circle_intersection(internal_circle(c1, std::abs(r1)), internal_circle(c2, std::abs(r2)));
    candidates points{crossing.points[0], crossing.points[1]};
    points.resize(crossing.count);
    return points;
}

// Where the tangents from a point touch a circle.
candidates tangent_points_from_point(vec2 centre, double radius, vec2 point) {
    const double away = distance(centre, point), size = std::abs(radius);
    // A circle shrunk to a point is touched by the line through its centre.
    if (size < res_epsilon) return {centre};
    // A point inside has no tangent; one on the circle within the tolerance touches at itself.
    // Returning here also keeps the square root below from a negative argument.
    if (away < size + length_tolerance())
        return away > size - length_tolerance() ? candidates{point} : candidates{};
    // The tangent length is the root of (away - size) * (away + size). For radius 3 about the
    // origin and the point (5, 0) it is 4, and the touching points are (1.8, -2.4) and (1.8, 2.4).
    const vec2 towards = unit(point - centre),
               aside = std::sqrt((away - size) * (away + size)) * perp(towards);
    return {centre + size * unit(size * towards + aside), centre + size * unit(size * towards - aside)};
}

// The first candidate on the arc that the offset describes round the corner.
bool take_on_corner_arc(const candidates& points, const corner& at, double offset, vec2& taken) {
    for (const vec2 point : points) {
        // The cross product is positive to the right of the corner, so the point must lie on the
        // side that the offset's sign names.
        if (offset * cross(point - at.point(), at.tangent_sum()) <= 0) continue;
        if (!at.takes_point(point, corner_side::outside)) continue;
        taken = point;
        return true;
    }
    return false;
}

// The tangent of a curve's offset passes another curve's corner at that one's offset.
class corner_tangent_problem : public touch_aware_problem {
public:
    corner_tangent_problem(const internal_geometry& curve, double offset, const corner& other,
                           double other_offset)
        : touch_aware_problem(&curve), other_(other), offset_(offset), other_offset_(other_offset) {}

    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override {
        const offset_point here(frame, offset_);
        const double reach = dot(here.tangent, other_.tangent_sum()) < 0 ? -other_offset_ : other_offset_;
        const vec2 join = here.point - (other_.point() + reach * perp(here.tangent));
        // Where the join stands at right angles to the tangent the slope vanishes, which marks a
        // double root.
        if (std::abs(dot(here.tangent, unit(join))) < touching_sine(length(frame.second))) tangency = frame.t;
        return value_and_slope{cross(join, here.tangent),
                               cross(here.derivative - reach * perp(here.rate), here.tangent) +
                                   cross(join, here.rate)};
    }

    bool solved_at_corner(interval_bound& bound, bool) override {
        const corner own(bound, *curve());
        const vec2 join = own.point() - other_.point();
        const auto along_join = [&](double offset, vec2 tangent) {
            return offset * dot(tangent, join) < 0 ? -std::abs(offset) : std::abs(offset);
        };
        const double at_other = along_join(other_offset_, other_.tangent_sum());
        // The line runs at_other to the right of the other corner and this curve's offset to the
        // right of its own. With 5 and 2, both seen along the join, this corner lies 3 to the
        // right of a parallel line through the other corner.
        const double reach = at_other + along_join(offset_, -own.tangent_sum());
        for (const vec2 touch : tangent_points_from_point(own.point(), reach, other_.point())) {
            const vec2 direction = unit(touch - other_.point());
            // The touching points belong to both signs of reach; the cross product rejects those
            // with the wrong one.
            if (std::abs(cross(join, direction) - reach) >= length_tolerance() ||
                !own.takes_direction(direction))
                continue;
            line_at_corner = {other_.point() + at_other * perp(direction), direction};
            return true;
        }
        return false;
    }

    corner_line line_at_corner;

private:
    const corner& other_;
    double offset_, other_offset_;
};

// The point of `curve`'s offset that, shifted, lies on the arc round a corner of another curve.
std::optional<vec2> meet_corner_arc(const corner& at, double corner_offset, const internal_geometry& curve,
                                    double offset, vec2 shift, double& t) {
    offset_circle_problem problem(curve, offset, shift, at.point(), corner_offset);
    const solve_result_1d result = solve_parameter(problem, t);
    const double reached = result ? result.t : result.solution.first_parameter;
    if (!result && !is_placed(problem.check(reached, eval_side::none))) return std::nullopt;
    const bool both_corners = ended_at_corner(result.solution);
    const vec2 point =
        both_corners ? problem.corner_point : offset_point(curve.frame_at(reached), offset).point;
    if (!both_corners && !at.takes_point(point + shift, corner_side::outside)) return std::nullopt;
    // Written on success alone, so a refused corner leaves the caller's parameter as it was.
    t = reached;
    return point;
}

} // namespace

// A circle of radius 5 run counterclockwise by angle, with offset 2, gives a point 7 from the
// centre and a derivative of length 7, since the turning of the normal adds to the speed.
offset_point::offset_point(const curve_frame& frame, double offset) {
    const tangent_frame unit_frame = tangent_of(frame);
    tangent = unit_frame.tangent;
    rate = unit_frame.rate;
    point = frame.point + offset * perp(tangent);
    derivative = frame.first + offset * perp(rate);
}

// For a circle run by angle the bend is its radius R, and a slope of sine s lies about R * s * s /
// 2 from the extreme; this is the s at which that equals res_linear(). A bend near zero counts as
// 1, which avoids dividing by it.
double touching_sine(double bend) { return std::sqrt(2 * res_linear() / (bend > res_epsilon ? bend : 1.0)); }

solve_result_1d smooth_foot(const internal_geometry& curve, vec2 point, double start) {
    struct problem : foot_problem {
        using foot_problem::foot_problem;
        // Corners are refused, so a solve succeeds at a perpendicular foot and not at a corner
        // that is merely nearest.
        bool solved_at_corner(interval_bound&, bool) override { return false; }
    } foot(curve, point);
    return solve_parameter(foot, start);
}

solve_result_1d smooth_parallel_tangent(const internal_geometry& curve, vec2 direction, double start) {
    struct problem : parallel_tangent_problem {
        using parallel_tangent_problem::parallel_tangent_problem;
        bool solved_at_corner(interval_bound&, bool) override { return false; }
        double derivative_tolerance(double proposed) const override { return proposed; }
    } tangent(curve, direction);
    return solve_parameter(tangent, start);
}

solve_result_2d smooth_common_normal(const internal_geometry& first, const internal_geometry& second,
                                     vec2 shift, vec2 starts) {
    struct problem : curve_problem_2d {
        using curve_problem_2d::curve_problem_2d;
        std::optional<evaluation_record> residuals_and_jacobian(const curve_frame& a,
                                                                const curve_frame& b) override {
            return common_normal_terms(a, {b.t, b.point + shift, b.first, b.second});
        }
        vec2 shift;
    } normal(&first, &second);
    normal.shift = shift;
    return solve_parameters(normal, starts.x, starts.y);
}

bool touch_aware_problem::converged_at(double t) {
    const auto here = evaluate(t);
    return here && value_small(here->value);
}

std::optional<value_and_slope> offset_circle_problem::value_and_derivative(const curve_frame& frame) {
    // Without an offset a place at the centre has no radial direction, so the parameter is noted
    // and the evaluation given up.
    if (distance(frame.point, centre_) < length_tolerance() && std::abs(offset_) < length_tolerance()) {
        through_centre = frame.t;
        return std::nullopt;
    }
    const offset_point here(frame, offset_);
    const vec2 radial = here.point - centre_;
    if (!tangency &&
        std::abs(dot(here.tangent, unit(radial))) < touching_sine(length(radial) + length(frame.second)))
        tangency = frame.t;
    // Squared lengths are compared: 7 from the centre of a circle of radius 5 gives 24, not 2, so
    // the value is not a distance.
    return value_and_slope{length_squared(radial) - radius_ * radius_, 2 * dot(radial, here.derivative)};
}

bool offset_circle_problem::solved_at_corner(interval_bound& bound, bool) {
    const corner at(bound, *curve());
    return take_on_corner_arc(circle_circle_points(centre_, radius_, at.point(), offset_), at, offset_,
                              corner_point);
}

readiness offset_circle_problem::check(double t, eval_side side) const {
    return readiness_for(distance(curve_place(*curve(), t, side).offset_by(offset_), centre_) -
                         std::abs(radius_));
}

std::optional<value_and_slope> offset_line_problem::value_and_derivative(const curve_frame& frame) {
    const offset_point here(frame, offset_);
    const double f = miss(here.point), rise = cross(frame.first, line_.direction);
    const double bend = std::abs(cross(frame.second, line_.direction));
    // Close to an extreme, rise * rise / (2 * bend) is the height still missing: 0.2 and 2 give
    // 0.01. A bend near zero is excluded before the division.
    if (!tangency && bend > res_linear() && std::abs(f) < res_linear() &&
        rise * rise / bend < 2 * res_linear())
        tangency = frame.t;
    return value_and_slope{f, cross(here.derivative, line_.direction)};
}

bool offset_line_problem::solved_at_corner(interval_bound& bound, bool) {
    const corner at(bound, *curve());
    // The height is how far the line lies to the right of the corner, and room is the squared half
    // chord it cuts from the offset's circle: offset 5 and height 3 leave 16, a run of 4.
    const double height = -miss(at.point()), room = (offset_ - height) * (offset_ + height);
    const double margin = 2 * length_tolerance() * (std::abs(offset_) + std::abs(height));
    if (room < -margin) return false;
    const vec2 foot = at.point() + height * perp(line_.direction);
    // Room within the margin of zero is a touch, for which both candidates fall on the foot.
    const vec2 run = (room < margin ? 0.0 : std::sqrt(room)) * line_.direction;
    return take_on_corner_arc({foot + run, foot - run}, at, offset_, corner_point);
}

bool point_tangent_problem::looks_double(const curve_frame& frame, vec2 tangent) const {
    const vec2 join = frame.point - point_;
    const double turn = std::abs(cross(frame.first, frame.second)), speed = length(frame.first);
    if (turn <= res_epsilon || length(join) <= res_epsilon) return true;
    // The cubed speed over the turn is the radius of curvature: speed 2 and turn 4 give 2.
    const double radius = std::abs(reach_) + speed * speed * speed / turn;
    return std::abs(dot(unit(join), tangent)) <
           std::sqrt(2 * res_linear()) * std::min(std::sqrt(radius) / length(join), 1.0);
}

std::optional<value_and_slope> point_tangent_problem::value_and_derivative(const curve_frame& frame) {
    const auto [tangent, rate] = tangent_of(frame);
    const vec2 join = frame.point - point_;
    const double f = cross(join, tangent) - reach_;
    // Once set, the tangency follows the latest evaluation.
    if (tangency || (value_acceptable(f) && looks_double(frame, tangent))) tangency = frame.t;
    return value_and_slope{f, cross(join, rate) + cross(frame.first, tangent)};
}

bool point_tangent_problem::solved_at_corner(interval_bound& bound, bool decisive) {
    const corner at(bound, *curve());
    bool found = false;
    for (const vec2 touch : tangent_points_from_point(at.point(), reach_, point_)) {
        vec2 direction = unit(touch - point_);
        // The direction must follow the corner's sense before the signed reach is tested, since
        // reversing it changes the sign of the cross product.
        if (dot(direction, at.tangent_sum()) < 0) direction = -direction;
        if (std::abs(cross(at.point() - point_, direction) - reach_) >= length_tolerance()) continue;
        if (!at.takes_direction(direction)) continue;
        found = true;
        if (decisive) corner_direction = direction;
    }
    return found;
}

bool two_offsets_problem::converged_at(double t1, double t2) {
    const auto here = evaluate(t1, t2);
    return here && residual_small(here->r1, here->r2);
}

std::optional<evaluation_record> offset_pair_problem::residuals_and_jacobian(const curve_frame& a,
                                                                             const curve_frame& b) {
    const offset_point p(a, first_offset_), q(b, second_offset_);
    if (!tangency &&
        std::abs(cross(p.tangent, q.tangent)) < touching_sine(length(a.second) + length(b.second)))
        tangency = {a.t, b.t};
    return common_point_terms({a.t, p.point, p.derivative}, {b.t, q.point + shift_, q.derivative});
}

bool offset_pair_problem::residual_small(double r1, double r2) const {
    return length({r1, r2}) < (tangency ? res_linear() : length_tolerance());
}

bool offset_pair_problem::solved_at_first_corner(interval_bound& bound, double& t2) {
    const auto point = meet_corner_arc(corner(bound, *first_curve()), first_offset_, *second_curve(),
                                       second_offset_, shift_, t2);
    // The point comes back unshifted on the second curve's offset, while corner_point is in the
    // first curve's position.
    if (point) corner_point = *point + shift_;
    return point.has_value();
}

bool offset_pair_problem::solved_at_second_corner(double& t1, interval_bound& bound) {
    // Seen from the second curve the first is shifted the other way, and the point found already
    // lies in the first curve's position.
    const auto point = meet_corner_arc(corner(bound, *second_curve()), second_offset_, *first_curve(),
                                       first_offset_, -shift_, t1);
    if (point) corner_point = *point;
    return point.has_value();
}

std::optional<evaluation_record> common_tangent_problem::residuals_and_jacobian(const curve_frame& a,
                                                                                const curve_frame& b) {
    const offset_point p(a, first_offset_), q(b, second_offset_);
    // A join at right angles to the tangent makes both derivatives of the first residual vanish.
    if (std::abs(dot(unit(a.point - b.point), p.tangent)) <
        touching_sine(length(a.second) + length(b.second)))
        tangency = {a.t, b.t};
    const vec2 join = p.point - q.point;
    // The first residual puts q on p's tangent line, the second makes the tangents parallel;
    // opposed tangents satisfy it too.
    return evaluation_record{.r1 = cross(join, p.tangent),
                             .r2 = cross(p.tangent, q.tangent),
                             .j11 = cross(join, p.rate) + cross(p.derivative, p.tangent),
                             .j12 = -cross(q.derivative, p.tangent),
                             .j21 = cross(p.rate, q.tangent),
                             .j22 = cross(p.tangent, q.rate)};
}

bool common_tangent_problem::solved_at_first_corner(interval_bound& bound, double& t2) {
    return tangent_from_corner(corner(bound, *first_curve()), first_offset_, *second_curve(), second_offset_,
                               t2);
}

bool common_tangent_problem::solved_at_second_corner(double& t1, interval_bound& bound) {
    return tangent_from_corner(corner(bound, *second_curve()), second_offset_, *first_curve(), first_offset_,
                               t1);
}

bool common_tangent_problem::tangent_from_corner(const corner& at, double corner_offset,
                                                 const internal_geometry& curve, double offset, double& t) {
    corner_tangent_problem problem(curve, offset, at, corner_offset);
    const solve_result_1d result = solve_parameter(problem, t);
    if (!result) return false;
    if (ended_at_corner(result.solution)) {
        line_at_corner = problem.line_at_corner;
    } else {
        const offset_point touch(curve.frame_at(result.t), offset);
        // At a smooth end the corner itself has not been tested yet, so its directions must
        // include the tangent.
        if (!at.takes_direction(touch.tangent)) return false;
        line_at_corner = {touch.point, touch.tangent};
    }
    t = result.t;
    return true;
}

} // namespace rkn
