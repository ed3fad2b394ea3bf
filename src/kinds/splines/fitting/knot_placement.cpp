/*
 * Turns interpolation conditions into knots and a starting control polygon. Conditions at nearly
 * one parameter are merged into a list with one parameter per control point, and the knots are
 * that list or averages of it, clamped at the ends of an open curve or continued by period on a
 * closed one. Starting points are then read off the polygon through the point conditions. The
 * conditions must arrive in order of parameter, since the merging and the polygon search both rely
 * on it.
 */
#include "kinds/splines/fitting/knot_placement.h"

#include <algorithm>
#include <numeric>

namespace rkn {
namespace {

// Chosen to be parallel to nothing that a user draws.
constexpr vec2 arbitrary_direction{0.345983492394, -0.489654856};

double mean(std::span<const double> values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The first and last `order` knots repeat the end parameters; an inner knot averages order - 1
// successive parameters. For u = 0 1 2 3 4 and order 4, the one inner knot is (1 + 2 + 3) / 3 = 2.
std::vector<double> open_knots(std::span<const double> u, int order) {
    std::vector<double> knots(u.size() + order, u.back());
    std::fill_n(knots.begin(), order, u.front());
    for (int i = order; i < static_cast<int>(u.size()); ++i)
        knots[i] = mean(u.subspan(i - order + 1, order - 1));
    return knots;
}

// The last of `u` closes the period.
std::vector<double> periodic_knots(std::span<const double> u, int order) {
    const int m = static_cast<int>(u.size()) - 1, degree = order - 1;
    std::vector<double> knots(m + 2 * order - 1);
    // May be indexed from -degree to m + degree.
    double* period = knots.data() + degree;
    for (int j = 0; j <= m; ++j) period[j] = order % 2 == 1 && j > 0 && j < m ? (u[j] + u[j + 1]) / 2 : u[j];
    // Pulls coinciding knots apart without moving either end of the period: 0 1 1 2 becomes 0 1
    // 1.5 2.
    for (int j = m - 1; j >= 0 && m > 1; --j) {
        const double size = std::max({std::abs(period[j]), std::abs(period[j + 1]), 1.0});
        if (period[j + 1] - period[j] > size * res_epsilon) continue;
        if (j == m - 1)
            period[j] = (period[j - 1] + period[j]) / 2;
        else
            period[j + 1] = (period[j + 1] + period[j + 2]) / 2;
    }
    // Each side repeats the gaps of the opposite side, one knot outwards at a time, so a degree
    // above m reads gaps that this loop has already written.
    for (int j = 1; j <= degree; ++j) {
        period[-j] = period[1 - j] - (period[m + 1 - j] - period[m - j]);
        period[m + j] = period[m + j - 1] + (period[j] - period[j - 1]);
    }
    return knots;
}

// `through` is the control point of that index.
std::vector<vec2> straight_polygon(vec2 through, int index, int count, double extent) {
    std::vector<vec2> points;
    for (int i = 0; i < count; ++i)
        points.push_back(through + (i - index) * extent / (2 * count) * arbitrary_direction);
    return points;
}

vec2 along_polygon(std::span<const fit_condition> corners, double t) {
    // The search leaves out the first and last corner, so `from` and `to` both exist and a `t`
    // outside the polygon continues its first or last edge. It needs two corners or more.
    const auto above =
        std::upper_bound(corners.begin() + 1, corners.end() - 1, t,
                         [](double value, const fit_condition& c) { return value < c.parameter; });
    const fit_condition &from = *(above - 1), &to = *above;
    const double width = to.parameter - from.parameter;
    if (width < res_epsilon) return from.target;
    return from.target + (t - from.parameter) / width * (to.target - from.target);
}

} // namespace

std::vector<double> defining_parameters(std::span<const fit_condition> conditions) {
    std::vector<double> parameters;
    for (std::size_t i = 0; i < conditions.size();) {
        const double t = conditions[i].parameter;
        int equations = 0;
        for (; i < conditions.size() && !parameter_exceeds(conditions[i].parameter, t); ++i)
            equations += equation_count(conditions[i].type);
        // Rounds up: three equations at one place give (3 + 1) / 2 = 2 copies.
        parameters.insert(parameters.end(), (equations + 1) / 2, t);
    }
    return parameters;
}

std::vector<double> spline_place_knots(std::span<const fit_condition> conditions, int order,
                                       std::optional<double> period_end) {
    std::vector<double> u = defining_parameters(conditions);
    if (!period_end) return open_knots(u, order);
    u.push_back(*period_end);
    return periodic_knots(u, order);
}

std::vector<vec2> spline_initial_control_points(const spline_shape& shape,
                                                std::span<const fit_condition> conditions, double period_end,
                                                double extent) {
    const int count = static_cast<int>(shape.knots.size()) - shape.order;
    std::vector<fit_condition> corners;
    for (const fit_condition& condition : conditions)
        if (is_point_condition(condition.type)) corners.push_back(condition);
    if (corners.size() < 2)
        return straight_polygon(corners.empty() ? vec2{} : corners[0].target, 0, count, extent);

    const parameter_range period{corners.front().parameter, period_end};
    const bool wraps = shape.periodic && period.upper > period.lower;
    // The first corner again at the end of the period, so that the polygon has an edge across the
    // seam.
    if (wraps) corners.push_back({.parameter = period_end, .target = corners.front().target});
    std::vector<vec2> points;
    for (int i = 0; i < count; ++i) {
        const double greville = mean(std::span(shape.knots).subspan(i + 1, shape.order - 1));
        points.push_back(along_polygon(corners, wraps ? wrap_into_period(greville, period) : greville));
    }
    return points;
}

std::vector<vec2> spline_fill_control_point_gaps(std::span<const std::optional<vec2>> known, double extent) {
    const int count = static_cast<int>(known.size());
    std::vector<fit_condition> corners;
    // The index serves as the parameter: with points known at 0 and 3, point 1 lies a third of the
    // way along.
    for (int i = 0; i < count; ++i)
        if (known[i]) corners.push_back({.parameter = static_cast<double>(i), .target = *known[i]});
    if (corners.empty()) return straight_polygon({}, 0, count, extent);
    if (corners.size() == 1)
        return straight_polygon(corners[0].target, static_cast<int>(corners[0].parameter), count, extent);
    std::vector<vec2> points;
    for (int i = 0; i < count; ++i) points.push_back(known[i] ? *known[i] : along_polygon(corners, i));
    return points;
}

} // namespace rkn
