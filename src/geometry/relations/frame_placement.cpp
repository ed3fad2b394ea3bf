/*
 * Solves for the two scales of the map that the header declares. frame_placement_solve picks the
 * directions u and v and the angle that their images are to make; scale_solver then writes the
 * wanted distances as equations in the two scales, and the conic functions ahead of it solve those
 * with two unknowns. The solver writes its results into the caller's frame_placement but keeps its
 * own copies of u and v, so the directions have to be settled before it is constructed. The scales
 * mean something only when the outcome is `placed`. apply_frame_map then carries single points and
 * lines through the finished map.
 */
#include "geometry/relations/frame_placement.h"

#include "foundation/algebra/polynomial_roots.h"

namespace rkn {
namespace {

using enum frame_outcome;

// xx x^2 + yy y^2 + xy x y = 1 in the two scales. Multiplied by `weight` the coefficients compare with the
// resolutions.
struct conic {
    double xx, yy, xy, weight;

    // For a length form, multiplying by the weight takes the wanted length back out, so a large
    // wanted distance cannot make a real term look absent.
    bool lacks(double coefficient) const { return std::abs(coefficient * weight) < res_angular(); }
    conic exchanged() const { return {yy, xx, xy, weight}; }
    // The x that it fixes by itself, when it has no other term.
    std::optional<double> fixed_x() const {
        // With xx = 0.25 alone, 0.25 x^2 = 1 gives x = 2.
        return lacks(xy) && lacks(yy) && !lacks(xx) ? std::optional(1 / std::sqrt(xx)) : std::nullopt;
    }
    // The x that go with that y, descending.
    std::optional<roots> x_at(double y) const {
        return quadratic_roots_descending(xx, xy * y, yy * y * y - 1);
    }
};

// A distance whose value is positive, with the side that its sign stood for.
struct signed_item : frame_item {
    explicit signed_item(const frame_item& item)
        : frame_item(item), reversed(has_line() && item.negative_side) {
        // A value of -5 on the negative side becomes 5 on the positive one: the two reversals
        // cancel. A value within the tolerance of zero keeps its sign, and find_scales turns it
        // away later.
        if (value >= -res_linear()) return;
        value = -value;
        reversed = !reversed;
    }

    bool has_line() const { return sort != frame_item_class::points; }
    double sign() const { return reversed ? -1.0 : 1.0; }
    vec2 span() const { return a->generic_point() - b->generic_point(); }

