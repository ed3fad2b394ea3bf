// A point at distances from a point and from an ellipse. The feet of the normals from the reference point cut
// the ellipse into arcs along which the distance from it is monotone, so that each holds one solution at
// most.
#include "curves/pairs/curved/offset_problems.h"
#include "curves/pairs/two_distances_curves.h"
#include "geometry/basic_geometry.h"
#include "geometry/relations/pairs.h"

#include <algorithm>

namespace rkn {
namespace {

// A code is 1 plus these bits.
constexpr int second_side = 1, inner_arc = 2, four_feet = 4, undetermined = 8;

// The bits of the arcs between four feet, in order.
constexpr int arc_bits[] = {0, inner_arc, inner_arc | second_side, second_side};

double within_turn(double t) { return wrap_into_period(t, {0.0, two_pi}); }

// Ascending parameters that cut one turn into arcs. Arc i starts at cut i.
struct arc_cuts {
    // All the queries need at least one cut and rely on `at` being ascending. Nothing here sorts
    // it, so whoever adds cuts has to.
    int count() const { return static_cast<int>(at.size()); }
    // The last arc runs past two_pi instead of wrapping, so that lower stays below upper. With
    // cuts 1 and 4, arc 1 is from 4 to 1 + two_pi, about 7.28.
    curve_range arc(int i) const { return {at[i], i + 1 < count() ? at[i + 1] : at[0] + two_pi, true}; }
    // Counts the cuts at or below t and steps back one. A t before the first cut gives -1, which
    // the added count turns into the last arc: with cuts 1 and 4, t = 0.5 gives (0 + 2 - 1) % 2 =
    // 1. A t within res_epsilon below a cut already belongs to the arc that starts there.
    int arc_holding(double t) const {
        const auto after =
            std::partition_point(at.begin(), at.end(), [&](double cut) { return t >= cut - res_epsilon; });
        return (static_cast<int>(after - at.begin()) + count() - 1) % count();
    }
    bool is_cut(double t) const {
        return std::any_of(at.begin(), at.end(), [&](double cut) { return std::abs(t - cut) < res_epsilon; });
    }

    std::vector<double> at;
};

double middle_of(const curve_range& arc) { return (arc.lower + arc.upper) / 2; }

// The offset of the ellipse meets a circle, with the search confined to one arc by interval(), so
// that the root found is the one belonging to that arc.
class offset_arc_problem : public curve_problem_1d {
public:
    offset_arc_problem(const internal_geometry& ellipse, double offset, vec2 centre, double radius,
                       curve_range arc)
        : curve_problem_1d(&ellipse), offset_(offset), centre_(centre), radius_(radius),
          arc_(arc.lower, arc.upper) {}

    std::optional<value_and_slope> value_and_derivative(const curve_frame& frame) override {
        const offset_point here(frame, offset_);
        const vec2 radial = here.point - centre_;
        // The circle touches the offset where the offset's tangent is perpendicular to the radius.
        // The slope returned below vanishes there too, which makes the root a double one, so the
        // parameter is noted for solve_in.
        const bool touches =
            std::abs(dot(here.tangent, unit(radial))) < touching_sine(length(radial) + length(frame.second));
        tangency = touches ? std::optional(frame.t) : std::nullopt;
        // Squared lengths spare a root and keep the slope defined at the centre: for radius 5, a
        // radial of (3, 4) gives 25 - 25 = 0 and one of (6, 0) gives 36 - 25 = 11.
        return value_and_slope{length_squared(radial) - radius_ * radius_, 2 * dot(radial, here.derivative)};
    }
    parameter_interval* interval() override { return &arc_; }
    // The answer depends on the evaluation before it, since that is what sets or clears
    // `tangency`.
    bool value_small(double f) const override {
        return std::abs(f) < (tangency ? res_linear() : length_tolerance());
    }

    std::optional<double> tangency; // of the latest evaluation

private:
    double offset_;
    vec2 centre_;
    double radius_;
    fixed_interval arc_;
};

// Solves for the ellipse parameter whose offset point takes the second placed point. The first
// placed point lies at shift_ from that one, so its circle about the reference point is moved back
// by shift_, and a single translation then meets both distances.
class point_and_ellipse {
public:
    point_and_ellipse(const pair_problem& to_point, const pair_problem& to_ellipse)
        : to_ellipse_(to_ellipse), ellipse_(*to_ellipse.given), axes_(axes_of(ellipse_)),
          reference_(to_point.given->generic_point()),
          shift_(to_point.placed->generic_point() - to_ellipse.placed->generic_point()),
          radius_(std::abs(to_point.value)), offset_(to_ellipse.side_factor() * to_ellipse.value),
          flipped_(to_point.value < -res_linear()) {
        for (const position_pair& foot :
             extreme_distance_pairs(internal_point(reference_), ellipse_, pair_search::distance))
            feet_.at.push_back(within_turn(foot.second.parameter()));
        // arc_holding searches by partition, and the arc numbers that go into a code are positions
        // in this ascending order.
        std::sort(feet_.at.begin(), feet_.at.end());
    }

