/*
 * Works out the motion that takes one geometry onto another, optionally with a second pair carried
 * along, and writes such motions into a geometry's mode transform. transform_between_g picks a
 * routine by kind, which composes a turn first and then a shift, and answers whether the result
 * holds. move_g_onto_g and the match functions change g itself; the latter go through move_by,
 * where the motion is worked out apart from g and then composed into it. Direction comes before
 * position, because a turn can move the point that a shift is measured from.
 */
#include "geometry/relations/carry.h"

#include "curves/pairs/match.h"
#include "curves/pairs/mirror.h"
#include "geometry/geometry_copy.h"
#include "geometry/relations/distances.h"
#include "geometry/relations/identity_tests.h"

#include <algorithm>

namespace rkn {
namespace {

// One geometry where it is, and where it is to go.
struct journey {
    const internal_geometry& from;
    const internal_geometry& to;
};

// Within the resolution, or within the rounding of the numbers that the motion passes the point through: a
// set scaled far from the origin brings its copies that far out before it carries them back, and a motion
// that turns about a place far out, `pivot`, leaves the rounding of that place in a point near the origin.
bool lands(const transform& motion, const journey& reference, vec2 pivot = {}) {
    const vec2 from = reference.from.generic_point(), to = reference.to.generic_point();
    const double reach =
        std::max({extent_of(from), extent_of(to), extent_of(motion.translation()), extent_of(pivot)});
    return distance(motion.apply_point(from), to) < std::max(res_linear(), res_epsilon * reach);
}

// The turn is about p, so p stays put and the later shift by q - p still sends it to q. With a
// point as reference, the direction from the reference to p is turned onto the one between their
// targets; other references give their own direction.
bool carry_point(transform& motion, const journey& point, const journey* reference, bool may_rotate) {
    const vec2 p = point.from.generic_point(), q = point.to.generic_point();
    const bool by_point = reference && reference->from.shape() == shape_class::point;
    if (may_rotate && by_point) {
        const vec2 u = p - reference->from.generic_point(), w = q - reference->to.generic_point();
        // A reference that coincides with p, or whose target coincides with q, gives no direction
        // to turn by, so the turn is left out and the check at the end decides.
        if (length(u) > res_linear() && length(w) > res_linear()) turn_onto(unit(u), unit(w), p, motion);
    } else if (may_rotate && reference) {
        turn_onto(reference->from.generic_direction(), reference->to.generic_direction(), p, motion);
    }
    motion.translate(q - p);
    if (!reference) return true;
    if (by_point) return lands(motion, *reference, extent_of(p) > extent_of(q) ? p : q);
    return point_distance_to_g(motion.apply_point(reference->from.generic_point()), reference->to) <
           res_linear();
}

// Where the line through p along d meets the line through q along e. The directions must not be
// parallel, since cross(d, e) divides. With p = (0, 0), d = (1, 0), q = (3, -2) and e = (0, 1) the
// factor is 3 / 1 and the result (3, 0).
vec2 meeting(vec2 p, vec2 d, vec2 q, vec2 e) { return p + cross(q - p, e) / cross(d, e) * d; }

bool carry_line_with_line(transform& motion, const journey& line, const journey& reference, bool may_rotate) {
    const vec2 p = line.from.line_point(), d = line.from.line_direction();
    const vec2 q = line.to.line_point(), e = line.to.line_direction();
    const vec2 o = reference.from.line_point(), f = reference.from.line_direction();
    const vec2 h = reference.to.line_point(), k = reference.to.line_direction();
    // Lines that meet at an angle below the angular resolution are parallel: where they meet lies so far
    // out that carrying one crossing onto the other would send the pair out there, where the host's own
    // numbers no longer hold them to their constraints.
    if (std::abs(cross(d, f)) > res_angular() && std::abs(cross(e, k)) > res_angular()) {
        const vec2 corner = meeting(p, d, o, f);
        if (may_rotate) turn_onto(d, e, corner, motion);
        motion.translate(meeting(q, e, h, k) - corner);
    } else if (may_rotate && std::abs(cross(d, e)) > res_epsilon) {
        // Turning about the point where the line meets its own target puts it on the target with
        // no shift afterwards. The test above keeps meeting from dividing by a vanishing cross
        // product.
        turn_onto(d, e, meeting(p, d, q, e), motion);
    } else {
        // Just the part of q - p across the line counts: for e = (1, 0) and q - p = (5, 3) the
        // shift is (0, 3).
        motion.translate(cross(q - p, e) * perp(e));
    }
    const vec2 turned = motion.rotate_vector(f);
    return std::abs(cross(turned, k)) < res_angular() &&
           std::abs(cross(motion.apply_point(o) - h, turned)) < res_linear();
}

bool carry_line(transform& motion, const journey& line, const journey* reference, bool may_rotate) {
    if (reference && reference->from.is_line())
        return carry_line_with_line(motion, line, *reference, may_rotate);
    const vec2 p = line.from.line_point(), q = line.to.line_point(), e = line.to.line_direction();
    const vec2 pivot = reference ? reference->from.generic_point() : p;
    if (may_rotate) turn_onto(line.from.line_direction(), e, pivot, motion);
    if (!reference) {
        motion.translate(cross(q - p, e) * perp(e));
        return true;
    }
    // The first term puts the line on its target, the second slides it along e until the reference
    // is level with its own target. The reference's distance from the line cannot be adjusted, so
    // lands has to confirm it. Without a turn, e = (1, 0), q - p = (0, 3) and a reference going
    // from (2, 1) to (7, 4) give the shift (5, 3), and it lands.
    motion.translate(cross(q - motion.apply_point(p), e) * perp(e) +
                     dot(reference->to.generic_point() - pivot, e) * e);
    return lands(motion, *reference);
}

bool carry_curve(transform& motion, const internal_geometry& from, const internal_geometry& to,
                 bool may_rotate) {
    if (may_rotate) transform_match_direction(from, to, 1, motion);
    transform_point_like(from, to, motion);
    // A turn and a shift leave the radii as they are, so ellipses of different size fail; without
    // a turn the directions have to agree beforehand.
    return (may_rotate || directions_parallel(from, to)) && (!from.is_ellipse() || same_radii(from, to));
}

bool carry_set(transform& motion, const internal_geometry& from, const internal_geometry& to,
               bool may_rotate) {
    const transform now = from.mode_transform(), wanted = to.mode_transform();
    // The remainder gives the shorter way round: from 350 to 10 degrees, the difference of -340
    // becomes a turn of 20.
    const double turn = std::remainder(wanted.angle() - now.angle(), two_pi);
    const double growth = from.is(geometry_kind::scalable_set) ? wanted.offset0 - now.offset0 : 0.0;
    // Refused before anything is composed, so motion is unchanged on this path.
    if (!may_rotate && (std::abs(turn) > res_angular() || std::abs(growth) > res_angular())) return false;
    motion.rotate_by_angle(turn);
    motion.shift_offset0(growth);
    // Measured once the turn and the growth are in motion, because both can shift where the set's
    // own translation ends up.
    motion.translate(wanted.translation() - compose(motion, now).translation());
    return true;
}

// Composes into g what `part` works out for it.
template <class Part, class... Arguments>
void move_by(Part part, internal_geometry& g, const Arguments&... arguments) {
    transform motion;
    part(g, arguments..., motion);
    g.compose_mode_transform(motion);
}

} // namespace

bool transform_between_g(transform& motion, const internal_geometry& from, const internal_geometry& to,
                         const internal_geometry* reference_from, const internal_geometry* reference_to,
                         bool may_rotate) {
    std::optional<journey> reference;
    if (reference_from && reference_to) reference.emplace(journey{*reference_from, *reference_to});
    const journey* carried_along = reference ? &*reference : nullptr;

    if (is_point_or_circle(from.kind())) return carry_point(motion, {from, to}, carried_along, may_rotate);
    if (from.is_line()) return carry_line(motion, {from, to}, carried_along, may_rotate);
    if (is_set(from.kind())) return carry_set(motion, from, to, may_rotate);
    // These kinds succeed with nothing composed into motion.
    if (!from.is_curve() || from.is(geometry_kind::ellipse_offset)) return true;
    return carry_curve(motion, from.underlying_geometry(), to.underlying_geometry(), may_rotate);
}

void move_g_onto_g(internal_geometry& g, const internal_geometry& target, bool same_sense) {
    if (g.is_offset()) return g.move_offset_distance(target.offset_distance());
    if (is_set(g.kind())) return match_whole(g, target);
    if (!is_point_or_circle(g.kind()) && !is_oriented_curve(g.kind())) return;

    // The turn comes before generic_point is read, so that the shift below starts from where the
    // turned g really is.
    if (is_oriented(g.kind())) match_direction(g, target, same_sense || is_parametric_kind(g.kind()) ? 1 : 2);
    const vec2 point = g.generic_point();
    // A line goes to the nearest point of the target and so does not slide along itself; the other
    // kinds take over the target's own point.
    g.translate_mode_transform((g.is_line() ? g_closest_point(point, target).point : target.generic_point()) -
                               point);
    if (g.is(geometry_kind::circle)) g.set_circle_radius(target.circle_radius());
    if (!g.is_ellipse()) return;
    g.set_ellipse_major_radius(target.ellipse_major_radius());
    g.set_ellipse_minor_radius(target.ellipse_minor_radius());
}

void match_point(internal_geometry& g, const internal_geometry& target) {
    move_by(transform_point_like, g, target);
}

void match_whole(internal_geometry& g, const internal_geometry& target) {
    move_by(transform_by_kind, g, target);
}

void match_radius(internal_geometry& g, const internal_geometry& target) {
    move_by(transform_match_radius, g, target);
}

void match_major_radius(internal_geometry& g, const internal_geometry& target) {
    move_by(transform_match_major_radius, g, target);
}

void match_minor_radius(internal_geometry& g, const internal_geometry& target) {
    move_by(transform_match_minor_radius, g, target);
}

void match_direction(internal_geometry& g, const internal_geometry& target, unsigned chirality) {
    move_by(transform_match_direction, g, target, chirality);
}

void match_direction_nearer(internal_geometry& g, const internal_geometry& target) {
    move_by(transform_match_direction_nearer, g, target);
}

void match_perpendicular(internal_geometry& g, const internal_geometry& target, unsigned chirality,
                         bool first_end) {
    move_by(transform_match_direction_by_code, g, target, chirality, first_end);
}

void match_perpendicular_nearer(internal_geometry& g, const internal_geometry& target) {
    move_by(transform_match_direction_ccw, g, target);
}

void match_mirror_image(internal_geometry& g, const internal_geometry& other, const internal_geometry& axis,
                        unsigned symmetry_mode) {
    move_by(mirror_placement, g, other, axis, symmetry_mode);
}

void reflect_in_axis(internal_geometry& g, const internal_geometry& axis) {
    match_mirror_image(g, geometry_copy(g), axis, 1);
}

} // namespace rkn
