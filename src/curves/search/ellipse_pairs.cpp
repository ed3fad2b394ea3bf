/*
 * Solves for positions on an ellipse and another geometry that share a point, share a normal, or
 * have a normal of one touching the other. Functions that take a search_end begin at the positions
 * given; the others find a start themselves, partly by sampling both ellipses. The searches from
 * given positions handle whole ellipses here and pass those with an extension, and parametric
 * curves, to the general curve searches, exchanging the two sides where needed. For touching
 * normals a circle is treated as an ellipse. Some functions write positions even when they return
 * false.
 */
#include "curves/search/ellipse_pairs.h"

#include "curves/search/ellipse_search.h"
#include "geometry/curved/ellipse.h"

namespace rkn {
namespace {

// One problem for three conditions on two ellipse angles. The condition is fixed at construction
// and decides both the terms that are evaluated and the tolerances for the residuals.
class ellipse_pair_problem : public curve_problem_2d {
public:
    ellipse_pair_problem(const internal_geometry& first, const internal_geometry& second,
                         pair_condition condition)
        : curve_problem_2d(&first, &second), first_axes_(axes_of(first)), second_axes_(axes_of(second)),
          first_angles_(first), second_angles_(second), condition_(condition) {}

    std::optional<evaluation_record> evaluate(double t1, double t2) override {
        curve_frame a = first_axes_.frame(t1), b = second_axes_.frame(t2);
        if (meeting()) return common_point_terms(a, b);
        for (curve_frame* frame : {&a, &b})
            if (length(frame->first) < res_epsilon) frame->first = {1, 0};
        if (condition_ == pair_condition::touching_normal) return touching_normal_terms(a, b);
        // The terms are formed with the second ellipse in front, so the unknowns have to be
        // exchanged back to the order t1, t2 that the solver uses.
        return with_unknowns_exchanged(common_normal_terms(b, a));
    }
    parameter_interval* first_interval() override { return &first_angles_; }
    parameter_interval* second_interval() override { return &second_angles_; }
    bool residual_small(double r1, double r2) const override {
        // For a common point the residuals are the two components of a gap, so they are measured
        // together as one length against distance tolerances.
        return meeting() ? length({r1, r2}) < res_epsilon : curve_problem_2d::residual_small(r1, r2);
    }
    bool residual_acceptable(double r1, double r2) const override {
        return meeting() ? length({r1, r2}) < res_linear() : curve_problem_2d::residual_acceptable(r1, r2);
    }

private:
    bool meeting() const { return condition_ == pair_condition::common_point; }

