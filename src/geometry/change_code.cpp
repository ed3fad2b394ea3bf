#include "geometry/internal_geometry.h"

#include <algorithm>
#include <cmath>

namespace rkn {
namespace {

// What can change of a geometry; whatever its kind lacks is zero.
struct placing {
    vec2 point;
    vec2 direction;
    double size = 0.0;
    double minor = 0.0;
    double angle = 0.0;
    double reach = 0.0; // how far out the numbers lie that a transform computes the point with
};

bool is_placed_by_transform(geometry_kind kind) {
    return kind == geometry_kind::parametric || kind == geometry_kind::spline || is_set(kind);
}

placing placing_of(const internal_geometry& g, vec2 pivot) {
    if (is_placed_by_transform(g.kind())) {
        const transform motion = g.mode_transform();
        const double reach = std::abs(motion.scale) * extent_of(pivot) + extent_of(motion.translation());
        return {motion.apply_point(pivot), {}, motion.scale, 0.0, motion.angle(), reach};
    }
    if (g.is_offset()) return {{}, {}, g.offset_distance()};
    // A circle has no direction to turn: the one that its kind gives is none.
    if (g.is_circle()) return {g.generic_point(), {}, g.circle_radius()};
    placing p{g.generic_point(), g.generic_direction(), g.pattern_value()};
    if (g.is_ellipse()) {
        p.size = g.ellipse_major_radius();
        p.minor = g.ellipse_minor_radius();
    }
    return p;
}

position_mode trial_mode() {
    return in_incremental_mode() ? position_mode::incremental_trial : position_mode::trial;
}

placing trial_placing_of(const internal_geometry& g, vec2 pivot) {
    const position_mode_scope scope(trial_mode());
    return placing_of(g, pivot);
}

double rounding_of(const placing& was, const placing& now) {
    return res_epsilon * std::max(was.reach, now.reach);
}

} // namespace

double transform_rounding(const internal_geometry& g, vec2 pivot) {
    if (!is_placed_by_transform(g.kind())) return 0.0;
    return rounding_of(trial_placing_of(g, pivot), placing_of(g, pivot));
}

geometry_change change_code(const internal_geometry& g, double length_tolerance, double angle_tolerance,
                            vec2 pivot) {
    if (is_parameter_like(g.kind())) return {};
    // A point has neither direction nor size, so it can only have moved.
    if (g.is_point()) {
        const vec2 was = g.generic_point_in(trial_mode()), now = g.generic_point();
        return {.moved = distance(was, now) > length_tolerance};
    }
    const placing was = trial_placing_of(g, pivot), now = placing_of(g, pivot);
    const double growth = std::abs(was.size - now.size);

    geometry_change change;
    change.moved = distance(was.point, now.point) > length_tolerance;
    change.turned = std::abs(cross(was.direction, now.direction)) > angle_tolerance;
    if (g.is_line()) {
        change.moved =
            change.turned || std::abs(cross(was.point - now.point, now.direction)) > length_tolerance;
    } else if (g.is_circle()) {
        change.radius = growth > length_tolerance;
    } else if (g.is_ellipse()) {
        change.major_radius = growth > length_tolerance;
        change.minor_radius = std::abs(was.minor - now.minor) > length_tolerance;
    } else if (is_placed_by_transform(g.kind())) {
        // The point is as good as the rounding of the numbers that the transform reaches on the way, which
        // for a set grown far out lie much farther out than the set.
        const double rounding = rounding_of(was, now);
        change.moved = distance(was.point, now.point) > std::max(length_tolerance, rounding);
        change.turned = std::abs(std::remainder(was.angle - now.angle, two_pi)) > angle_tolerance;
        change.moved |= change.turned;
        // A scale is a ratio: one that has grown the set holds only its share of a change in its last places.
        change.scaled =
            g.is(geometry_kind::scalable_set) && growth > angle_tolerance * std::max(1.0, std::abs(now.size));
    } else if (is_pattern(g.kind())) {
        change.value = growth > (g.is(geometry_kind::linear_pattern) ? res_linear() : res_angular());
    } else if (g.is_offset()) {
        change = change_code(g.underlying_geometry(), length_tolerance, angle_tolerance, pivot);
        change.value = growth > length_tolerance;
    }
    return change;
}

} // namespace rkn
