/*
 * Sends the problem of placing a circle to the construction that suits what its rim and centre are
 * dimensioned to. An analysis answers a code for the solution that the circle occupies now, and
 * its re-placement twin takes that code back and composes the change into `motion`. Both sort
 * their rim records with put_points_first and switch on the number of lines it answers, so the two
 * switches of a pair must stay in step. A circle that meets a curve at a parameter goes another
 * way: centre_locus turns that condition into one on the centre, which the pair functions handle.
 */
#include "curves/placement/circles/choose_construction.h"

#include "curves/measure/curve_parameters.h"
#include "curves/pairs/moved_copy.h"
#include "curves/pairs/shape_pair.h"
#include "curves/pairs/two_distances.h"
#include "curves/placement/circles/centre_constraint.h"
#include "curves/placement/circles/tangent_circles.h"
#include "curves/placement/free_circle.h"
#include "curves/solve/corner.h"
#include "curves/solve/curve_solution.h"
#include "geometry/basic_geometry.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

constexpr int no_construction = -1;

bool is_point_or_line(const pair_problem& pair) {
    return is_point_shape(*pair.given) || is_line_shape(*pair.given);
}

// Puts points before lines, and otherwise keeps the order. Answers the number of lines.
int put_points_first(pair_problem& a, pair_problem& b) {
    // A curve of another kind has no construction here, and the -1 falls to the default branch of
    // the switches.
    if (!is_point_or_line(a) || !is_point_or_line(b)) return no_construction;
    if (is_line_shape(*a.given) && is_point_shape(*b.given)) std::swap(a, b);
    return is_line_shape(*a.given) + is_line_shape(*b.given);
}

int put_points_first(std::array<pair_problem, 3>& rims) {
    // The whole array is tested first because the next two calls drop their answers, and a -1 from
    // the last would be mixed into the sum.
    if (!std::all_of(rims.begin(), rims.end(), is_point_or_line)) return no_construction;
    // Three exchanges of neighbours sort three records: line, point, point becomes point, line,
    // point, then point, point, line, and the answer is 0 + 1 = 1.
    put_points_first(rims[0], rims[1]);
    put_points_first(rims[1], rims[2]);
    return put_points_first(rims[0], rims[1]) + is_line_shape(*rims[2].given);
}

// Where the centre of a circle that meets a curve at a given parameter can lie: on the normal, or at a corner
// anywhere at its radius from it.
class centre_locus {
public:
    explicit centre_locus(const pair_problem& to_curve) : centre_(to_curve.placed->generic_point()) {
        const internal_geometry& curve = *to_curve.given;
        curve_solution solution(to_curve.dimension);
        const double t = curve_parameter_of_point(curve, to_curve.dimension, *to_curve.placed, &solution).t;
        // At a bound of the curve the centre need not lie on a normal, so it is held at the
        // present radius from the corner instead.
        if (const interval_bound* bound = solution.bound_on(curve)) {
            at_corner.emplace(*bound, curve);
            record = {to_curve.placed->circle_radius(), &centre_, &corner_point_.emplace(at_corner->point())};
        } else {
            const curve_frame frame = curve.evaluate_curve(t, point_and_first);
            // A vanishing first derivative gives no direction for the normal, and
            // replace_on_curve_normal then refuses.
            defined = length(frame.first) >= res_epsilon;
            record = {0.0, &centre_, &normal_.emplace(frame.point, perp(unit(frame.first)))};
        }
    }

    // Points at members of this object, so a copy of the locus would still refer to the original,
    // and the record must not outlive it.
    pair_problem record;
    std::optional<corner> at_corner;
    bool defined = true;

private:
    internal_point centre_;
    std::optional<internal_point> corner_point_;
    std::optional<internal_line> normal_;
};

} // namespace

