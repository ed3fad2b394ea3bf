#include "curves/search/ellipse_search.h"

#include "curves/search/curve_search.h"
#include "curves/solve/problem.h"
#include "curves/solve/sign_change.h"

namespace rkn {
namespace {

// The foot of a normal from a point on a whole ellipse.
class ellipse_foot_problem : public curve_problem_1d {
public:
    ellipse_foot_problem(vec2 point, const internal_geometry& ellipse)
        : curve_problem_1d(&ellipse), axes_(axes_of(ellipse)), angles_(ellipse) {
        axes_.centre -= point;
    }

    std::optional<value_and_slope> evaluate(double t) override {
        const curve_frame frame = axes_.frame(t);
        const double speed = length(frame.first);
        if (speed < res_epsilon) return std::nullopt;
        const auto [tangent, rate] = tangent_of(frame);
        return value_and_slope{dot(frame.point, tangent), dot(frame.point, rate) + speed};
    }
    parameter_interval* interval() override { return &angles_; }
    std::optional<double> maximum_step() const override { return half_pi; }

private:
    ellipse_axes axes_; // as seen from the point
    ellipse_interval angles_;
};

// Near the tip of a thin ellipse the normal sweeps round so fast that one step of the parameter moves the
// foot's value by more than the tolerance: a sign change between neighbouring parameters is then the foot.
ellipse_foot foot_between(ellipse_foot_problem& problem, double low, double high) {
    const bracketed_root root = root_between(problem, low, high);
    return {root.t, root.found};
}

// Widens a bracket around the start until the function changes sign.
ellipse_foot foot_by_bisection(ellipse_foot_problem& problem, double start) {
    constexpr double widening = 0.2;
    double low = start, high = start, product = 1.0;
    while (product > 0 && high - low < pi) {
        const auto below = problem.evaluate(low -= widening), above = problem.evaluate(high += widening);
        if (!below || !above) return {start, false};
        product = below->value * above->value;
    }
    return product < 0 ? foot_between(problem, low, high) : ellipse_foot{start, false};
}

// A point off the axes has exactly one foot in its own quadrant, and that is its nearest.
ellipse_foot into_own_quadrant(ellipse_foot foot, vec2 point, const internal_geometry& ellipse) {
    const vec2 radial = point - ellipse.ellipse_center(), along = ellipse.ellipse_direction();
    const vec2 seen{dot(along, radial), cross(along, radial)};
    if (std::abs(seen.x) <= res_linear() || std::abs(seen.y) <= res_linear()) return foot;
    if (foot.found && seen.x * std::cos(foot.t) >= 0 && seen.y * std::sin(foot.t) >= 0) return foot;
    ellipse_foot_problem problem(point, ellipse);
    const double quadrant = std::floor(positive_angle_of(seen) / half_pi) * half_pi;
    // Beside an axis, beyond its vertex, the foot is the vertex to within the rounding of the parameter.
    for (const double vertex : {quadrant, quadrant + half_pi}) {
        const auto there = problem.evaluate(vertex);
        if (there && problem.value_small(there->value)) return {ellipse.normalise_parameter(vertex), true};
    }
    const ellipse_foot nearest = foot_between(problem, quadrant, quadrant + half_pi);
    return nearest.found ? nearest : foot;
}

// From the centre every vertex is a foot. The nearest that lies to the right, or else above, is taken, so
// that the answer does not depend on the sense of the axes.
double start_from_centre(const ellipse_axes& axes) {
    const double t = length(axes.minor) <= length(axes.major) ? half_pi : 0.0;
    const vec2 vertex = axes.point(t) - axes.centre;
    const bool behind = std::abs(vertex.x) <= res_linear() ? vertex.y < -res_linear() : vertex.x < 0;
    return behind ? t + pi : t;
}

double careful_start(vec2 point, const internal_geometry& ellipse) {
    const ellipse_axes axes = axes_of(ellipse);
    const vec2 radial = point - axes.centre, along = ellipse.ellipse_direction();
    if (length(radial) <= (length(point) + length(axes.centre)) * 0.5 * res_epsilon)
        return start_from_centre(axes);
    const double t = ellipse_parameter_of_point(ellipse, radial);
    const bool inside = distance(axes.point(t), axes.centre) - length(radial) > res_linear();
    if (!inside || std::abs(cross(radial, along)) <= res_linear()) return t;

    // Inside, the way out parallel to an axis leads closer to the nearest foot than the way from the centre.
    const bool near_minor_axis = std::abs(t - half_pi) < pi / 4 || std::abs(t - 3 * half_pi) < pi / 4;
    return ellipse_line_intersection_near(ellipse, point, near_minor_axis ? perp(along) : -along, point)
        .value_or(t);
}

} // namespace

ellipse_foot ellipse_foot_from_start(vec2 point, double start, const internal_geometry& ellipse) {
    if (ellipse.has_extension()) {
        const curve_point foot = point_curve_parameter(point, start, ellipse);
        return {foot.t, foot.found};
    }
    ellipse_foot_problem problem(point, ellipse);
    if (const solve_result_1d result = solve_parameter(problem, start)) return {result.t, true};
    return foot_by_bisection(problem, start);
}

ellipse_foot ellipse_foot_from_direction(vec2 point, vec2 towards, const internal_geometry& ellipse) {
    return ellipse_foot_from_start(
        point, ellipse_parameter_of_point(ellipse, towards - ellipse.ellipse_center()), ellipse);
}

ellipse_foot ellipse_foot_parameter(vec2 point, const internal_geometry& ellipse) {
    return ellipse_foot_from_direction(point, point, ellipse);
}

ellipse_foot ellipse_foot_search(vec2 point, const internal_geometry& ellipse) {
    if (ellipse.has_extension()) return ellipse_foot_parameter(point, ellipse);
    return into_own_quadrant(ellipse_foot_from_start(point, careful_start(point, ellipse), ellipse), point,
                             ellipse);
}

closest_point ellipse_nearest_point(vec2 point, const internal_geometry& ellipse) {
    const ellipse_foot foot = ellipse_foot_parameter(point, ellipse);
    return {ellipse_point_at_parameter(ellipse, foot.t), foot.found};
}

double ellipse_point_distance(vec2 point, const internal_geometry& ellipse) {
    return distance(ellipse_nearest_point(point, ellipse).point, point);
}

double ellipse_signed_distance(vec2 point, const internal_geometry& ellipse) {
    const double t = ellipse_foot_parameter(point, ellipse).t;
    return cross(point - ellipse_point_at_parameter(ellipse, t),
                 unit(ellipse_tangent_at_parameter(ellipse, t)));
}

double ellipse_parallel_tangent_nearer(vec2 point, vec2 direction, const internal_geometry& ellipse) {
    const ellipse_axes axes = axes_of(ellipse);
    const auto away = [&](double t) { return std::abs(cross(axes.point(t) - point, direction)); };
    const double t = axes.parallel_to(direction);
    return away(t) < away(t + pi) ? t : t + pi;
}

double curve_parallel_tangent_sampled(vec2 point, vec2 direction, const internal_geometry& curve) {
    constexpr int steps = 100;
    const curve_range range = curve.parameter_range();
    const double h = range.width() / steps;
    std::array<double, steps + 1> aside;
    for (int i = 0; i <= steps; ++i) aside[i] = cross(curve.point_at(range.lower + i * h) - point, direction);

    int best = 0;
    for (int i = 1; i < steps; ++i) {
        const bool extreme = (aside[i] >= aside[i - 1] && aside[i] >= aside[i + 1]) ||
                             (aside[i] <= aside[i - 1] && aside[i] <= aside[i + 1]);
        if (extreme && (best == 0 || std::abs(aside[i]) < std::abs(aside[best]))) best = i;
    }
    if (best != 0) return range.lower + best * h;
    return std::abs(aside[steps]) > std::abs(aside[0]) ? range.lower + h / 2 : range.upper - h / 2;
}

double ellipse_parallel_tangent_search(vec2 point, vec2 direction, const internal_geometry& ellipse) {
    if (!ellipse.has_extension()) return ellipse_parallel_tangent_nearer(point, direction, ellipse);
    return tangent_direction_parameter(point, direction,
                                       curve_parallel_tangent_sampled(point, direction, ellipse), ellipse)
        .t;
}

// In u = tan(t / 2) the condition is a u^2 + b u + c = 0.
std::optional<std::array<double, 2>> ellipse_line_intersections(const internal_geometry& ellipse, vec2 point,
                                                                vec2 direction) {
    const ellipse_axes axes = axes_of(ellipse);
    const double centre = cross(axes.centre - point, direction), major = cross(axes.major, direction);
    const double a = centre - major, b = 2 * cross(axes.minor, direction), c = centre + major;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return std::nullopt;
    if (std::abs(a) < 0.5 * res_linear()) return std::array{pi, b == 0 ? pi : 2 * std::atan(-c / b)};
    // Each root is taken from the form that does not cancel.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    const double larger = 2 * std::atan(q / a), smaller = q == 0 ? larger : 2 * std::atan(c / q);
    return std::signbit(b) ? std::array{larger, smaller} : std::array{smaller, larger};
}

std::optional<double> ellipse_line_intersection_near(const internal_geometry& ellipse, vec2 point,
                                                     vec2 direction, vec2 reference) {
    const auto cuts = ellipse_line_intersections(ellipse, point, direction);
    if (!cuts) return std::nullopt;
    const auto away = [&](double t) { return distance(reference, ellipse_point_at_parameter(ellipse, t)); };
    return away((*cuts)[1]) > away((*cuts)[0]) ? (*cuts)[0] : (*cuts)[1];
}

closest_point offset_closest_point(vec2 point, const internal_geometry& offset) {
    const internal_geometry& ellipse = offset.underlying_geometry();
    if (offset.has_extension() || ellipse.has_extension()) {
        const curve_point foot =
            point_curve_parameter(point, curve_nearest_sample_parameter(offset, point), offset);
        return {offset.point_at(foot.t), foot.found};
    }
    const ellipse_foot foot = ellipse_foot_parameter(point, ellipse);
    return {ellipse.point_at(foot.t) + offset.offset_displacement(foot.t), foot.found};
}

} // namespace rkn
