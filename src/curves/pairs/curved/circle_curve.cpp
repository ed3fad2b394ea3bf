// A circle that touches the curve's offset at a parameter has its centre on the normal there, and then its
// distance from a point is linear in its radius. The parameter is sought at which both points agree.
#include "curves/pairs/circle_curve.h"

#include "curves/pairs/curved/offset_problems.h"
#include "curves/placement/circles/tangent_circles.h"
#include "geometry/relations/kinds.h"
#include "graph/dimensions/dimension_data.h"

namespace rkn {
namespace {

// The centre lies at by_radius * r + by_value from the given geometry.
struct centre_reach {
    explicit centre_reach(const pair_problem& pair) {
        const sign_triple signs = pair.signs.signs();
        by_radius = (pair.first_end ? -signs.first : signs.second) * signs.third;
        by_value = signs.third * pair.dimension->current_value();
    }

    rim_point rim_at(vec2 point) const { return {point, by_radius * by_value}; }

    double by_radius, by_value;
};

// constant + slope * r = 0, with the derivatives of the two along the curve.
struct radius_condition {
    double constant, slope;
    double constant_rate, slope_rate;

    double radius() const { return -constant / slope; }
    double radius_rate() const { return (constant * slope_rate - constant_rate * slope) / (slope * slope); }
};

struct circle_and_curve {
    circle_and_curve(const pair_problem& first, const pair_problem& second, const pair_problem& to_curve)
        : circle(*first.placed),
          curve(*to_curve.given), rims{centre_reach(first).rim_at(first.given->generic_point()),
                                       centre_reach(second).rim_at(second.given->generic_point())},
          reach(to_curve), side(to_curve.side()) {}

    double side_sign() const { return side == 1 ? 1.0 : -1.0; }

    radius_condition condition(int k, const curve_frame& frame) const {
        const offset_point base(frame, side_sign() * reach.by_value);
        const vec2 join = base.point - rims[k].point;
        const double sense = side_sign() * reach.by_radius;
        return {length_squared(join) - rims[k].offset * rims[k].offset,
                2 * (sense * cross(join, base.tangent) - rims[k].offset), 2 * dot(join, base.derivative),
                2 * sense * cross(join, base.rate)};
    }

    vec2 centre(const curve_frame& frame, double radius) const {
        return offset_point(frame, side_sign() * (reach.by_radius * radius + reach.by_value)).point;
    }

    // Of the circles that have their distance from the corner itself, the nearest that the corner allows.
    constructed_circle circle_at(const corner& at) const {
        const auto away = [&](const constructed_circle& c) {
            return distance(c.circle.centre, circle.circle_center());
        };
        const corner_side wanted =
            side == 1 || side == 2 ? static_cast<corner_side>(side) : corner_side::either;
        constructed_circle best;
        for (const int root : {0, 1}) {
            const auto found =
                construct_circle_tangent_three({rims[0], rims[1], reach.rim_at(at.point())}, circle, root);
            if (!is_placed(found.result) || !at.takes_point(found.circle.centre, wanted)) continue;
            if (!is_placed(best.result) || away(found) < away(best)) best = found;
        }
        return best;
    }

    const internal_geometry &circle, &curve;
    rim_point rims[2];
    centre_reach reach;
    unsigned side;
};

// The two radii agree, with the divisions multiplied out: this has a value everywhere.
class cleared_problem : public curve_problem_1d {
public:
    explicit cleared_problem(const circle_and_curve& figure)
        : curve_problem_1d(&figure.curve), figure_(figure) {}

    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override {
        const radius_condition a = figure_.condition(0, frame), b = figure_.condition(1, frame);
        return value_and_slope{b.slope * a.constant - a.slope * b.constant,
                               b.slope_rate * a.constant + b.slope * a.constant_rate -
                                   a.slope_rate * b.constant - a.slope * b.constant_rate};
    }
    bool solved_at_corner(interval_bound& bound, bool) override {
        return is_placed(figure_.circle_at(corner(bound, figure_.curve)).result);
    }

private:
    const circle_and_curve& figure_;
};

// Which of the two conditions say nothing of the radius at a parameter.
struct mute_conditions {
    mute_conditions(const circle_and_curve& figure, const curve_frame& frame, double least_slope)
        : t(frame.t), first(std::abs(figure.condition(0, frame).slope) < least_slope),
          second(std::abs(figure.condition(1, frame).slope) < least_slope) {}

    bool any() const { return first || second; }

    double t;
    bool first, second;
};

// The two radii agree, as a difference of lengths: this converges to the length tolerance.
class radii_problem : public curve_problem_1d {
public:
    explicit radii_problem(const circle_and_curve& figure)
        : curve_problem_1d(&figure.curve), figure_(figure) {}

    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override {
        if (const mute_conditions here(figure_, frame, res_epsilon); here.any()) mute = here;
        if (mute) return std::nullopt;
        const radius_condition a = figure_.condition(0, frame), b = figure_.condition(1, frame);
        return value_and_slope{b.radius() - a.radius(), b.radius_rate() - a.radius_rate()};
    }

    std::optional<mute_conditions> mute;

private:
    const circle_and_curve& figure_;
};

// Sharpens a root. Where a point says nothing of the radius, it is the point of contact itself.
std::optional<mute_conditions> sharpened(const circle_and_curve& figure, double t) {
    constexpr double least_slope = 1e-10;
    mute_conditions contact(figure, figure.curve.frame_at(t), least_slope);
    if (!contact.any()) {
        radii_problem problem(figure);
        const solve_result_1d solved = solve_parameter(problem, t);
        contact.t = solved.t;
        return solved ? contact : problem.mute;
    }
    foot_problem problem(figure.curve, figure.rims[contact.first ? 0 : 1].point);
    const solve_result_1d foot = solve_parameter(problem, t, solve_mode::nearest);
    contact.t = foot.t;
    return foot ? std::optional(contact) : std::nullopt;
}

} // namespace

readiness place_circle_at_distances_with_curve(const pair_problem& to_first, const pair_problem& to_second,
                                               const pair_problem& to_curve, transform& motion) {
    if (!to_first.dimension || !to_second.dimension || !to_curve.dimension) return readiness::not_placed;
    const circle_and_curve figure(to_first, to_second, to_curve);
    const found_parameter start = measure_distance_entry(figure.curve, to_curve.dimension, figure.circle);
    if (!start.found) return readiness::not_placed;
    cleared_problem problem(figure);
    const solve_result_1d rough = solve_parameter(problem, start.t, solve_mode::nearest);
    if (!rough) return readiness::not_placed;

    double t = rough.t;
    constructed_circle found;
    if (rough.solution.first_bound) {
        found = figure.circle_at(corner(*rough.solution.first_bound, figure.curve));
    } else if (const auto contact = sharpened(figure, t)) {
        const curve_frame frame = figure.curve.frame_at(t = contact->t);
        const double radius = contact->first && contact->second
                                  ? figure.circle.circle_radius()
                                  : figure.condition(contact->first ? 1 : 0, frame).radius();
        if (is_beyond_resolution(figure.circle, radius))
            found = {{figure.centre(frame, radius), radius}, readiness::placed};
    }
    if (!is_placed(found.result)) return found.result;
    motion.translate(found.circle.centre - figure.circle.circle_center());
    motion.shift_offset0(found.circle.radius - figure.circle.circle_radius());
    store_parameter(to_curve, t);
    return found.result;
}

} // namespace rkn
