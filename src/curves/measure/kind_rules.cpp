/*
 * Decides from the kinds of geometry, and sometimes from their identity or position, whether a
 * constraint type may join them, and how many freedoms it takes away. Two-geometry rules mostly
 * work on a sorted pair of kinds, so the order of the arguments rarely matters. Stated and
 * proposed constraints have separate entry points that share the direction and size rules, and the
 * equal-distance tests are built from the rule for a single distance. Several comparisons depend
 * on the order in which `geometry_kind` and `d_type` are enumerated, so reordering either changes
 * the answers.
 */
#include "curves/measure/kind_rules.h"

#include "geometry/internal_geometry.h"
#include "geometry/relations/identity_tests.h"

#include <algorithm>

namespace rkn {
namespace {

using kind = geometry_kind;

// The kinds of two geometries, in the order of their enumeration.
struct kind_pair {
    // Sorting lets a rule name each combination once: a point with a circle gives the same `low`
    // and `high` whichever comes first.
    kind_pair(const internal_geometry& a, const internal_geometry& b)
        : low(std::min(a.kind(), b.kind())), high(std::max(a.kind(), b.kind())) {}

    template <class Test>
    bool both(Test test) const {
        return test(low) && test(high);
    }
    template <class Test>
    bool either(Test test) const {
        return test(low) || test(high);
    }

