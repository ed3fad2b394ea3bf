// Gauss-Legendre quadrature.
#pragma once

#include <span>

namespace rkn {

struct gauss_node {
    double x; // in (-1, 1)
    double weight;
};

inline constexpr int highest_gauss_order = 40;

// The nodes of an order from 1 to `highest_gauss_order`, ascending.
std::span<const gauss_node> gauss_rule(int order);

// The fixed rule over [lower, upper]. The integrand is given the parameter and the node, by which it can
// choose its side of a discontinuity.
template <class Integrand>
double gauss_integrate(int order, double lower, double upper, Integrand&& integrand) {
    const double half_width = (upper - lower) / 2, middle = (lower + upper) / 2;
    double sum = 0;
    for (const gauss_node& node : gauss_rule(order))
        sum += node.weight * integrand(middle + half_width * node.x, node);
    return sum * half_width;
}

} // namespace rkn
