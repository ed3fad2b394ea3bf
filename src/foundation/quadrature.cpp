/*
 * Finds Gauss nodes and weights by Newton's method on the Legendre recurrence. The first call
 * computes every order into one packed table; later calls return views into it.
 */
#include "foundation/quadrature.h"

#include "foundation/resolutions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rkn {
namespace {

// The i-th root of the Legendre polynomial, counted from the largest, with its weight.
gauss_node legendre_root(int order, int i) {
    double z = std::cos(pi * (i + 0.75) / (order + 0.5)), slope = 0;
    const auto newton_step = [&] {
        double value = 1, previous = 0;
        for (int j = 0; j < order; ++j) {
            const double next = ((2 * j + 1) * z * value - j * previous) / (j + 1);
            previous = value, value = next;
        }
        slope = order * (z * value - previous) / (z * z - 1);
        z -= value / slope;
        return value / slope;
    };
    // The relative test may never be met at a root of zero, the middle one of an odd order, so a
    // tiny `z` ends the loop too.
    for (double step = newton_step();
         std::abs(z) >= res_epsilon && std::abs(step) >= res_epsilon * std::abs(z);)
        step = newton_step();
    newton_step();
    return {z, 2 / ((1 - z * z) * slope * slope)};
}

// Lower orders come first: order 4 starts after 1 + 2 + 3 = 6 nodes.
constexpr int first_node_of(int order) { return order * (order - 1) / 2; }

auto make_table() {
    std::array<gauss_node, first_node_of(highest_gauss_order + 1)> table{};
    for (int order = 1; order <= highest_gauss_order; ++order)
        for (int i = 0; i < (order + 1) / 2; ++i) {
            const gauss_node root = legendre_root(order, i);
            table[first_node_of(order) + i] = {-root.x, root.weight};
            // For an odd order the middle root goes to one slot twice, and this write stands.
            table[first_node_of(order) + order - 1 - i] = root;
        }
    return table;
}

} // namespace

std::span<const gauss_node> gauss_rule(int order) {
    static const auto table = make_table();
    order = std::clamp(order, 1, highest_gauss_order);
    return std::span(table).subspan(first_node_of(order), order);
}

} // namespace rkn
