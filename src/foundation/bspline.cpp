/*
 * Stores a B-spline curve as knots and weighted control points, and evaluates points and
 * derivatives on it. A parameter is first matched to a knot span, then the basis functions of that
 * span are computed, by closed form for degrees 1 to 3 and by recurrence otherwise, and blended
 * with the control points. The closed-form coefficients of the last span used are kept between
 * calls, so whatever changes the knots must drop them. The blend is homogeneous, and is divided by
 * its weight only when some weight differs from 1.
 */
#include "foundation/bspline.h"

#include <algorithm>

namespace rkn {

void bspline_record::set_knots(int degree, std::span<const double> values,
                               std::span<const int> multiplicities) {
    std::vector<double> knots;
    // Without multiplicities each value counts once; values 0, 1 with multiplicities 4, 4 give
    // eight knots.
    for (std::size_t i = 0; i < values.size(); ++i)
        knots.insert(knots.end(), multiplicities.empty() ? 1 : multiplicities[i], values[i]);
    knots_ = std::move(knots);
    degree_ = degree;
    // The coefficients are renewed only when the span number changes, so the same number over new
    // knots would otherwise reuse the old ones.
    cached_span_ = -1;
}

void bspline_record::set_control_points(std::span<const homogeneous_point> points) {
    control_points_ = std::vector(points.begin(), points.end());
    // Surplus points are dropped and lacking ones filled in. A negative count is raised to 0
    // first, as it would turn into a huge unsigned size.
    control_points_.resize(std::max(control_count(), 0));
    update_rational();
}

void bspline_record::set_control_point(int index, homogeneous_point point) {
    const bool weight_changes = control_points_[index].w != point.w;
    control_points_[index] = point;
    if (weight_changes) update_rational();
}

void bspline_record::update_rational() {
    rational_ = std::any_of(control_points_.begin(), control_points_.end(),
                            [](const homogeneous_point& p) { return p.w != 1; });
}

void bspline_record::transform_control_points(const double (*matrix)[3]) {
    for (homogeneous_point& p : control_points_) {
        const auto row = [&](int r) {
            return matrix[r][0] * p.xy.x + matrix[r][1] * p.xy.y + matrix[r][2] * p.w;
        };
        // All three sums are formed before p is overwritten, since each reads the old point.
        p = {{row(0), row(1)}, row(2)};
    }
    update_rational();
}

// At or beyond an end of the range, t and the side are forced inward. For degree 3 and five
// control points over knots 0,0,0,0,1,2,2,2,2, t = 1 gives span 3 from the lower side and span 4
// from the upper, and t = 2 gives span 4 from either.
int bspline_record::find_span(double t, knot_side side) const {
    const auto [lower, upper] = range();
    if (t >= upper)
        t = upper, side = knot_side::lower;
    else if (t <= lower)
        t = lower, side = knot_side::upper;
    // Searching only these knots keeps the span at or above the degree, so that span - degree_ is
    // a valid first control point.
    const auto first = knots_.begin() + degree_ + 1, last = knots_.begin() + control_count();
    const auto span_end =
        side == knot_side::lower ? std::lower_bound(first, last, t) : std::upper_bound(first, last, t);
    return static_cast<int>(span_end - knots_.begin()) - 1;
}

int bspline_record::span_at(double t, knot_side side) const {
    // The comparisons are strict because on a knot the side decides, which takes the full search.
    const bool inside_cached = cached_span_ >= 0 && knot(cached_span_) < t && t < knot(cached_span_ + 1);
    return inside_cached ? cached_span_ : find_span(t, side);
}

// The span must not be empty, as its length h is a divisor. For other degrees only the span number
// is noted.
void bspline_record::cache_span(int span) const {
    cached_span_ = span;
    const auto u = [&](int offset) { return knot(span + offset); };
    const double h = u(1) - u(0);
    if (degree_ == 1) coefficients_ = {-1 / h, 1 / h};
    if (degree_ == 2) coefficients_ = {1 / ((u(1) - u(-1)) * h), 1 / ((u(2) - u(0)) * h)};
    if (degree_ != 3) return;
    const double e = u(-1) - u(0), f = u(2) - u(0), g = u(3) - u(0);
    const double q = -1 / ((u(2) - u(-1)) * (u(-1) - u(1)) * h), r = 1 / ((u(2) - u(-1)) * f * h),
                 last = 1 / (f * h * g);
    // With knots one apart, q, r and last are all 1/6, and the third function becomes (-3b^3 +
    // 3b^2 + 3b + 1) / 6.
    coefficients_ = {1 / ((u(1) - u(-2)) * (u(-1) - u(1)) * h), last,
                     // The third basis function, as a cubic in t - u(0).
                     -q - r - last, (2 * e + h) * q + (f + e) * r + last * g,
                     (-2 * e * h - e * e) * q - f * e * r, e * e * h * q};
}

// The outer functions are plain powers, and the second is what the others leave of 1. `row` holds zeros.
inline void bspline_record::closed_form_row(int order, double a, double b, std::span<double> row) const {
    const auto [first, last, c3, c2, c1, c0] = coefficients_;
    // Orders above the degree would index past the tables below; their rows stay zero.
    const bool of_degree = order <= degree_;
    if (degree_ == 1) {
        const double lower[] = {a * first, first}, upper[] = {b * last, last};
        if (of_degree) row[0] = lower[order], row[1] = upper[order];
        return;
    }
    if (of_degree && degree_ == 2) {
        const double lower[] = {a * a * first, 2 * a * first, 2 * first},
                     upper[] = {b * b * last, 2 * b * last, 2 * last};
        row[0] = lower[order], row[2] = upper[order];
    } else if (of_degree) {
        const double lower[] = {a * a * a * first, 3 * a * a * first, 6 * a * first, 6 * first};
        // The third function, as a cubic in b.
        const double third[] = {((b * c3 + c2) * b + c1) * b + c0, (3 * b * c3 + 2 * c2) * b + c1,
                                6 * b * c3 + 2 * c2, 6 * c3};
        const double upper[] = {b * b * b * last, 3 * b * b * last, 6 * b * last, 6 * last};
        row[0] = lower[order], row[2] = third[order], row[3] = upper[order];
    }
    double others = 0;
    for (double value : row) others += value;
    // The functions sum to 1, so their derivatives sum to 0. At the start of a span in evenly
    // spaced cubic knots the others are 1/6, 1/6 and 0, leaving 2/3.
    row[1] = (order == 0 ? 1 : 0) - others;
}

void bspline_record::closed_form_basis(int span, double t, dense_matrix& values) const {
    const double a = t - knot(span + 1), b = t - knot(span);
    for (int order = 0; order < values.rows(); ++order) closed_form_row(order, a, b, values[order]);
}

// Raises the degree one step at a time. The k-th derivatives come from differencing in the last k steps.
void bspline_record::recurrence_basis(int span, double t, dense_matrix& values) const {
    for (int order = 0; order < values.rows() && order <= degree_; ++order) {
        const std::span<double> row = values[order];
        row[0] = 1;
        for (int p = 1; p <= degree_; ++p) {
            // For degree 4 and the first derivative, only the step p = 4 differences.
            const bool differencing = p > degree_ - order;
            double carried = 0;
            for (int j = 0; j < p; ++j) {
                // Start lies at or before the span and end at or after its far knot, so the
                // divisor is positive for any span that is not empty.
                const double start = knot(span + 1 + j - p), end = knot(span + 1 + j),
                             share = row[j] / (end - start);
                row[j] = carried + share * (differencing ? -p : end - t);
                // This part belongs to the next function, whose old entry must be read before it
                // is added.
                carried = share * (differencing ? p : t - start);
            }
            row[p] = carried;
        }
    }
}

bspline_basis bspline_record::basis_in_span(int span, double t, int derivatives) const {
    if (span != cached_span_) cache_span(span);
    bspline_basis basis{span, dense_matrix(derivatives + 1, degree_ + 1)};
    if (degree_ >= 1 && degree_ <= 3)
        closed_form_basis(span, t, basis.values);
    else
        recurrence_basis(span, t, basis.values);
    return basis;
}

small_vector<homogeneous_point, 4> bspline_record::evaluate_homogeneous(double t, knot_side side,
                                                                        int derivatives) const {
    const bspline_basis basis = basis_at(t, side, derivatives);
    small_vector<homogeneous_point, 4> result(derivatives + 1, {{}, 0});
    for (int order = 0; order <= derivatives; ++order)
        for (int j = 0; j <= degree_; ++j) {
            const homogeneous_point& control = control_points_[basis.span - degree_ + j];
            result[order].xy += basis.values[order][j] * control.xy;
            result[order].w += basis.values[order][j] * control.w;
        }
    return result;
}

vec2 bspline_record::first_derivative(double t, knot_side side) const {
    // The shortcut below needs just one row of the basis, but a rational curve also needs the
    // point and weight for the quotient rule.
    if (rational_ || degree_ < 1 || degree_ > 3) return evaluate(t, side, 1)[1];
    const int span = span_at(t, side);
    if (span != cached_span_) cache_span(span);
    std::array<double, 4> row{};
    const std::span<double> functions = std::span(row).first(static_cast<std::size_t>(degree_) + 1);
    closed_form_row(1, t - knot(span + 1), t - knot(span), functions);
    vec2 derivative{};
    for (int j = 0; j <= degree_; ++j) derivative += functions[j] * control_points_[span - degree_ + j].xy;
    return derivative;
}

small_vector<vec2, 4> bspline_record::evaluate(double t, knot_side side, int derivatives) const {
    const auto homogeneous = evaluate_homogeneous(t, side, derivatives);
    if (rational_) return rational_derivatives(homogeneous);
    small_vector<vec2, 4> result;
    for (const homogeneous_point& p : homogeneous) result.push_back(p.xy);
    return result;
}

std::vector<knot_run> bspline_record::knot_runs(int least_multiplicity, knot_class which) const {
    std::vector<knot_run> runs;
    for (auto first = knots_.begin(); first != knots_.end();) {
        const double u = *first;
        // Knots join a run only when exactly equal.
        const auto last = std::find_if(first + 1, knots_.end(), [&](double other) { return other != u; });
        const auto [lower, upper] = range();
        const bool wanted = which == knot_class::all ||
                            (which == knot_class::inner ? lower < u && u < upper : lower <= u && u <= upper);
        if (wanted && last - first >= least_multiplicity) runs.push_back({u, static_cast<int>(last - first)});
        first = last;
    }
    return runs;
}

small_vector<vec2, 4> rational_derivatives(std::span<const homogeneous_point> homogeneous) {
    small_vector<vec2, 4> result;
    for (const homogeneous_point& derivative : homogeneous) {
        const int order = result.size();
        vec2 v = derivative.xy;
        // Quotient rule, using the lower derivatives already found: the second is (A'' - 2w'C' -
        // w''C) / w. The weight at order 0 must not be zero.
        for (int i = 1; i <= order; ++i) v -= binomial(order, i) * homogeneous[i].w * result[order - i];
        result.push_back(v / homogeneous[0].w);
    }
    return result;
}

int binomial(int n, int k) {
    double product = k > n ? 0 : 1;
    // Each step leaves a whole binomial, so the division is exact while doubles hold the product:
    // for 5 over 2 it goes 4, then 4 * 5 / 2 = 10.
    for (int i = 1; i <= k; ++i) product = product * (n - k + i) / i;
    // Limited before the cast, since converting a double too large for int is undefined.
    return static_cast<int>(std::min(product, 2147483647.0));
}

} // namespace rkn