int configuration_of_rims(std::array<pair_problem, 3> rims) {
    // The names are references into `rims`, so they show the order that the sort in the switch
    // leaves.
    const auto& [a, b, c] = rims;
    switch (put_points_first(rims)) {
    case 0: return three_circle_configuration(a, b, c);
    case 1: return line_two_circle_configuration(a, b, c);
    case 2: return two_line_circle_configuration(a, b, c);
    // Three lines leave no choice between solutions, so the code is a plain 0 and
    // replace_circle_three_lines takes none.
    case 3: return 0;
    default: return configuration_result::none;
    }
}

readiness replace_circle_by_rims(std::array<pair_problem, 3> rims, int code, transform& motion) {
    const auto& [a, b, c] = rims;
    switch (put_points_first(rims)) {
    case 0: return replace_circle_three_point_like(a, b, c, code, motion);
    case 1: return replace_circle_line_two_point_like(a, b, c, code, motion);
    case 2: return replace_circle_two_lines_point_like(a, b, c, code, motion);
    case 3: return replace_circle_three_lines(a, b, c, motion);
    default: return readiness::not_placed;
    }
}

int configuration_of_rims_and_centre(pair_problem a, pair_problem b, const pair_problem& centre) {
    const bool on_line = is_line_shape(*centre.given);
    switch (is_point_or_line(centre) ? put_points_first(a, b) : no_construction) {
    case 0:
        return on_line ? centre_line_two_points_configuration(a, b, centre)
                       : centre_distance_two_points_configuration(a, b, centre);
    case 1:
        return on_line ? centre_line_point_line_configuration(a, b, centre)
                       : centre_distance_point_line_configuration(a, b, centre);
    case 2: return on_line ? 0 : centre_distance_two_lines_configuration(a, b, centre);
    default: return configuration_result::none;
    }
}

readiness replace_circle_by_rims_and_centre(pair_problem a, pair_problem b, const pair_problem& centre,
                                            int code, transform& motion) {
    const bool on_line = is_line_shape(*centre.given);
    switch (is_point_or_line(centre) ? put_points_first(a, b) : no_construction) {
    case 0:
        return on_line ? replace_circle_two_points_centre_line(a, b, centre, code, motion)
                       : replace_circle_two_points_centre_distance(a, b, centre, code, motion);
    case 1:
        return on_line ? replace_circle_point_line_centre_line(a, b, centre, code, motion)
                       : replace_circle_point_line_centre_distance(a, b, centre, code, motion);
    case 2:
        return on_line ? replace_circle_two_lines_centre_line(a, b, centre, motion)
                       : replace_circle_two_lines_centre_distance(a, b, centre, code, motion);
    default: return readiness::not_placed;
    }
}

configuration_result curve_normal_configuration(const pair_problem& to_curve, const pair_problem& other) {
    // The temporary locus lives until the end of the full expression, so the pointers in its
    // record hold during the call.
    return pair_problem_compare(centre_locus(to_curve).record, other);
}

readiness replace_on_curve_normal(const pair_problem& to_curve, const pair_problem& other, int code,
                                  transform& motion) {
    const centre_locus locus(to_curve);
    if (!locus.defined) return readiness::not_placed;
    const readiness centred = pair_problem_distance(locus.record, other, code, motion);
    if (!is_placed(centred)) return centred;
    // On the normal only the centre is settled so far, so the radius is fitted from where `motion`
    // has put it, and the lesser readiness is answered.
    if (!locus.at_corner) return std::min(centred, fit_radius(to_curve, motion));
    // At a corner the radius stays as it is, since the centre was placed at that distance. The
    // corner must still take the moved centre on its outside.
    const vec2 centre = motion.apply_point(to_curve.placed->generic_point());
    return locus.at_corner->takes_point(centre, corner_side::outside) ? centred : readiness::not_placed;
}

readiness fit_radius(const pair_problem& rim, transform& motion) {
    // The rim is measured on a copy that has already moved, so the radius is found for the new
    // centre and not for the old one.
    const moved_copy circle(*rim.placed, motion);
    return replace_circle_at_centre(circle, rim.on(circle), motion);
}

} // namespace rkn