    bool reversed;
};

// A line's direction, and the way from the line's point to the other geometry.
struct line_reach {
    vec2 along;
    vec2 reach;
};

// Accepts the two in either order and swaps them when the first is no line. One of them has to be
// a line, or the swapping would not end.
line_reach reach_of(const internal_geometry& likely_line, const internal_geometry& other) {
    if (!likely_line.is_line()) return reach_of(other, likely_line);
    return {likely_line.line_direction(), other.generic_point() - likely_line.line_point()};
}

vec2 line_direction_of(const frame_item& item) {
    return (item.sort == frame_item_class::line_first || item.a->is_line() ? item.a : item.b)
        ->line_direction();
}

// Likeness to one is measured by ratio, so halving and doubling count the same: of 0.5 and 3 it
// takes 0.5, since 3 counts as a third. Meant for positive values.
double closer_to_one(double a, double b) {
    const auto likeness = [](double z) { return z < 1 ? z : 1 / z; };
    return likeness(a) > likeness(b) ? a : b;
}

// No value from the root finder means that the equation settles nothing, an empty list that it has
// no real root.
frame_outcome lack_of(const std::optional<roots>& found) { return found ? no_solution : degenerate; }

// Puts the known scale into the conic and solves for the other. Where both roots are positive the
// one that stretches less wins, so 3 and 0.5 give 0.5; otherwise only the larger root can serve.
frame_outcome solve_remaining(const conic& remaining, double known, double& unknown) {
    const auto found = remaining.x_at(known);
    if (!found || found->empty()) return lack_of(found);
    const bool choice = found->size() == 2 && found->back() > 0;
    unknown = choice ? closer_to_one(found->front(), found->back()) : found->front();
    return unknown > 0 ? placed : no_solution;
}

frame_outcome solve_through_ratio(const conic& p, const conic& q, double& x, double& y) {
    // Both conics equal 1, so their difference is 0; divided by x^2 it is a quadratic in the ratio
    // y / x.
    const auto found = quadratic_roots_descending(p.yy - q.yy, p.xy - q.xy, p.xx - q.xx);
    if (!found || found->empty()) return lack_of(found);
    double ratio = found->front();
    if (found->size() == 2 && ratio <= res_angular()) {
        ratio = found->back();
    } else if (found->size() == 2 && found->back() > res_angular()) {
        ratio = closer_to_one(ratio, found->back());
    }
    // The first conic at x = 1, y = ratio. A form of 0.25 with a ratio of 2 gives x = 2 and y = 4.
    const double form = p.xx + p.xy * ratio + p.yy * ratio * ratio;
    if (ratio < 0 || form < res_linear()) return no_solution;
    x = 1 / std::sqrt(form);
    y = ratio * x;
    return placed;
}

// Goes from the simplest case to the hardest: scales that one conic fixes alone, then one unknown
// left, then cross terms, and last two equations linear in the squares.
frame_outcome solve_two_conics(const conic& p, const conic& q, double& x, double& y) {
    const auto either = [](std::optional<double> a, std::optional<double> b) { return a ? a : b; };
    const auto known_x = either(q.fixed_x(), p.fixed_x());
    const auto known_y = either(q.exchanged().fixed_x(), p.exchanged().fixed_x());
    if (known_x) x = *known_x;
    if (known_y) y = *known_y;
    if (known_x && known_y) return placed;

    // The conic that fixed one scale has nothing to say about the other, so the second scale must
    // come from its partner.
    const conic& remaining = p.lacks(p.xy) && (p.lacks(p.xx) || p.lacks(p.yy)) ? q : p;
    if (known_x) return solve_remaining(remaining.exchanged(), x, y);
    if (known_y) return solve_remaining(remaining, y, x);
    if (!p.lacks(p.xy) || !q.lacks(q.xy)) return solve_through_ratio(p, q, x, y);

    // Cramer's rule for x^2 and y^2. With p = (0.2, 0.05) and q = (0.05, 0.2) the determinant is
    // 0.0375, both squares are 0.15 / 0.0375 = 4, and both scales are 2.
    const double determinant = p.xx * q.yy - p.yy * q.xx;
    if (std::abs(determinant) < res_angular()) return degenerate;
    const double x_squared = (q.yy - p.yy) / determinant, y_squared = (p.xx - q.xx) / determinant;
    if (x_squared < 0 || y_squared < 0) return no_solution;
    x = std::sqrt(x_squared);
    y = std::sqrt(y_squared);
    return placed;
}

// Finds the two scales of a frame whose directions and angle are set.
class scale_solver {
public:
    explicit scale_solver(frame_placement& frame)
        : frame_(frame), u_(frame.u), v_(frame.v), area_(cross(u_, v_)) {}

    frame_outcome from_two_distances(const signed_item& first, const signed_item& second, bool with_angle) {
        // Sides that differ would give scales of opposite sign, which mirror the plane and turn
        // the fixed angle the other way.
        if (with_angle && first.reversed != second.reversed) return no_solution;
        const auto outcome =
            solve_two_conics(length_form(first), length_form(second), frame_.scale_u, frame_.scale_v);
        // The conics yield sizes only; the sides go on afterwards. Reversing both scales is a half
        // turn, which keeps lengths and angle.
        frame_.scale_u *= first.sign();
        frame_.scale_v *= second.sign();
        return outcome;
    }

