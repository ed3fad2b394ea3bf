/*
 * Branches on the kind of one geometry to move it, scale it or add it to a box. A kind that a
 * function does not name is left as it is, or adds nothing. No state is kept between calls: a step
 * and a scaling write through the geometry's own setters, while the box function only reads it.
 * What an increment of a step means depends on the kind, so its order has to match that kind's
 * case.
 */
#include "geometry/relations/steps.h"

#include "geometry/curved/extension.h"

namespace rkn {
namespace {

// The transform takes the sine before the cosine. Lines and linear patterns pass a negated angle,
// curves do not, so one positive increment turns them opposite ways.
void turn_clockwise(internal_geometry& g, vec2 centre, double angle) {
    g.rotate_mode_transform(centre, std::sin(angle), std::cos(angle));
}

// Two opposite corners are enough for a box, and a negative half side merely swaps them.
void add_square(box& extent, vec2 centre, double half_side) {
    extent.add(centre + vec2{half_side, half_side});
    extent.add(centre - vec2{half_side, half_side});
}

void add_curve(box& extent, const internal_geometry& curve, bool whole_range) {
    constexpr int steps = 4;
    curve_range range = curve.parameter_range();
    // The start of an extension replaces the end of the range, which leaves the extended stretch
    // out.
    if (!whole_range && curve.lower_extension()) range.lower = curve.lower_extension()->start;
    if (!whole_range && curve.upper_extension()) range.upper = curve.upper_extension()->start;
    // Samples are evenly spaced in gapless parameters and mapped back one by one: 2 to 10 gives 2,
    // 4, 6, 8 and 10.
    range.upper = curve.gapless_parameter(range.upper);
    for (int i = 0; i <= steps; ++i)
        extent.add(curve.point_at(curve.raw_parameter(range.lower + i * range.width() / steps)));
}

} // namespace

void apply_unknown_step(internal_geometry& g, vec2& origin, double rotation_scale,
                        std::span<const double> step) {
    // Beyond this check step[0] and step.back() exist; other missing increments count as zero.
    if (step.empty()) return;
    const auto increment = [&](std::size_t i) { return i < step.size() ? step[i] : 0.0; };
    const vec2 shift{increment(0), increment(1)};
    switch (g.kind()) {
    case geometry_kind::point:
    case geometry_kind::circle_variant: g.translate_mode_transform(shift); break;
    case geometry_kind::line:
        // The shift runs along the normal that the line has before it turns, so it comes first.
        g.translate_mode_transform(step[0] * left_of(g.line_direction()));
        turn_clockwise(g, origin, -increment(1) / rotation_scale);
        break;
    case geometry_kind::circle:
        g.translate_mode_transform(shift);
        g.shift_mode_offset0(increment(2));
        break;
    case geometry_kind::ellipse:
    case geometry_kind::parametric:
    case geometry_kind::spline:
    case geometry_kind::set:
    case geometry_kind::scalable_set:
        // The turn and the scaling use the origin as it stood before the step; the shift then
        // moves geometry and origin together.
        if (step.size() > 2) turn_clockwise(g, origin, step[2] / rotation_scale);
        if (step.size() > 3 && g.is_ellipse()) {
            g.set_ellipse_major_radius(g.ellipse_major_radius() + step[3]);
            g.set_ellipse_minor_radius(g.ellipse_minor_radius() + increment(4));
        } else if (step.size() > 3 && g.is(geometry_kind::scalable_set)) {
            // With a rotation scale of 10, an increment of 0.5 scales by 1.05.
            g.mode_record().scale_about(origin, 1 + step[3] / rotation_scale);
        }
        g.translate_mode_transform(shift);
        origin += shift;
        break;
    case geometry_kind::linear_pattern:
        turn_clockwise(g, origin, -increment(1) / rotation_scale);
        if (step.size() == 2) g.set_pattern_value(g.pattern_value() + step[0]);
        break;
    case geometry_kind::circular_pattern:
        g.translate_mode_transform(shift);
        // This value is an angle, so it is divided as a rotation is; a linear pattern's value is
        // added undivided.
        if (step.size() == 3) g.set_pattern_value(g.pattern_value() + step[2] / rotation_scale);
        break;
    case geometry_kind::curve_offset:
    // The distance is the last increment, and those before it are ignored.
    case geometry_kind::ellipse_offset: g.move_offset_distance(g.offset_distance() + step.back()); break;
    default: break;
    }
}

void scale_g_about(internal_geometry& g, vec2 centre, double factor, bool track) {
    switch (g.kind()) {
    case geometry_kind::point:
    case geometry_kind::line:
    // A circular pattern's value is an angle, which scaling does not change.
    case geometry_kind::circular_pattern: g.scale_position_about(centre, factor, track); break;
    case geometry_kind::circle:
        g.scale_position_about(centre, factor, track);
        g.set_circle_radius(g.circle_radius() * factor, track);
        break;
    case geometry_kind::ellipse:
        g.scale_position_about(centre, factor, track);
        g.set_ellipse_major_radius(g.ellipse_major_radius() * factor, track);
        g.set_ellipse_minor_radius(g.ellipse_minor_radius() * factor, track);
        break;
    // Its place and its radii are those of the ellipse beneath it.
    case geometry_kind::ellipse_offset: g.move_offset_distance(g.offset_distance() * factor, track); break;
    case geometry_kind::linear_pattern: g.set_pattern_value(g.pattern_value() * factor, track); break;
    default: break;
    }
}

void g_add_to_box(const internal_geometry& g, box& extent, bool whole_range) {
    if (g.is_point() || g.is_line() || g.is(geometry_kind::circular_pattern)) {
        // A line has no end to its extent, so one point stands for it.
        extent.add(g.generic_point());
    } else if (g.is_circle()) {
        add_square(extent, g.circle_center(), g.circle_radius());
    } else if (g.is_ellipse()) {
        // The larger radius covers the ellipse whichever way it is turned.
        add_square(extent, g.ellipse_center(), std::max(g.ellipse_major_radius(), g.ellipse_minor_radius()));
    } else if (g.is_curve()) {
        add_curve(extent, g, whole_range);
    } else if (g.is(geometry_kind::scalar_unknown)) {
        add_square(extent, {}, g.scalar_value());
    }
}

} // namespace rkn
