#include "foundation/algebra/polynomial_roots.h"

#include "foundation/resolutions.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// A monic polynomial, by its other coefficients from the highest power down.
struct monic {
    small_vector<double, 4> coefficients;

    int degree() const { return coefficients.size(); }
    double at(double x) const {
        double value = 1;
        for (double c : coefficients) value = value * x + c;
        return value;
    }
    // Whether the value at x is lost in the rounding of its terms.
    bool vanishes_at(double x) const {
        double size = 1;
        for (double c : coefficients) size = size * std::abs(x) + std::abs(c);
        return std::abs(at(x)) <= res_epsilon * size;
    }
    // Divided by the degree.
    monic derivative() const {
        monic slope;
        for (int i = 1; i < degree(); ++i)
            slope.coefficients.push_back(coefficients[i - 1] * (degree() - i) / degree());
        return slope;
    }
    double root_bound() const {
        double bound = 0;
        for (double c : coefficients) bound = std::max(bound, std::abs(c));
        return 2 * (1 + bound);
    }
};

// The root between two places of opposite sign, by Newton steps that fall back on bisection.
double root_between(const monic& p, double low, double high) {
    constexpr int most_steps = 400;
    const monic slope = p.derivative();
    const bool rising = p.at(low) < 0;
    double x = (low + high) / 2;
    for (int step = 0; step < most_steps; ++step) {
        const double value = p.at(x);
        ((value < 0) == rising ? low : high) = x;
        double next = x - value / (p.degree() * slope.at(x));
        if (next == x) break;
        if (!(next > low && next < high)) next = (low + high) / 2;
        if (next == low || next == high) break;
        x = next;
    }
    return x;
}

// All roots, ascending: there is at most one between two turning points.
roots bracketed_roots(const monic& p) {
    if (p.degree() == 1) return {-p.coefficients[0]};
    roots stops = bracketed_roots(p.derivative()), found;
    stops.push_back(p.root_bound());
    double low = -p.root_bound();
    for (double high : stops) {
        if (p.vanishes_at(high))
            found.push_back(high);
        else if (!p.vanishes_at(low) && (p.at(low) < 0) != (p.at(high) < 0))
            found.push_back(root_between(p, low, high));
        low = high;
    }
    return found;
}

void add_roots_of_factor(double b, double c, double double_root_tolerance, roots& found) {
    const double discriminant = b * b - 4 * c;
    if (std::abs(discriminant) < double_root_tolerance) return found.push_back(-0.5 * b);
    if (discriminant <= 0) return;
    const double s = std::sqrt(discriminant), without_cancellation = 0.5 * (b > 0 ? -b - s : s - b);
    found.push_back(without_cancellation);
    found.push_back(without_cancellation == 0 ? 0 : c / without_cancellation);
}

// Through a root of the resolvent cubic the quartic falls into two quadratic factors.
roots closed_form_quartic(double a, double b, double c, double d) {
    roots found;
    for (double y : cubic_roots(-b, a * c - 4 * d, 4 * b * d - c * c - a * a * d)) {
        const double p_squared = a * a / 4 - b + y, q_squared = y * y / 4 - d;
        if (p_squared < -res_epsilon * (a * a / 4 + std::abs(b) + std::abs(y))) continue;
        if (q_squared < -res_epsilon * (y * y / 4 + std::abs(d))) continue;
        const double p = std::sqrt(std::max(p_squared, 0.0));
        const double q = std::sqrt(std::max(q_squared, 0.0)) * (a / 2 * y - c < 0 ? -1 : 1);
        const double size = std::max({std::pow(std::abs(a), 3), std::pow(std::abs(b), 1.5),
                                      std::sqrt(std::abs(d)), std::pow(std::abs(y), 1.5)});
        add_roots_of_factor(a / 2 + p, y / 2 + q, size * res_epsilon / 10, found);
        add_roots_of_factor(a / 2 - p, y / 2 - q, size * res_epsilon / 10, found);
        break;
    }
    return found;
}

} // namespace

roots quadratic_roots(double a, double b, double c) {
    if (std::abs(a) < res_epsilon) return std::abs(b) < res_epsilon ? roots{} : roots{-c / b};
    const double discriminant = b * b - 4 * a * c;
    if (std::abs(discriminant) < std::max(b * b, 1.0) * res_epsilon) return {-0.5 * b / a};
    if (discriminant < 0) return {};
    const double s = std::sqrt(discriminant), first = (s - b) * 0.5 / a, second = (-b - s) * 0.5 / a;
    return {std::min(first, second), std::max(first, second)};
}

std::optional<roots> quadratic_roots_descending(double a, double b, double c) {
    if (std::abs(a) < res_angular())
        return std::abs(b) < res_angular() ? std::nullopt : std::optional(roots{-c / b});
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return roots{};
    const double s = std::sqrt(discriminant), first = (s - b) * 0.5 / a, second = (-b - s) * 0.5 / a;
    return roots{std::max(first, second), std::min(first, second)};
}

roots cubic_roots(double a, double b, double c) {
    const double q = (a * a - 3 * b) / 9, r = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
    if (q * q * q > r * r) {
        const double theta = std::acos(std::clamp(r / std::sqrt(q * q * q), -1.0, 1.0));
        const auto root = [&](double angle) { return -2 * std::sqrt(q) * std::cos(angle / 3) - a / 3; };
        return {root(theta), root(theta + two_pi), root(theta - two_pi)};
    }
    const double u = std::cbrt(std::sqrt(r * r - q * q * q) + std::abs(r)) * (r < 0 ? 1 : -1);
    return {u + (u != 0 ? q / u : 0) - a / 3};
}

// The closed form gives the order of the roots, on which callers' choices depend. But it is inexact, and it
// can lose or merge roots, so each of its roots is replaced by the nearest true one, and it is dropped when
// that leaves one out.
roots quartic_roots(double a, double b, double c, double d) {
    if (!std::isfinite(a + b + c + d)) return {};
    const roots exact = bracketed_roots({{a, b, c, d}});
    if (exact.empty()) return exact;
    roots ordered = closed_form_quartic(a, b, c, d);
    for (double& root : ordered)
        root = *std::min_element(exact.begin(), exact.end(),
                                 [&](double x, double y) { return std::abs(x - root) < std::abs(y - root); });
    const bool complete =
        std::all_of(exact.begin(), exact.end(), [&](double root) { return ordered.contains(root); });
    return complete ? ordered : exact;
}

roots quartic_roots_scaled(double a, double b, double c, double d) {
    if (std::abs(d) <= 1) return quartic_roots(a, b, c, d);
    roots found = quartic_roots(c / d, b / d, a / d, 1 / d);
    for (double& root : found) root = 1 / root;
    return found;
}

} // namespace rkn