    // With two feet the arc's index, 0 or 1, is itself the side bit, so the code is 1 or 2. With
    // four, arc 2 gives 1 + 4 + (2 | 1) = 8. A point on a cut belongs to neither neighbour and
    // gets the undetermined bit instead: 9 with two feet, 13 with four.
    int side_code() const {
        if (inside_on_long_axis()) return 1 + undetermined;
        if (!has_arcs()) return 1;
        if (has_cusps()) return 1 + undetermined;
        const double t = present_parameter();
        const int count_bit = feet_.count() == 4 ? four_feet : 0, arc = feet_.arc_holding(t);
        return 1 + count_bit + (feet_.is_cut(t) ? undetermined : count_bit ? arc_bits[arc] : arc);
    }

    readiness place(int code, transform& motion) const {
        if (!has_arcs()) return readiness::not_placed;
        const int bits = code - 1;
        // An arc number means something only for the number of feet it was counted with, and cusps
        // cut the offset further than the code can tell. In those cases the present position
        // decides.
        const bool code_applies =
            !(bits & undetermined) && !has_cusps() && ((bits & four_feet) != 0) == (feet_.count() == 4);
        const vec2 own = to_ellipse_.placed->generic_point();
        if (code_applies && is_reference_circle()) {
            // Keeps the direction in which the point now lies from the centre and changes only its
            // distance. With the centre at the origin and radius 2, a point at (3, 4) goes to
            // (1.2, 1.6).
            const vec2 radial = radius_ * unit(own - axes_.centre);
            motion.translate(axes_.centre + radial - own);
            store_parameter(to_ellipse_, ellipse_parameter_of_point(ellipse_, radial));
            return readiness::placed;
        }
        const auto t = code_applies && !inside_on_long_axis() ? root_by_code(bits) : root_by_position();
        if (!t) return readiness::not_placed;
        const curve_place place(ellipse_, *t, eval_side::none);
        if (!place.has_tangent()) return readiness::not_placed;
        // The whole body is translated, so bringing the second point onto the offset brings the
        // first onto its circle.
        motion.translate(place.offset_by(offset_) - own);
        store_parameter(to_ellipse_, *t);
        return readiness::degenerate;
    }

private:
    bool has_arcs() const { return feet_.count() == 2 || feet_.count() == 4; }

    // The longer axis first.
    std::pair<vec2, vec2> sorted_axes() const {
        // Axes equal within res_linear count as sorted as they are, so the first may be shorter by
        // that much.
        if (length(axes_.minor) > length(axes_.major) + res_linear()) return {axes_.minor, axes_.major};
        return {axes_.major, axes_.minor};
    }

    // There the feet come in mirrored pairs, whose order is a matter of rounding.
    bool inside_on_long_axis() const {
        const auto [longer, shorter] = sorted_axes();
        // The evolute, inside which four normals can be drawn to the ellipse, has its cusps on the
        // long axis at (a² - b²) / a from the centre. For half axes 5 and 3 that is 16 / 5 = 3.2.
        // For a circle it is 0, and the distance test below fails.
        const double evolute_cusp = (length_squared(longer) - length_squared(shorter)) / length(longer);
        return std::abs(cross(axes_.centre - reference_, unit(longer))) < res_linear() &&
               distance(axes_.centre, reference_) < evolute_cusp - res_linear();
    }

    // An inward offset has cusps when its size lies between the least and the greatest radius of
    // curvature, b² / a and a² / b. For half axes 5 and 3 these are 1.8 and about 8.33, so an
    // offset of -2 has cusps and one of -1 has none.
    bool has_cusps() const {
        const auto [longer, shorter] = sorted_axes();
        const double a = length(longer), b = length(shorter);
        return offset_ < -res_linear() && -offset_ > b * b / a - res_linear() &&
               -offset_ < a * a / b - res_linear();
    }

    // Then every point of the ellipse is a solution.
    bool is_reference_circle() const {
        const double a = length(axes_.major);
        return std::max({std::abs(a - length(axes_.minor)), distance(reference_, axes_.centre),
                         std::abs(radius_ - a), std::abs(offset_), length(shift_)}) < length_tolerance();
    }

    // Reads the placed point under the position mode in force, so root_by_position sets the mode
    // before calling it.
    double present_parameter() const {
        return within_turn(measure_distance_entry(ellipse_, to_ellipse_.dimension, *to_ellipse_.placed).t);
    }