    // A stretch along the line does not change the distance from it, so that distance fixes the
    // scale across the line by itself, and the distance between the points then gives the scale
    // along it.
    frame_outcome from_line_and_distance(const line_reach& line, const signed_item& to_line,
                                         const signed_item& points) {
        const bool along_u = runs_along(line, u_);
        if (!along_u && !runs_along(line, v_)) return degenerate;
        const double reach = reach_across(line, along_u ? u_ : v_);
        // What already lies on the line stays on it under every scale.
        if (std::abs(reach) < res_linear()) return degenerate;

        conic form = length_form(points);
        form.xy *= points.sign();
        double& across = along_u ? frame_.scale_v : frame_.scale_u;
        double& along = along_u ? frame_.scale_u : frame_.scale_v;
        // In a square frame, a reach of 4 that is to become 10 gives a scale of 2.5. The result is
        // signed, so it also chooses the side.
        across = area_ * to_line.value * to_line.sign() / reach;
        const auto found = (along_u ? form : form.exchanged()).x_at(across);
        if (!found || found->empty()) return lack_of(found);
        along = found->front();
        return along > 0 ? placed : no_solution;
    }

    // The line passes through the two points, so that the distance from it is an area over their distance.
    frame_outcome from_paired_line(const line_reach& line, const signed_item& to_line,
                                   const signed_item& points) {
        const vec2 span = points.span();
        // The line may run against the span from one point to the other; its sides are then
        // exchanged, and the sign has to follow.
        const double sense = to_line.sign() * points.sign() * (dot(line.along, span) < 0 ? -1 : 1);
        const double weight = sense * area_ * area_ * points.value * to_line.value;
        // This is the cross product of reach and span, times the frame's area. The map multiplies
        // such a product by scale_u * scale_v, among fixed factors, so the condition is a conic
        // with nothing but an xy term.
        const double swept =
            cross(line.reach, u_) * cross(span, v_) - cross(line.reach, v_) * cross(span, u_);
        return solve_two_conics(length_form(points), {0, 0, swept * frame_.sin_angle / weight, weight},
                                frame_.scale_u, frame_.scale_v);
    }

    // Each line has to run along one of the frame's directions. The distance from a line along u
    // depends on scale_v alone, and the other way round, which is why the two results cross over
    // at the end.
    frame_outcome from_two_lines(const signed_item& first, const signed_item& second) {
        const line_reach first_line = reach_of(*first.a, *first.b);
        const bool in_order = runs_along(first_line, u_);
        if (!in_order && !runs_along(first_line, v_)) return degenerate;
        // The inverse of a scale: a reach of 4 that is to become 10 gives 0.4. An item lying on
        // its line gives 0, which can be tested before dividing.
        const auto shrinkage = [&](const signed_item& item, vec2 axis) {
            return item.sign() * reach_across(reach_of(*item.a, *item.b), axis) / (area_ * item.value);
        };
        const double across_u = shrinkage(in_order ? first : second, u_);
        const double across_v = shrinkage(in_order ? second : first, v_);
        if (std::abs(across_u) < res_angular() || std::abs(across_v) < res_angular()) return no_solution;
        frame_.scale_u = 1 / across_v;
        frame_.scale_v = 1 / across_u;
        return placed;
    }

    // An angle fixes only the ratio of the scales; the larger is left at 1.
    frame_outcome from_angle(const frame_item& item) {
        // The candidates are checked against angles counted from zero upwards, so a negative angle
        // is moved up by a full turn.
        const double angle = item.value < 0 ? item.value + two_pi : item.value;
        double ratio = 1.0;
        const auto outcome = ratio_for_angle(oblique(*item.a), oblique(*item.b), angle, ratio);
        // The ratio is scale_u over scale_v: 4 gives 1 and 0.25, while 0.5 gives 0.5 and 1.
        frame_.scale_u = ratio > 1 ? 1 : ratio;
        frame_.scale_v = ratio > 1 ? 1 / ratio : 1;
        return outcome;
    }

private:
    static bool runs_along(const line_reach& line, vec2 axis) {
        return std::abs(cross(line.along, axis)) < res_linear();
    }

