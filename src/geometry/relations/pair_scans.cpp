/*
 * Walks along a curve in adaptive steps, samples its distance to another geometry and refines
 * promising samples into exact pairs. Scans for extremes look for any turn of the distance, scans
 * for intersections for its least values. Each has a form for bounded curves, which also tries
 * both ends, and one for closed curves, which covers a period and may stop early once a place
 * repeats. The candidates object does the refining through refine_pair, drops places already kept
 * and ends the scan when the capacity is reached.
 */
#include "geometry/relations/pair_scans.h"

#include "foundation/algebra/polynomial_roots.h"
#include "geometry/relations/pair_positions.h"

#include <algorithm>
#include <utility>

namespace rkn {
namespace {

constexpr double degree = pi / 180;
// A closed curve is scanned from a parameter at which nothing special is likely to lie.
constexpr double closed_start = 0.15;

bool is_straight(const curve_frame& frame) {
    // Compares the curvature, |cross| / speed cubed, with res_linear() without dividing. A circle
    // of radius R counts as straight once R exceeds 1 / res_linear(); a point without speed does
    // not count as straight.
    const double speed = length(frame.first);
    return speed * speed * speed * res_linear() > std::abs(cross(frame.first, frame.second));
}

// A step that does not pass the place where the curve turns parallel to the line.
double line_relative_scan_step(const internal_geometry& curve, double t, double least, double most,
                               vec2 along) {
    const curve_frame frame = curve.evaluate_curve(t, derivatives_only);
    const vec2 d1 = frame.first, d2 = frame.second;
    // The curve already runs within 5 degrees of the line, where the distance may turn at any
    // moment: small steps, unless the curve is straight here.
    if (std::abs(cross(along, unit(d1))) < std::sin(5 * degree)) {
        if (!is_straight(frame)) return least;
        // Doubling stops only after the limit is reached, so the step may pass it: with least 1
        // and most 10 it goes 2, 4, 8, 16.
        double h = 2 * least;
        while (h < most && is_straight(curve.evaluate_curve(t + h, derivatives_only))) h *= 2;
        return h;
    }
    const double p = dot(along, d2), q = dot(along, d1), longest = 0.1 * std::max(1.0, std::abs(t));
    // The quadratic is the squared length of d1 + h * d2 less the square of its part along the
    // line, which vanishes where the two are parallel. With d1 = (1, 1), d2 = (0, -1) and the line
    // along x the coefficients are 1, -2, 1 and h = 1, where the tangent is (1, 0).
    const roots parallel =
        quadratic_roots(dot(d2, d2) - p * p, 2 * (dot(d1, d2) - q * p), dot(d1, d1) - q * q);
    if (parallel.size() == 1) return least;
    return parallel.size() == 2 && parallel[1] > least && parallel[1] <= longest ? parallel[1] : longest;
}

// The longest step over which the distance to g stays close to linear.
double intersection_scan_step(const internal_geometry& g, const internal_geometry& curve, double t,
                              double previous, double least, double most) {
    constexpr double probe = 0.493462346234; // not a half, which symmetry would fool
    // A step may grow to twice the one before, so that a scan slowed by a difficult stretch speeds
    // up again gradually.
    double h = std::min(2 * previous, most);
    if (const curve_range range = curve.parameter_range(); range.bounded && t + h > range.upper) {
        h = range.upper - t;
        // The lower limit shrinks with the remainder, or the step returned could overrun the end.
        least = std::min(least, h);
        if (h <= curve.parameter_resolution()) return 0.0;
    }
    const auto away = [&](double at) { return point_distance_to_g(curve.point_at(at), g); };
    const double here = away(t);
    for (double there = away(t + h);; h *= probe) {
        const double between = away(t + probe * h);
        // The middle sample must lie within 2 % of the summed end distances from the straight line
        // between them. With 1 here and 0.5 there, 0.753 is expected and 0.03 allowed. A crossing
        // inside the step fails this, since the distance falls to zero and rises again.
        if (std::abs(between - (here + probe * (there - here))) < 0.02 * std::abs(there + here))
            return std::max(h, least);
        // Negated so that a step that is not a number ends the loop as well.
        if (!(h >= least)) return least;
        // The probe becomes the far end of the shortened step, which saves an evaluation.
        there = between;
    }
}

// The last three sampled distances.
struct distance_trend {
    void add(double d) {
        // Both differences are taken from the middle sample, so this must precede the shift. For
        // 5, 3, 4 fall is 2 and rise is 1: equal signs mean an extreme, positive ones a least
        // value.
        fall = older - last;
        rise = d - last;
        older = std::exchange(last, d);
    }
    bool level(double tolerance) const { return std::abs(fall) < tolerance && std::abs(rise) < tolerance; }
    // Of the sample before the newest.
    bool was_extreme() const {
        const double tolerance = length_tolerance();
        // The small negative allowance lets a distance that is almost flat on one side count as
        // extreme; one flat on both sides does not.
        return !level(tolerance) && fall * rise > -tolerance * tolerance;
    }
    bool was_least() const { return !level(res_epsilon) && fall > -res_epsilon && rise > -res_epsilon; }

