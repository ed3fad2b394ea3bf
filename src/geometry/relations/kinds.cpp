/*
 * Orders geometries by a rank for their kind, then by shape within tolerances, and at last by
 * running number, and tests radii against the linear resolution.
 */
#include "geometry/relations/kinds.h"

namespace rkn {
namespace {

int rank_of(geometry_kind kind) {
    // Indexed by the kind's value. Kinds may share a rank, and a rank of -1 comes before the
    // others.
    static constexpr int ranks[] = {0, 2, 1, 6, 7, 8, 3, 3, 1, -1, -1, -1, 4, 5, 10, 9, -1, -1, -1};
    return ranks[static_cast<int>(kind)];
}

// +1 when a is the larger, -1 when b is, 0 within the tolerance.
int compare(double a, double b, double tolerance = res_linear()) {
    // Ties do not chain: with a tolerance of 1, 0 ties with 0.8 and 0.8 with 1.6, yet 1.6 is
    // larger than 0.
    return a > b + tolerance ? 1 : a < b - tolerance ? -1 : 0;
}

int compare_shapes(const internal_geometry& a, const internal_geometry& b) {
    const vec2 p = a.generic_point(), q = b.generic_point();
    if (const int order = compare(p.x, q.x)) return order;
    if (const int order = compare(p.y, q.y)) return order;
    if (a.is_point()) return 0;
    if (a.is_circle()) return compare(a.circle_radius(), b.circle_radius());
    if (a.is_ellipse()) {
        if (const int order = compare(a.ellipse_major_radius(), b.ellipse_major_radius())) return order;
        if (const int order = compare(a.ellipse_minor_radius(), b.ellipse_minor_radius())) return order;
    }
    // The absolute value makes a direction and its opposite tie.
    return compare(std::abs(a.generic_direction().x), std::abs(b.generic_direction().x), res_angular());
}

} // namespace

int g_order_compare(const internal_geometry& a, const internal_geometry& b) {
    const int rank_a = rank_of(a.kind()), rank_b = rank_of(b.kind());
    if (rank_a != rank_b) return rank_a < rank_b ? 1 : -1;
    if (a.kind() <= geometry_kind::ellipse)
        if (const int order = compare_shapes(a, b)) return order;
    return a.number < b.number ? 1 : -1;
}

bool is_beyond_resolution(const internal_geometry& circle, double radius) {
    return radius >= (circle.circle_allow_zero_radius() ? -res_linear() : res_linear());
}

} // namespace rkn