    kind low, high;
};

bool has_centre(kind k) { return is_point_or_circle(k) || k == kind::ellipse; }
bool is_unknown(kind k) { return k == kind::scalar_unknown || k == kind::vector_unknown; }
bool is_shaped_freely(kind k) { return k == kind::parametric || k == kind::spline; }

// Identity is tested by address, so two separate curves of equal shape do not count as one base.
bool same_base(const internal_geometry& a, const internal_geometry& b) {
    return &a.underlying_geometry() == &b.underlying_geometry();
}

// The plain radius is settled first, so it never reaches the wider radius test, which accepts only
// ellipses.
bool applies_to_one(d_type type, kind k) {
    if (type == d_type::radius) return is_circle(k);
    if (is_radius_d_type(type)) return k == kind::ellipse;
    if (is_equal_derivative_d_type(type)) return is_parametric_kind(k);
    return type == d_type::curve_length && is_curve(k);
}

// The rules that stated and proposed constraints share.
bool direction_or_size_applies(d_type type, kind_pair kinds) {
    switch (type) {
    case d_type::parallel:
    case d_type::perpendicular: return kinds.both(is_oriented);
    case d_type::equal_radius: return kinds.both(is_circle);
    case d_type::equal_major_radius:
    case d_type::equal_minor_radius: return kinds.low == kind::ellipse && kinds.high == kind::ellipse;
    default: return false;
    }
}

// Looking at `high` alone is enough to find a circle or curve in the pair, and it also rules out
// two lines, which have none.
bool can_touch(kind_pair kinds) {
    return kinds.low != kind::point && (is_circle(kinds.high) || is_curve(kinds.high));
}

} // namespace

bool d_type_applies(d_type type, const internal_geometry& first, const internal_geometry* second) {
    if (!second) return applies_to_one(type, first.kind());
    const kind_pair kinds(first, *second);
    // Sets and patterns are refused for every type before any rule is consulted, so the cases
    // below need not exclude them.
    if (kinds.either([](kind k) { return is_set(k) || is_pattern(k); })) return false;

    if (is_equal_derivative_d_type(type)) {
        // Since `high` must be a curve, this judges the other partner. A line serves for types up
        // to `equal_curvature` in the enumeration, a circle for that type alone, and another curve
        // for any type of the group.
        const bool partner_fits = is_curve(kinds.low) ||
                                  (kinds.low == kind::line && type <= d_type::equal_curvature) ||
                                  (kinds.low == kind::circle && type == d_type::equal_curvature);
        return partner_fits && is_curve(kinds.high) && !same_base(first, *second);
    }
    switch (type) {
    case d_type::distance: return !kinds.either(is_unknown);
    case d_type::angle: return kinds.both(is_oriented);
    case d_type::concentric: return kinds.both(has_centre);
    case d_type::coincident:
        // Three ways lead to coincidence: a shared base, a point on something, or two of one kind.
        // Offsets are barred from the last way but may still pass by the first two.
        return !kinds.either(is_unknown) && (same_base(first, *second) || kinds.low == kind::point ||
                                             (same_kind(kinds.low, kinds.high) && !is_offset(kinds.low)));
    case d_type::tangent:
    case d_type::normal: return can_touch(kinds);
    case d_type::dependence:
    // The unsorted `first` is tested here, so for dependence the order of the arguments does
    // matter.
    case d_type::simple_dependence: return is_shaped_freely(first.kind());
    default: return direction_or_size_applies(type, kinds);
    }
}

bool autocon_d_type_applies(d_type type, const internal_geometry& first, const internal_geometry& second) {
    const kind_pair kinds(first, second);
    if (kinds.either(is_set)) return false;
    switch (type) {
    // Two points would pass the centre test, so the check on `high` keeps the solver from
    // proposing them as concentric; a point with a circle still passes.
    case d_type::concentric: return kinds.both(has_centre) && kinds.high != kind::point;
    case d_type::coincident: return kinds.low == kind::point && kinds.high != kind::point;
    case d_type::tangent:
    case d_type::normal: return can_touch(kinds) && !is_offset(kinds.high);
    case d_type::identical: return same_kind(kinds.low, kinds.high) && kinds.low != kind::parametric;
    default: return direction_or_size_applies(type, kinds);
    }
}

bool three_geometry_d_type_applies(d_type type, const internal_geometry& first,
                                   const internal_geometry& second, const internal_geometry& third) {
    if (type == d_type::symmetric) return third.is_line() && first.kind() == second.kind();
    // Adding the tests as numbers counts the kinds without regard to order, so a midpoint is
    // accepted whichever of the three arguments is the point between two lines.
    const int points = first.is_point() + second.is_point() + third.is_point();
    const int lines = first.is_line() + second.is_line() + third.is_line();
    return type == d_type::midpoint && (points == 3 || (points == 1 && lines == 2));
}

bool symmetric_pair_allowed(d_type type, const internal_geometry& first, const internal_geometry& second,
                            const internal_geometry& reference) {
    if (!same_kind(first.kind(), second.kind())) return false;
    if (type == d_type::midpoint) return reference.is_point() && (first.is_point() || first.is_line());
    const bool reference_fits = (type == d_type::symmetric && reference.is_line()) ||
                                (type == d_type::patterned && is_pattern(reference.kind()));
    // The comparison takes in each kind enumerated up to `spline`; circles are named separately.
    return reference_fits && (first.kind() <= kind::spline || first.is_circle());
}

bool distance_defined_between(const internal_geometry& first, const internal_geometry& second) {
    const kind_pair kinds(first, second);
    switch (kinds.high) {
    case kind::point:
    case kind::line: return true;
    // A circle has a distance to a point or to another circle, but not to a line, even though
    // point and line pairs pass above.
    case kind::circle: return kinds.low != kind::line;
    case kind::curve_offset:
    // Offsets qualify only when they come from one base curve, where the gap is the same all
    // along.
    case kind::ellipse_offset: return same_base(first, second);
    default: return false;
    }
}

bool distance_pair_nondegenerate(const internal_geometry& first, const internal_geometry& second) {
    const bool with_circle = first.is_circle() || second.is_circle();
    // With a circle in the pair the two positions must also coincide, so a pair of circles that is
    // valid by kind fails here while the centres are apart.
    return distance_defined_between(first, second) && (!with_circle || points_coincide(first, second));
}

bool equal_distance_pairs_valid(d_type type, const internal_geometry& a, const internal_geometry& b,
                                const internal_geometry& c, const internal_geometry& d) {
    // Equating a pair with itself would say nothing, so (a, b) against (b, a) is refused as well.
    // Pairs that share just one geometry are allowed.
    const bool same_pair = (&a == &c && &b == &d) || (&a == &d && &b == &c);
    return type == d_type::equal_distance && !same_pair && distance_defined_between(a, b) &&
           distance_defined_between(c, d);
}

bool equal_distance_pairs_nondegenerate(d_type type, const internal_geometry& a, const internal_geometry& b,
                                        const internal_geometry& c, const internal_geometry& d) {
    return type == d_type::equal_distance && distance_pair_nondegenerate(a, b) &&
           distance_pair_nondegenerate(c, d);
}

int freedoms_removed_by_kind(const internal_geometry& first, const internal_geometry& second, d_type type) {
    switch (type) {
    case d_type::concentric:
    case d_type::patterned:
    case d_type::equal_first_derivative:
    case d_type::equal_second_derivative:
    case d_type::relative_position:
    case d_type::first_derivative:
    case d_type::second_derivative:
    case d_type::control_point: return 2;
    // The negative value marks a type with no meaningful count, so callers that add up freedoms
    // must single it out.
    case d_type::unused: return -1;
    case d_type::profile_tie: return 0;
    case d_type::symmetry_member:
    case d_type::symmetry_axis:
    // The offset test comes first, so an offset answers 1 even if it also counts as a curve, which
    // would otherwise give 3.
    case d_type::pattern_member: return first.is_offset() ? 1 : first.is_curve() ? 3 : 2;
    case d_type::coincident:
        // Two geometries of one kind become one. A circle whose radius is no freedom is still a circle, and a
        // plain circle made one with it gives up its radius as well, whichever end it is.
        if (!same_kind(first.kind(), second.kind()) || first.is_line()) return 1;
        // The larger count is taken so that the result does not depend on which end has more
        // freedoms.
        return std::max(freedoms(first.kind()), freedoms(second.kind()));
    default: return 1;
    }
}

bool not_both_points(const internal_geometry& first, const internal_geometry& second) {
    return !first.is_point() || !second.is_point();
}

} // namespace rkn