    // Until a third sample is added, the differences are partly measured from these zeros, unless
    // the scan fills them in first.
    double older = 0.0, last = 0.0;
    double fall = 0.0, rise = 0.0;
};

// Refines candidates and keeps those that are new.
class candidates {
public:
    candidates(const internal_geometry& g, const internal_geometry& curve, std::optional<pair_search> search,
               int capacity)
        : g_(g), curve_(curve), search_(search),
          capacity_(capacity), working_{position_record(g), position_record(curve)} {
        // Gives the first search a start that lies on the circle.
        if (g.is_circle()) working_.first.set_point(g.circle_center() + vec2{g.circle_radius(), 0});
    }

    bool full() const { return std::ssize(kept) >= capacity_; }

    // When it leads to a place already kept, answers how far apart their parameters are.
    std::optional<double> try_from(double t) {
        // Only the curve's parameter is set; the other record keeps what the previous search left
        // there.
        working_.second.set_parameter(t);
        // No value is returned both for a failed search and for a new place; neither says anything
        // about a repeat.
        if (!refine_pair(g_, curve_, working_, search_)) return std::nullopt;
        const curve_frame found = curve_.evaluate_curve(working_.second.parameter(), point_and_first);
        // The derivative tells apart two passages through one point.
        for (const curve_frame& known : frames_)
            if (distance(known.point, found.point) <= res_linear() &&
                distance(known.first, found.first) <= res_linear())
                return std::abs(known.t - found.t);
        frames_.push_back(found);
        kept.push_back(working_);
        // The other end of the diameter is an extreme as well. It adds a second pair for one
        // frame, so the indices of kept and frames_ need not agree.
        if (search_ == pair_search::distance && g_.is_circle() && !full())
            kept.push_back(
                {position_record(2 * g_.circle_center() - working_.first.point()), working_.second});
        return std::nullopt;
    }

    position_pairs kept;

private:
    const internal_geometry &g_, &curve_;
    std::optional<pair_search> search_;
    int capacity_;
    position_pair working_;
    std::vector<curve_frame> frames_;
};

// A closed curve that repeats itself after `repeat` has shown all it has.
void shorten_to_repeat(double& end, std::optional<double> repeat, double step) {
    // A repeat within one step is the same place reached from neighbouring samples.
    if (repeat && *repeat > step && *repeat < end) end = *repeat;
}

// Discontinuities are passed in one direction and the pairs are moved out at the end, so an object
// serves one scan.
class extreme_scan {
public:
    extreme_scan(const internal_geometry& g, const internal_geometry& curve, pair_search search, int capacity)
        : g_(g), curve_(curve), resolution_(curve.parameter_resolution()),
          found_(g, curve, search, capacity) {}

