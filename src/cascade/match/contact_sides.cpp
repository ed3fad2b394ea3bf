/*
 * Judges sides by the signs of dot and cross products of radials, which run from a centre to a
 * contact. Every call reads the current positions through end_record, so an answer holds only
 * until the geometry moves. Where two signed distances are multiplied and compared with a
 * tolerance, the bound is the squared linear resolution. The functions differ in whether a
 * borderline contact passes, and callers depend on that choice.
 */
#include "cascade/match/contact_sides.h"

#include "geometry/internal_geometry.h"

#include <cmath>
#include <numbers>

namespace rkn {
namespace {

constexpr double cos_45_degrees = std::numbers::sqrt2 / 2;

double squared_resolution() { return res_linear() * res_linear(); }

vec2 centre(const end_record& end) { return end.own->generic_point(); }
vec2 far_centre(const end_record& end) { return end.other->generic_point(); }

// From the centre to the contact; nothing for a point.
vec2 radial(const end_record& end) { return end.own->is_point() ? vec2{} : end.contact() - centre(end); }
vec2 far_radial(const end_record& end) { return end.far_contact() - far_centre(end); }

// Both directions start at the centre of a, even if b has a circle of its own, so swapping the
// arguments can change the result when the centres differ.
double cosine_at_centre(const end_record& a, const end_record& b) {
    return dot(unit(radial(a)), unit(b.contact() - centre(a)));
}

double side_product(const internal_geometry& line, vec2 a, vec2 b) {
    const vec2 origin = line.line_point(), along = line.line_direction();
    return cross(a - origin, along) * cross(b - origin, along);
}

bool far_lines_perpendicular(const end_record& a, const end_record& b) {
    return std::abs(dot(a.other->line_direction(), b.other->line_direction())) < res_angular();
}

} // namespace

// Absolute values let opposite directions count as aligned: at 150 degrees the cosine is -0.87 and
// passes, at 60 degrees it is 0.5 and fails the bound of 0.71.
bool contact_directions_aligned(const end_record& first, const end_record& second, const end_record& third) {
    const vec2 towards = unit(third.contact() - centre(first));
    return std::abs(dot(towards, unit(radial(first)))) >= cos_45_degrees &&
           std::abs(dot(towards, unit(radial(second)))) >= cos_45_degrees;
}

bool contacts_opposed_at_centre(const end_record& a, const end_record& b) {
    return cosine_at_centre(a, b) < 0;
}

// Stricter than contacts_opposed_at_centre only near the right angle: a cosine of minus half the
// angular resolution passes there and fails here.
bool contacts_opposed_beyond_tolerance(const end_record& a, const end_record& b) {
    return cosine_at_centre(a, b) <= -res_angular();
}

bool contact_directions_agree(const end_record& a, const end_record& b) {
    return dot(unit(radial(a)), unit(radial(b))) >= 0;
}

bool contact_pairs_face(facing way, const end_record& a, const end_record& b, const end_record& c,
                        const end_record& d) {
    const auto agreement = [&](const end_record& x, const end_record& y) {
        if (!a.own->is_point()) return dot(radial(x), radial(y));
        return dot(far_radial(x), radial(x)) * dot(far_radial(y), radial(y));
    };
    // A product of exactly zero passes for either facing, so contacts at right angles do not rule
    // a pair out.
    const double sense = way == facing::alike ? 1 : -1;
    return sense * agreement(a, b) >= 0 && sense * agreement(c, d) >= 0;
}

bool contacts_on_one_side_of_centre_line(const end_record& a, const end_record& b) {
    // Coinciding centres span no line, so they must leave before unit() is taken. Each radial
    // starts on the line of centres, which makes its cross product a signed distance from it: 3
    // and 2 give 6 and pass, 3 and -2 give -6 and fail.
    if (distance(centre(a), centre(b)) < res_linear()) return false;
    const vec2 along = unit(centre(a) - centre(b));
    return cross(radial(a), along) * cross(radial(b), along) >= squared_resolution();
}

// A contact on the line itself makes the product zero and so counts as not on the same side.
bool contacts_not_same_side_of_line(const internal_geometry& line, const end_record& a, const end_record& b) {
    return side_product(line, a.contact(), b.contact()) < squared_resolution();
}

bool contact_pairs_on_opposite_sides(const end_record& a, const end_record& b, const end_record& c,
                                     const end_record& d) {
    const vec2 first = unit(far_centre(b) - far_centre(a)), second = unit(far_centre(d) - far_centre(c));
    const auto side = [](const end_record& end, vec2 along) {
        return cross(end.contact() - far_centre(end), along);
    };
    // The two centre lines are directed independently, and dot(first, second) undoes a reversal:
    // sides 2 and 2 along opposed directions give 2 * 2 * -1 = -4, which is truly opposite.
    // Perpendicular centre lines give zero and fail.
    return side(a, first) * side(b, first) >= squared_resolution() &&
           side(c, second) * side(d, second) >= squared_resolution() &&
           side(c, second) * side(a, first) * dot(first, second) <= -squared_resolution() * res_linear();
}

bool contacts_across_line_same_facing(const internal_geometry& line, const end_record& a,
                                      const end_record& b) {
    if (side_product(line, a.contact(), b.contact()) > squared_resolution()) return false;
    // Crossing with the turned unit vector yields the radial's component along the line of
    // centres. Own and far components differ in sign when circles touch from outside and agree
    // when one lies inside the other, so both products below are positive only if a and b touch in
    // the same manner.
    const vec2 across_a = perp(unit(centre(a) - far_centre(a))),
               across_b = perp(unit(centre(b) - far_centre(b)));
    return cross(radial(a), across_a) * cross(radial(b), across_b) >= squared_resolution() &&
           cross(far_radial(a), across_a) * cross(far_radial(b), across_b) >= squared_resolution();
}

bool contacts_face_same_way(const end_record& a, const end_record& b) {
    return !far_lines_perpendicular(a, b) && dot(radial(a), radial(b)) > res_linear();
}

bool far_spacing_at_least_centre_spacing(const end_record (&pairs)[3][2]) {
    const auto spacing = [&](int i, int j) {
        return (distance(far_centre(pairs[i][0]), far_centre(pairs[j][0])) +
                distance(far_centre(pairs[i][1]), far_centre(pairs[j][1]))) /
               2;
    };
    // A later spacing replaces the first only if it is smaller by more than the resolution.
    double least = spacing(0, 1);
    for (double other : {spacing(1, 2), spacing(0, 2)})
        if (least - other > res_linear()) least = other;
    // With a least spacing of 5, and in each pair radii 4 and 3 and centres 1 apart, the mismatch
    // is 2 per pair, and 5 - 2 = 3 passes.
    double mismatch = 0;
    for (const auto& [first, second] : pairs)
        mismatch += first.own->circle_radius() - second.own->circle_radius() +
                    distance(centre(first), centre(second));
    return least - mismatch / 3 > -res_linear();
}

// Two distinct circles meet in at most two places, mirrored about their line of centres, so the
// side alone tells them apart. Midpoints are taken because the contacts on the two circles need
// not coincide yet.
bool contact_midpoints_same_side(const end_record& first_p, const end_record& first_q,
                                 const end_record& second_p, const end_record& second_q) {
    const vec2 p = (first_p.contact() + second_p.contact()) / 2,
               q = (first_q.contact() + second_q.contact()) / 2;
    const vec2 first = (centre(first_p) + centre(first_q)) / 2,
               second = (centre(second_p) + centre(second_q)) / 2;
    const double apart = distance(first, second);
    if (apart < res_linear() || distance(p, q) > apart) return false;
    return cross(p - first, second - first) * cross(q - first, second - first) > 0;
}

tangent_sides tangent_side_classification(const end_record& p_l, const end_record& p_m, const end_record& q_m,
                                          const end_record& q_l) {
    const bool p_round = p_l.own->is_circle(), q_round = q_l.own->is_circle();
    if (!p_round && !q_round) return tangent_sides::same_side;
    const vec2 along_l = centre(p_l) - centre(q_l), along_m = centre(p_m) - centre(q_m);
    if (far_lines_perpendicular(p_l, p_m) || length(along_l) < res_linear() || length(along_m) < res_linear())
        return tangent_sides::undecided;
    // In the order pl, ql, pm, qm: 2, 3, -2, -3 gives opposite_sides; 2, -3, 2, -3 gives
    // same_side, as each circle need only keep its own side; 2, -3, -2, 3 stays undecided.
    const double pl = cross(radial(p_l), along_l), pm = cross(radial(p_m), along_m);
    const double ql = cross(radial(q_l), along_l), qm = cross(radial(q_m), along_m);
    if (p_round && q_round && pl * ql > 0 && pm * qm > 0 && pl * pm < 0) return tangent_sides::opposite_sides;
    // A point has a zero radial and would fail its product, so only circles are asked.
    const bool agree = (!p_round || pl * pm > 0) && (!q_round || ql * qm > 0);
    return agree ? tangent_sides::same_side : tangent_sides::undecided;
}

} // namespace rkn