    double reach_across(const line_reach& line, vec2 axis) const {
        return dot(line.along, axis) * cross(line.reach, axis) * frame_.sin_angle;
    }

    // The squared length of the mapped span, divided by the wanted squared length, so that it
    // equals 1. The parts of the span along u and v are a / area and -b / area, hence the minus in
    // the cross term. The wanted value must not be zero.
    conic length_form(const signed_item& points) const {
        const double a = cross(points.span(), v_), b = cross(points.span(), u_);
        const double weight = points.value * points.value * area_ * area_;
        return {a * a / weight, b * b / weight, -2 * frame_.cos_angle * a * b / weight, weight};
    }

    // A line's direction along u and along its normal, before any scaling.
    vec2 oblique(const internal_geometry& line) const {
        const vec2 along = line.line_direction();
        return vec2{cross(along, v_), frame_.sin_angle * cross(along, u_)} / area_;
    }

    bool gives_angle(vec2 p, vec2 q, double ratio, double angle) const {
        const vec2 first = p.x * ratio * u_ + p.y * perp(u_), second = q.x * ratio * u_ + q.y * perp(u_);
        return std::abs(positive_angle_of({dot(first, second), cross(first, second)}) - angle) <=
               res_angular();
    }

    // Works on the square of the ratio. Stretching the first components of p and q by the ratio
    // and squaring the cosine formula leaves a quadratic, a s^2 + k s + e = 0, with s the squared
    // ratio.
    frame_outcome ratio_for_angle(vec2 p, vec2 q, double angle, double& ratio) const {
        const auto take = [&](double squared) {
            if (squared <= 0) return no_solution;
            ratio = std::sqrt(squared);
            return placed;
        };
        const double cosine = std::cos(angle), along = p.x * q.x, across = p.y * q.y;
        // For a right angle the dot product must vanish: p = (1, 1) and q = (1, -4) give s = 4 and
        // a ratio of 2, and (2, 1) is indeed square to (2, -4).
        if (std::abs(cosine) < res_angular())
            return std::abs(along) <= res_linear() ? no_solution : take(-across / along);

        const double c2 = cosine * cosine, a = (c2 - 1) * along * along, e = (c2 - 1) * across * across;
        const double k = c2 * (p.y * p.y * q.x * q.x + p.x * p.x * q.y * q.y) - 2 * along * across;
        // Without the square term the equation is linear, k s + e = 0.
        if (std::abs(a) < res_angular()) return std::abs(k) < res_angular() ? no_solution : take(-e / k);

        double discriminant = k * k - 4 * a * e;
        // Rounding can push a double root slightly below zero, which would lose it.
        if (std::abs(discriminant) < res_linear() * res_linear()) discriminant = 0;
        if (discriminant < 0) return degenerate;
        const double first = (std::sqrt(discriminant) - k) / (2 * a),
                     second = (-k - std::sqrt(discriminant)) / (2 * a);
        if (first <= 0 || second <= 0) return take(std::max(first, second));
        // Squaring forgot the sign of the cosine, and a cosine does not tell an angle from its
        // opposite, so each root is tried in the full angle.
        for (const double squared : {first, second})
            if (gives_angle(p, q, std::sqrt(squared), angle)) return take(squared);
        return no_solution;
    }