    arc_cuts feet_and_cusps() const {
        arc_cuts cuts = feet_;
        if (!has_cusps()) return cuts;
        const double a = length(axes_.major), b = length(axes_.minor);
        // A cusp is where the radius of curvature equals the offset's size, that is a² sin² t + b²
        // cos² t = (a b offset)^(2/3), solved here for cos² t. Half axes 5 and 3 with offset -2
        // give about 0.959 and t near 0.204, mirrored into the other quadrants. Equal axes would
        // divide by zero, but has_cusps is false for them. The clamp takes up rounding at the
        // limits.
        const double cosine_squared = (std::cbrt(std::pow(a * b * offset_, 2)) - a * a) / (b * b - a * a);
        const double t = std::acos(std::sqrt(std::clamp(cosine_squared, 0.0, 1.0)));
        cuts.at.insert(cuts.at.end(), {t, pi - t, pi + t, two_pi - t});
        std::sort(cuts.at.begin(), cuts.at.end());
        return cuts;
    }

    std::optional<double> root_by_code(int bits) const {
        // A negative distance from the point asks for the other side, so the side bit is turned
        // over before the arc is looked up. Code 8 has bits 7 and names arc 2; flipped, it has
        // bits 6 and names arc 1.
        if (flipped_) bits ^= second_side;
        const int* named =
            std::find(std::begin(arc_bits), std::end(arc_bits), bits & (inner_arc | second_side));
        const curve_range arc =
            feet_.arc(feet_.count() == 4 ? static_cast<int>(named - arc_bits) : bits & second_side);
        return root_in(arc, middle_of(arc));
    }

    std::optional<double> root_by_position() const {
        const arc_cuts cuts = feet_and_cusps();
        double start = 0.0;
        {
            const position_mode_scope as_drawn(position_mode::original);
            start = present_parameter();
        }
        const int index = cuts.arc_holding(start);
        const curve_range arc = cuts.arc(index);
        // The last arc extends beyond two_pi, so a start before the first cut is moved up a turn
        // to lie in it. Between cuts, only the arc that holds the start is tried.
        if (!cuts.is_cut(start)) return root_in(arc, start < arc.lower ? start + two_pi : start);
        // On a cut the position favours neither arc, so the one that begins there is tried first
        // and then the one that ends there.
        if (const auto t = root_in(arc, middle_of(arc))) return t;
        const curve_range before = cuts.arc((index + cuts.count() - 1) % cuts.count());
        return root_in(before, middle_of(before));
    }

    // Newton's method may not get past the sharp end of the ellipse, so it is tried from both sides of that.
    std::optional<double> root_in(const curve_range& arc, double start) const {
        if (const auto t = solve_in(arc, start)) return t;
        const bool first_half = arc.lower < pi - res_epsilon;
        const double vertex = first_half ? pi : two_pi;
        if (arc.upper <= vertex - res_epsilon || (first_half && arc.upper >= two_pi - res_epsilon))
            return std::nullopt;
        // The second start lies on the other side of the vertex from the first, half way to that
        // end of the arc. For an arc from 2 to 5 and a start of 3.5, it is (pi + 2) / 2, about
        // 2.57.
        return solve_in(arc, (vertex + (start <= vertex - res_epsilon ? arc.upper : arc.lower)) / 2);
    }

    std::optional<double> solve_in(const curve_range& arc, double start) const {
        const vec2 centre = reference_ - shift_;
        offset_arc_problem problem(ellipse_, offset_, centre, radius_, arc);
        const solve_result_1d solved = solve_parameter(problem, start);
        if (!problem.tangency) return solved ? std::optional(solved.t) : std::nullopt;
        // Where circle and offset touch, the common normal passes through the circle's centre, so
        // the foot of the normal from there gives the parameter more exactly than the double root
        // does. It counts only if its offset point lies on the circle within res_linear; otherwise
        // the solver's own root stands.
        const solve_result_1d foot = smooth_foot(ellipse_, centre, *problem.tangency);
        const vec2 touch = curve_place(ellipse_, foot.t, eval_side::none).offset_by(offset_);
        if (foot && std::abs(distance(touch, centre) - radius_) < res_linear()) return foot.t;
        return solved ? std::optional(solved.t) : std::nullopt;
    }

    const pair_problem& to_ellipse_;
    // Has to stay declared before axes_, which is initialised from it. Like to_ellipse_ it is a
    // reference, so the object must not outlive the pairs it was made from.
    const internal_geometry& ellipse_;
    ellipse_axes axes_;
    vec2 reference_, shift_;
    double radius_, offset_;
    bool flipped_;
    arc_cuts feet_;
};

} // namespace

int side_code_point_ellipse(const pair_problem& to_point, const pair_problem& to_ellipse) {
    return point_and_ellipse(to_point, to_ellipse).side_code();
}

readiness two_distance_point_ellipse(const pair_problem& to_point, const pair_problem& to_ellipse, int code,
                                     transform& motion) {
    return point_and_ellipse(to_point, to_ellipse).place(code, motion);
}

} // namespace rkn