    position_pairs bounded(const curve_range& range) {
        bool after_discontinuity = false;
        double before = range.lower, t = range.lower;
        for (bool first = true, last = false; !last && !found_.full() && std::isfinite(t); first = false) {
            // Judged by the sample before, so one more pass follows the one that reaches the end.
            // On 0 to 1 the pass at t = 1 examines the sample before it, and the extra pass starts
            // a search from 1 itself.
            last = before - range.upper >= -resolution_;
            if (last) t = range.upper;
            double h = step_from(t, range.upper, range.width(), after_discontinuity);
            const auto stop = discontinuity_within(t, h);
            after_discontinuity = stop.has_value();
            // The step stops on the discontinuity, and the next one is a single resolution long,
            // so that the curve is sampled on both sides of the break.
            if (stop) h = *stop - t;

            const auto start = candidate_at(t, before, !first);
            if (start || first || last) found_.try_from(start.value_or(before));
            before = std::exchange(t, t + h);
        }
        return std::move(found_.kept);
    }

    position_pairs closed() {
        const double period = curve_.parametric_period();
        double t = curve_.normalise_parameter(closed_start), end = t + period;
        point_ = curve_.point_at(t);
        // Filled with the first distance, so that the first step is compared with the curve and
        // not with zero.
        trend_.older = trend_.last = point_distance_to_g(point_, g_);
        for (bool first = true; end > t && !found_.full(); first = false) {
            const double h = step_from(t, end, period, false), next = t + h;
            const auto start = candidate_at(next, t, true);
            if (start || first) shorten_to_repeat(end, found_.try_from(first ? t : *start), h);
            t = next;
        }
        return std::move(found_.kept);
    }

private:
    double step_from(double t, double end, double width, bool just_across) const {
        const double least = std::max(width / 1000, resolution_), most = std::max(width / 10, resolution_);
        const double h = just_across    ? resolution_
                         : g_.is_line() ? line_relative_scan_step(curve_, t, least, std::min(end - t, most),
                                                                  g_.line_direction())
                                        : curvature_scan_step(curve_, t, least, 10 * least);
        // Ends exactly on the end, leaving no sliver shorter than the resolution.
        if (t + h - end >= -resolution_) return end - t;
        const auto gap = curve_.parameter_in_gap(t + h);
        return gap ? gap->upper - t + resolution_ : h;
    }

    std::optional<double> discontinuity_within(double t, double h) {
        for (; next_discontinuity_ <= curve_.discontinuity_count(); ++next_discontinuity_) {
            const double at = curve_.discontinuity_parameter(next_discontinuity_, discontinuity_side::lower);
            // Discontinuities at or behind t are passed for good, which needs ascending parameters
            // and a t that does not go back. One beyond the step stays next in line for a later
            // call.
            if (at - resolution_ > t) return t + h > at ? std::optional(at) : std::nullopt;
        }
        return std::nullopt;
    }

    // Takes the sample at t, and answers where to search from when an extreme lies near the one before.
    std::optional<double> candidate_at(double t, double before, bool has_chord) {
        const vec2 previous = std::exchange(point_, curve_.point_at(t)), chord = previous - point_;
        trend_.add(point_distance_to_g(point_, g_));
        if (trend_.was_extreme()) return before;
        if (!has_chord || g_.is_line() || length(chord) <= length_tolerance()) return std::nullopt;
        // Where along the chord the foot of the perpendicular from g's point lies, 0 at t and 1 at
        // the sample before. A foot inside reveals an extreme between samples that the distances
        // do not show: t = 4, before = 2 and foot = 0.25 start the search at 3.5. The length check
        // above keeps the divisor from zero.
        const double foot = dot(g_.generic_point() - point_, chord) / length_squared(chord);
        return foot >= 0 && foot <= 1 ? std::optional(t + foot * (before - t)) : std::nullopt;
    }

