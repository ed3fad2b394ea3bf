/*
 * Builds the motion that carries one geometry onto another from a turn, a translation and changes
 * of radius or offset. transform_by_kind runs the whole sequence, the turn first and finish_match
 * after it; the parts can also be used singly. Differences are measured on `a` as it stands, not
 * as `motion` leaves it. That stays right after a turn because turn_to pivots on a's own generic
 * point.
 */
#include "curves/pairs/match.h"

#include "geometry/internal_geometry.h"
#include "geometry/relations/carry.h"
#include "geometry/relations/distances.h"

namespace rkn {
namespace {

void turn_to(const internal_geometry& a, vec2 target, transform& motion) {
    turn_onto(a.generic_direction(), target, a.generic_point(), motion);
}

// All but the turn of a line or an ellipse.
void finish_match(const internal_geometry& a, const internal_geometry& b, transform& motion) {
    switch (a.kind()) {
    case geometry_kind::point:
    case geometry_kind::circle_variant: return transform_point_like(a, b, motion);
    // The line's point goes to the nearest point of b rather than to b's own point, so the line is
    // not slid along itself.
    case geometry_kind::line:
        return motion.translate(g_closest_point(a.line_point(), b).point - a.line_point());
    case geometry_kind::circle:
        transform_point_like(a, b, motion);
        return transform_match_radius(a, b, motion);
    case geometry_kind::ellipse:
        transform_point_like(a, b, motion);
        transform_match_major_radius(a, b, motion);
        return transform_match_minor_radius(a, b, motion);
    case geometry_kind::parametric:
    case geometry_kind::spline:
        // Curves of these kinds get their turn here, in b's own sense, since transform_by_kind
        // turns only lines and ellipses beforehand.
        transform_match_direction(a, b, 1, motion);
        return transform_point_like(a, b, motion);
    case geometry_kind::scalable_set:
    case geometry_kind::set: transform_between_g(motion, a, b, nullptr, nullptr, true); return;
    case geometry_kind::curve_offset:
    case geometry_kind::ellipse_offset:
        // The offsets alone are matched; nothing here turns or moves an offset curve.
        return motion.shift_offset0(b.offset_distance() - a.offset_distance());
    default: return;
    }
}

} // namespace

void turn_onto(vec2 from, vec2 to, vec2 centre, transform& motion) {
    // These are the sine and cosine of the turn, so both vectors must be unit. The order in cross
    // sets the sense: from (1, 0) to (0, 1) passes -1 and 0.
    motion.rotate_about(centre, cross(to, from), dot(to, from));
}

void transform_point_like(const internal_geometry& a, const internal_geometry& b, transform& motion) {
    motion.translate(b.generic_point() - a.generic_point());
}

void transform_match_radius(const internal_geometry& a, const internal_geometry& b, transform& motion) {
    motion.shift_offset0(b.circle_radius() - a.circle_radius());
}

void transform_match_major_radius(const internal_geometry& a, const internal_geometry& b, transform& motion) {
    motion.shift_offset0(b.ellipse_major_radius() - a.ellipse_major_radius());
}

void transform_match_minor_radius(const internal_geometry& a, const internal_geometry& b, transform& motion) {
    motion.shift_offset1(b.ellipse_minor_radius() - a.ellipse_minor_radius());
}

void transform_match_direction(const internal_geometry& a, const internal_geometry& b, unsigned chirality,
                               transform& motion) {
    const vec2 target = b.generic_direction();
    turn_to(a, chirality % 2 == 0 ? -target : target, motion);
}

void transform_match_direction_nearer(const internal_geometry& a, const internal_geometry& b,
                                      transform& motion) {
    const vec2 target = b.generic_direction();
    turn_to(a, dot(target, a.generic_direction()) < 0 ? -target : target, motion);
}

void transform_match_direction_by_code(const internal_geometry& a, const internal_geometry& b,
                                       unsigned chirality, bool first_end, transform& motion) {
    // Codes 1 and 2 leave the bit clear, 3 and 4 set it. With a as the first end, code 1 turns a
    // to perp(b) and code 3 to the opposite. For the second end the two swap, because a = perp(b)
    // means b = -perp(a).
    const bool clockwise = ((chirality - 1) & 2) != 0;
    const vec2 target = perp(b.generic_direction());
    turn_to(a, clockwise == first_end ? -target : target, motion);
}

void transform_match_direction_ccw(const internal_geometry& a, const internal_geometry& b,
                                   transform& motion) {
    // Of the two perpendiculars the one within a quarter turn of a is taken, so the turn may go
    // either way round.
    const vec2 target = perp(b.generic_direction());
    turn_to(a, dot(target, a.generic_direction()) < 0 ? -target : target, motion);
}

void transform_by_kind(const internal_geometry& a, const internal_geometry& b, transform& motion) {
    if (a.is_line() || a.is_ellipse()) transform_match_direction_nearer(a, b, motion);
    finish_match(a, b, motion);
}

readiness placement_translate_to_offset(const pair_problem& pair, vec2 offset, transform& motion) {
    motion.translate(pair.given->generic_point() + offset - pair.placed->generic_point());
    return readiness::placed;
}

} // namespace rkn