    frame_placement& frame_;
    vec2 u_, v_;
    double area_;
};

// With an angle in the problem, the frame follows that angle's two lines and takes its cosine and
// sine from the wanted value, not from how the lines stand now.
void choose_frame(const frame_problem& problem, frame_placement& frame) {
    if (problem.form != frame_form::two_distances) {
        frame.u = problem.angle.a->line_direction();
        frame.v = problem.angle.b->line_direction();
        frame.cos_angle = std::cos(problem.angle.value);
        frame.sin_angle = std::sin(problem.angle.value);
        return;
    }
    const signed_item first(problem.first), second(problem.second);
    frame.u = first.has_line() ? line_direction_of(first) : unit(first.span());
    frame.v = second.has_line() ? line_direction_of(second) : unit(second.span());
    // A lone line is paired with its own normal, replacing the direction of the points' span set
    // just above.
    if (first.has_line() && !second.has_line()) frame.v = perp(frame.u);
    if (second.has_line() && !first.has_line()) frame.u = perp(frame.v);
    // No angle is asked for here, so the present one is kept and the image of v stays along v.
    frame.cos_angle = dot(frame.u, frame.v);
    frame.sin_angle = cross(frame.u, frame.v);
}

frame_outcome find_scales(const frame_problem& problem, frame_placement& frame) {
    scale_solver solver(frame);
    if (problem.form == frame_form::angle_only) return placed;
    // This has to come before the signed items, since the first item holds an angle here and not a
    // distance.
    if (problem.form == frame_form::two_angles) return solver.from_angle(problem.first);

    const signed_item first(problem.first), second(problem.second);
    // The wanted distances are divided by further on, so one near zero stops here.
    if (first.value < res_linear() || second.value < res_linear()) return no_solution;
    if (first.has_line() && second.has_line()) return solver.from_two_lines(first, second);
    if (!first.has_line() && !second.has_line())
        return solver.from_two_distances(first, second, problem.form == frame_form::two_distances_and_angle);

    const line_reach line = first.has_line() ? reach_of(*first.b, *first.a) : reach_of(*second.a, *second.b);
    const signed_item &to_line = first.has_line() ? first : second,
                      &points = first.has_line() ? second : first;
    return problem.paired ? solver.from_paired_line(line, to_line, points)
                          : solver.from_line_and_distance(line, to_line, points);
}

} // namespace

// Splits p into its parts along u and v by cross products, scales each, and puts the second along
// the turned direction. In the default frame with scales 2 and 3, (4, 5) goes to (8, 15). u and v
// must not be parallel.
vec2 frame_placement::map(vec2 p) const {
    const vec2 turned = cos_angle * u + sin_angle * left_of(u);
    return (scale_u * cross(p, v) * u - scale_v * cross(p, u) * turned) / cross(u, v);
}

// The image is worked out before anything moves. Turning about the line's own point leaves that
// point in place, so the translation that follows is still image - point.
void apply_frame_map(const frame_placement& frame, internal_geometry& g, bool track) {
    if (!g.is_point() && !g.is_line()) return;
    const vec2 point = g.generic_point(), image = frame.map(point);
    if (g.is_line()) {
        const vec2 along = g.line_direction(), turned = unit(frame.map(along));
        g.rotate_mode_transform(point, cross(turned, along), dot(turned, along), track);
    }
    g.translate_mode_transform(image - point, track);
}

frame_outcome frame_placement_solve(const frame_problem& problem, frame_placement& frame) {
    frame = {};
    choose_frame(problem, frame);
    // Parallel directions span no area, and the solver and the map both divide by it.
    if (std::abs(cross(frame.u, frame.v)) < res_angular()) return degenerate;
    if (const frame_outcome outcome = find_scales(problem, frame); outcome != placed) return outcome;
    // A negative product mirrors the plane and so reverses the sense of the angle that these forms
    // fix.
    if (problem.form != frame_form::two_distances && frame.scale_u * frame.scale_v < 0) return no_solution;
    // A stretch that crushes the frame onto one of its directions places nothing: lines that run along the
    // frame's directions keep their angle under every stretch, and only rounding makes such a scale.
    if (std::abs(frame.scale_u) < res_angular() || std::abs(frame.scale_v) < res_angular())
        return no_solution;

    // The map changes nothing when the wanted angle is the one that u and v already make and both
    // scales are 1.
    const auto same = [](double a, double b) { return std::abs(a - b) < res_epsilon; };
    frame.identity = same(dot(frame.u, frame.v), frame.cos_angle) &&
                     same(cross(frame.u, frame.v), frame.sin_angle) && same(frame.scale_u, 1) &&
                     same(frame.scale_v, 1);
    return placed;
}

} // namespace rkn