    const internal_geometry &g_, &curve_;
    double resolution_;
    candidates found_;
    distance_trend trend_;
    vec2 point_;
    int next_discontinuity_ = 1;
};

position_pairs bounded_intersection_scan(const internal_geometry& g, const internal_geometry& curve,
                                         int capacity) {
    const curve_range range = curve.parameter_range();
    const double least = range.width() / 1000, most = 100 * least;
    candidates found(g, curve, std::nullopt, capacity);
    distance_trend trend;
    double before = range.lower, t = range.lower, h = most;
    for (bool first = true, last = false; !last && !found.full() && std::isfinite(t); first = false) {
        last = before - range.upper >= -curve.parameter_resolution();
        if (last) t = range.upper;
        // Needs the previous step in h, which limits how far this one may grow.
        h = intersection_scan_step(g, curve, t, h, least, most);
        if (t + h - range.upper >= -curve.parameter_resolution()) h = range.upper - t;
        trend.add(point_distance_to_g(curve.point_at(t), g));
        if (first || last || trend.was_least()) found.try_from(before);
        before = std::exchange(t, t + h);
    }
    return std::move(found.kept);
}

position_pairs closed_intersection_scan(const internal_geometry& g, const internal_geometry& curve,
                                        int capacity) {
    const double period = curve.parametric_period();
    candidates found(g, curve, std::nullopt, capacity);
    distance_trend trend;
    // The large first h makes the first step start from its upper limit, a tenth of the period.
    double before = closed_start, t = closed_start, end = t + period, h = end;
    for (bool first = true; end > t && !found.full(); first = false) {
        h = intersection_scan_step(g, curve, t, h, res_angular() / res_linear(), period / 10);
        if (t + h - end >= -res_epsilon) h = end - t;
        trend.add(point_distance_to_g(curve.point_at(t), g));
        if (first || trend.was_least()) shorten_to_repeat(end, found.try_from(before), h);
        before = std::exchange(t, t + h);
    }
    // The last sample has no successor to show that it was a least one.
    if (trend.rise < 0 && !found.full()) found.try_from(before);
    return std::move(found.kept);
}

} // namespace

// After a step h the tangent points along first + h * second.
double curvature_scan_step(const internal_geometry& curve, double t, double least, double flat) {
    const curve_frame frame = curve.evaluate_curve(t, derivatives_only);
    if (is_straight(frame)) return flat;
    const double turn = cross(frame.first, frame.second), speed_squared = length_squared(frame.first);
    const double longest = 0.3 * std::max(1.0, std::abs(t));
    for (const double degrees : {10.0, 5.0, 2.5, 1.25}) {
        const double k = std::pow(std::sin(degrees * degree), 2) * speed_squared;
        // Setting the squared sine of the angle between first and first + h * second equal to that
        // of the chosen angle gives a * h^2 + b * h - k * speed_squared = 0. On a unit circle in
        // its angle at 10 degrees, k is 0.030, a is 0.970 and b is 0, so h is 0.176, the tangent
        // of 10 degrees.
        const double a = turn * turn - k * length_squared(frame.second),
                     b = -2 * k * dot(frame.first, frame.second);
        if (std::abs(a) < res_linear() * res_linear()) break;
        const double discriminant = b * b + 4 * a * k * speed_squared;
        if (discriminant < 0) continue;
        double h = (std::sqrt(discriminant) - b) / (2 * a);
        if (h <= 0) h = (-b - std::sqrt(discriminant)) / (2 * a);
        // The widest angle whose step lies between the limits wins; smaller angles are tried when
        // the step is too long or has no real solution.
        if (h > least && h < longest) return h;
    }
    return least;
}

bool refine_pair(const internal_geometry& first, const internal_geometry& second, position_pair& pair,
                 std::optional<pair_search> search) {
    // Each record is both start and result, so the pair may have changed even when the answer is
    // false.
    const search_end a(first, pair.first), b(second, pair.second);
    if (!search) return g_common_point_near(a, b);
    return search == pair_search::distance ? g_distance_positions_near(a, b) : g_normal_positions_near(a, b);
}

position_pairs curve_extreme_scan(const internal_geometry& g, const internal_geometry& curve,
                                  pair_search search, int capacity) {
    extreme_scan scan(g, curve, search, capacity);
    const curve_range range = curve.parameter_range();
    return range.bounded ? scan.bounded(range) : scan.closed();
}

position_pairs curve_intersection_scan(const internal_geometry& g, const internal_geometry& curve,
                                       int capacity) {
    return (curve.parameter_range().bounded ? bounded_intersection_scan : closed_intersection_scan)(g, curve,
                                                                                                    capacity);
}

} // namespace rkn