    ellipse_axes first_axes_, second_axes_;
    ellipse_interval first_angles_, second_angles_;
    pair_condition condition_;
};

// Its function is a difference of squares, so the tolerances grow with the radius.
class ellipse_on_circle_problem : public on_circle_problem {
public:
    using on_circle_problem::on_circle_problem;
    bool value_small(double f) const override { return within(f, res_epsilon); }
    bool value_acceptable(double f) const override { return within(f, res_linear()); }

private:
    bool within(double f, double tolerance) const {
        // A point that is off the rim by the tolerance has (r + tol)^2 - r^2 = (2r + tol) * tol.
        // For a radius of 10 and a tolerance of 0.01 that is 20.01 * 0.01 = 0.2001.
        return std::abs(f) < (2 * radius_ + tolerance) * tolerance;
    }
};

bool is_arc(const internal_geometry& g) { return g.is_ellipse() && g.has_extension(); }

double parameter_towards(const internal_geometry& ellipse, vec2 point) {
    return ellipse_parameter_of_point(ellipse, point - ellipse.ellipse_center());
}

// The parameter on the ellipse, and the closest point to that on a point, line or circle.
bool store_with_closest(position_record& on_ellipse, double t, const internal_geometry& other,
                        position_record& on_other) {
    on_ellipse.set_parameter(t);
    on_other.set_point(g_closest_point(on_ellipse.point(), other).point);
    return true;
}

// Writes both parameters whether or not the solve succeeded; callers that want to keep the old
// positions test the result before calling.
bool store(position_record& first, position_record& second, const solve_result_2d& result) {
    first.set_parameter(result.t1);
    second.set_parameter(result.t2);
    return result.solved;
}

// Of the feet of the normals from a circle's centre, the one that lies nearest to its rim.
double foot_nearest_rim(const internal_geometry& ellipse, const internal_geometry& circle,
                        double first_foot) {
    const vec2 centre = circle.circle_center();
    // The foot nearest to the centre need not be nearest to the rim. For a circle of radius 5
    // about the centre of an ellipse with radii 6 and 2, the foot at distance 2 leaves a gap of 3,
    // the one at distance 6 a gap of only 1.
    const auto gap = [&](double t) { return point_distance_to_g(ellipse.point_at(t), circle); };
    double best = first_foot, least = gap(best);
    for (int i = 1; i < (current_position_settings->reduced_starts ? 4 : 8); ++i) {
        // The first three starts are quarter turns on from the first foot, the next four the ends
        // of the ellipse's axes. For a first foot at 0.3 they are about 1.87, 3.44 and 5.01, then
        // 0, 1.57, 3.14 and 4.71. Reduced starts leave out the second group.
        const double start = std::fmod(i * half_pi + (i < 4 ? first_foot : 0.0), two_pi);
        const ellipse_foot foot = ellipse_foot_from_start(centre, start, ellipse);
        if (!foot.found || gap(foot.t) >= least) continue;
        best = foot.t;
        least = gap(best);
    }
    return best;
}

solve_result_2d solve_from_tangency(const internal_geometry& first, const internal_geometry& second,
                                    pair_condition condition) {
    const curve_parameter_pair start = ellipse_pair_tangency_start(first, second);
    return solve_ellipse_pair(first, second, condition, start.t1, start.t2);
}

// Starts where a normal from the first's centre would touch a circle of that radius about the second's.
solve_result_2d normal_of_second(const internal_geometry& first, const internal_geometry& second) {
    const vec2 centre = second.ellipse_center();
    // The start lies beside the second centre, square to the line between the centres. For centres
    // (0, 0) and (10, 0) and a major radius of 3 it is 3 above or below (10, 0), and both
    // parameters are taken towards that one point.
    const vec2 start = centre + second.ellipse_major_radius() * perp(unit(centre - first.ellipse_center()));
    return solve_ellipse_pair(first, second, pair_condition::touching_normal, parameter_towards(first, start),
                              parameter_towards(second, start));
}

bool distance_to_circle(search_end ellipse, search_end circle) {
    const vec2 centre = circle.geometry.circle_center(), towards_start = unit(circle.start.point() - centre);
    // Where no foot is found from the start, the start is no foot either: the distance is measured at the
    // nearest foot, through which the normal from the centre passes, rather than at the start.
    ellipse_foot foot = ellipse_foot_from_start(centre, ellipse.start.parameter(), ellipse.geometry);
    if (!foot.found) {
        const ellipse_foot nearest = ellipse_foot_search(centre, ellipse.geometry);
        if (nearest.found) foot = nearest;
    }
    const double t = foot.t;
    ellipse.result.set_parameter(t);
    vec2 away = centre - ellipse.result.point();
    // With the centre on the ellipse there is no direction from foot to centre, and the ellipse's
    // normal takes its place.
    if (length(away) < res_linear()) away = perp(ellipse_tangent_at_parameter(ellipse.geometry, t));
    away = unit(away);
    // `away` points from the foot through the centre. With centre (0, 0), radius 2 and foot (6, 0)
    // it is (-1, 0): a start at (-2, 0) gives 1 and keeps the far point (-2, 0), while a start at
    // (0, 2) gives 0 and takes the near point (2, 0).
    const bool far_side = dot(towards_start, away) > length_tolerance();
    circle.result.set_point(centre + circle.geometry.circle_radius() * (far_side ? away : -away));
    return true;
}

} // namespace

solve_result_2d solve_ellipse_pair(const internal_geometry& first, const internal_geometry& second,
                                   pair_condition condition, double start1, double start2) {
    ellipse_pair_problem problem(first, second, condition);
    return solve_parameters(problem, start1, start2);
}

curve_parameter_pair ellipse_pair_tangency_start(const internal_geometry& first,
                                                 const internal_geometry& second) {
    constexpr int samples = 16;
    // Sixteen steps of 0.4 run from 0 to 6.0, just short of a full turn, so no place is sampled
    // twice. The tangents are normalised so that their cross product is the sine of the angle
    // between them; pairs more than about 44 degrees from parallel are passed over.
    constexpr double spacing = 0.4, greatest_sine = 0.7;
    const auto sampled = [](const internal_geometry& ellipse) {
        std::array<curve_frame, samples> frames;
        for (int i = 0; i < samples; ++i) {
            frames[i] = ellipse.evaluate_curve(i * spacing, point_and_first);
            normalise(frames[i].first);
        }
        return frames;
    };
    const auto on_second = sampled(second);
    curve_parameter_pair best;
    // Only pairs closer than this bound are taken. If there are none, the result is not found and
    // both parameters stay 0.
    double least = res_linear() / res_angular();
    for (const curve_frame& a : sampled(first)) {
        for (const curve_frame& b : on_second) {
            if (std::abs(cross(a.first, b.first)) > greatest_sine || distance(a.point, b.point) >= least)
                continue;
            least = distance(a.point, b.point);
            best = {true, a.t, b.t};
        }
    }
    return best;
}

bool ellipse_pair_solve(const internal_geometry& ellipse, const internal_geometry& other,
                        position_record& on_ellipse, position_record& on_other, curve_solution* record) {
    if (other.is_line()) {
        const double t = ellipse_parallel_tangent_search(other.line_point(), other.line_direction(), ellipse);
        return store_with_closest(on_ellipse, t, other, on_other);
    }
    if (is_point_or_circle(other.kind())) {
        const ellipse_foot foot = ellipse_foot_search(other.generic_point(), ellipse);
        if (!foot.found) return false;
        // A whole ellipse has several normals through a circle's centre, and the search's own foot
        // need not be the one closest to the rim. An ellipse with an extension keeps the foot that
        // the search gave.
        const bool several = other.is_circle() && !ellipse.has_extension();
        return store_with_closest(on_ellipse, several ? foot_nearest_rim(ellipse, other, foot.t) : foot.t,
                                  other, on_other);
    }
    if (!other.is_ellipse()) return false;
    // The outcome is reported before it is tested, so the record also describes a failed solve.
    const auto result = reported(solve_from_tangency(ellipse, other, pair_condition::common_normal), record);
    return result && store(on_ellipse, on_other, result);
}

point_pair ellipse_pair_relation(const internal_geometry& ellipse, const internal_geometry& other,
                                 curve_solution* record) {
    position_record on_ellipse(ellipse), on_other(other);
    const bool found = ellipse_pair_solve(ellipse, other, on_ellipse, on_other, record);
    return {on_ellipse.point(), on_other.point(), found};
}

bool ellipse_normal_positions(const internal_geometry& ellipse, const internal_geometry& other,
                              position_record& on_ellipse, position_record& on_other) {
    if (other.is_point()) return ellipse_pair_solve(ellipse, other, on_ellipse, on_other);
    if (other.is_line()) {
        const double t =
            ellipse_parallel_tangent_search(other.line_point(), perp(other.line_direction()), ellipse);
        return store_with_closest(on_ellipse, t, other, on_other);
    }
    if (other.is_ellipse()) {
        const solve_result_2d result = solve_from_tangency(ellipse, other, pair_condition::touching_normal);
        return result && store(on_ellipse, on_other, result);
    }
    if (!other.is_circle()) return false;
    const auto round = internal_ellipse::of_circle(other);
    const curve_parameter_pair start = ellipse_pair_tangency_start(ellipse, round);
    // It is the circle's normal that touches the ellipse here, so the circle goes first. The start
    // was sampled with the ellipse first, which is why t2 and t1 are exchanged on the way in and
    // again when the result is stored.
    const auto result =
        solve_ellipse_pair(round, ellipse, pair_condition::touching_normal, start.t2, start.t1);
    if (!result) return false;
    on_ellipse.set_parameter(result.t2);
    on_other.set_point(round.point_at(result.t1));
    return true;
}

bool ellipse_tangent_normal_positions(const internal_geometry& ellipse, const internal_geometry& other,
                                      position_record& on_ellipse, position_record& on_other) {
    if (ellipse.has_extension()) return nearest_extreme_distance_pair(ellipse, other, on_ellipse, on_other);
    if (is_arc(other)) return nearest_extreme_distance_pair(other, ellipse, on_other, on_ellipse);
    if (other.is_point()) return true;
    if (other.is_line()) {
        const ellipse_axes axes = axes_of(ellipse);
        const auto away = [&](double t) { return point_distance_to_g(axes.point(t), other); };
        const double t = axes.parallel_to(perp(other.line_direction()));
        // A whole ellipse has parallel tangents at t and t + pi, and the one nearer to the line is
        // wanted. The second must be nearer by at least res_epsilon, so an ellipse centred on the
        // line keeps t and does not flip through rounding.
        return store_with_closest(on_ellipse, away(t + pi) + res_epsilon <= away(t) ? t + pi : t, other,
                                  on_other);
    }
    if (other.is_ellipse()) return store(on_ellipse, on_other, normal_of_second(ellipse, other));
    if (!other.is_circle()) return g_normal_positions(other, ellipse, on_other, on_ellipse);
    const auto round = internal_ellipse::of_circle(other);
    // Here the ellipse's normal touches the circle, so the ellipse goes first and the results come
    // back in plain order.
    const solve_result_2d result = normal_of_second(ellipse, round);
    on_ellipse.set_parameter(result.t1);
    on_other.set_point(round.point_at(result.t2));
    return result.solved;
}

bool ellipse_intersection_near(search_end ellipse, search_end other) {
    const internal_geometry &e = ellipse.geometry, &g = other.geometry;
    if (e.has_extension()) return curve_intersection_near(ellipse, other);
    // The general search expects the curve with limits or control points as its first side, so the
    // two ends change places; each still writes to its own result.
    if (is_arc(g) || is_parametric_kind(g.kind())) return curve_intersection_near(other, ellipse);
    const double start = ellipse.start.parameter();
    if (g.is_ellipse()) {
        const auto result =
            solve_ellipse_pair(e, g, pair_condition::common_point, start, other.start.parameter());
        return result && store(ellipse.result, other.result, result);
    }

    std::optional<double> t;
    if (g.is_line()) {
        t = ellipse_line_intersection_near(e, g.line_point(), g.line_direction(), ellipse.start.point());
    } else if (g.is_circle()) {
        ellipse_on_circle_problem problem(e, g.circle_center(), g.circle_radius());
        if (const solve_result_1d result = solve_parameter(problem, start)) t = result.t;
    }
    // A point, or any other kind not dealt with above, leaves t empty and ends here with nothing
    // written.
    if (!t) return false;
    ellipse.result.set_parameter(*t);
    other.result.set_point(e.point_at(*t));
    return true;
}

bool ellipse_distance_pair(search_end ellipse, search_end other, curve_solution* record) {
    const internal_geometry &e = ellipse.geometry, &g = other.geometry;
    if (e.has_extension()) return curve_distance_pair(ellipse, other, record);
    if (is_arc(g)) return curve_distance_pair(other, ellipse, record);
    const double start = ellipse.start.parameter();
    if (g.is_point())
        return store_with_closest(ellipse.result, ellipse_foot_from_start(g.point_point(), start, e).t, g,
                                  other.result);
    if (g.is_line())
        return store_with_closest(ellipse.result,
                                  ellipse_parallel_tangent_parameter(g.line_direction(), start, e), g,
                                  other.result);
    if (g.is_circle()) return distance_to_circle(ellipse, other);
    if (!g.is_ellipse()) return g_distance_positions_near(other, ellipse, record);
    return store(ellipse.result, other.result,
                 solve_ellipse_pair(e, g, pair_condition::common_normal, start, other.start.parameter()));
}

bool ellipse_normal_positions_near(search_end ellipse, search_end other) {
    const internal_geometry &e = ellipse.geometry, &g = other.geometry;
    if (e.has_extension()) return curve_normal_positions(ellipse, other);
    if (is_arc(g)) return curve_normal_positions(other, ellipse);
    const double start = ellipse.start.parameter();
    // A point sets no condition in this search, so both positions stay as they are and count as
    // found.
    if (g.is_point()) return true;
    if (g.is_line())
        return store_with_closest(ellipse.result,
                                  ellipse_parallel_tangent_parameter(perp(g.line_direction()), start, e), g,
                                  other.result);
    if (g.is_ellipse())
        return store(
            ellipse.result, other.result,
            solve_ellipse_pair(e, g, pair_condition::touching_normal, start, other.start.parameter()));
    if (!g.is_circle()) return g_normal_positions_near(other, ellipse);
    const auto round = internal_ellipse::of_circle(g);
    // The circle goes first because its normal is the one that touches, so its start point is
    // turned into an angle, and t2 belongs to the ellipse below.
    const auto result = solve_ellipse_pair(round, e, pair_condition::touching_normal,
                                           parameter_towards(round, other.start.point()), start);
    ellipse.result.set_parameter(result.t2);
    other.result.set_point(round.point_at(result.t1));
    return result.solved;
}

// An offset has the parameter and the normals of its ellipse.
bool ellipse_offset_distance_pair(search_end offset, search_end other, curve_solution* record) {
    const internal_geometry& ellipse = offset.geometry.underlying_geometry();
    if (offset.geometry.has_extension() || ellipse.has_extension())
        return curve_distance_pair(offset, other, record);
    // A common normal of the offset is one of the ellipse at the same parameter, so the ellipse is
    // searched in its place. The offset's own result is handed on, so the parameter found is
    // stored for the offset. This holds for whole ellipses; with an extension on either, the
    // general search is used above.
    return ellipse_distance_pair({ellipse, offset.start, offset.result}, other, record);
}

} // namespace rkn
