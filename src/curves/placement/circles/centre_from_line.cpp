/*
 * Re-places a circle held by two rim constraints and by a centre at a signed distance from a line;
 * the rims are two points, a point and a line, or two lines. For the first two pairs, a
 * configuration function compares the present circle with the roots of the equations and returns a
 * code for the root that matches. The re-placement later solves with the wanted values and lets
 * that code choose. The solvers must therefore list their roots in the same order in both calls.
 * Two rim lines give one root and need no code.
 */
#include "curves/measure/dimension_values.h"
#include "curves/placement/circles/centre_constraint.h"
#include "curves/placement/free_circle.h"
#include "geometry/internal_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rkn {
namespace {

// The centre satisfies cross(X - point, direction) = distance.
struct centre_line {
    vec2 point;
    vec2 direction;
    double distance = 0.0;

    // Signed amount by which x misses the line. Moving x by this much along perp(direction) puts
    // it on the line, provided that the direction has unit length.
    double shortfall(vec2 x) const { return distance - cross(x - point, direction); }
};

// The side factor goes into the direction, so the value keeps its sign and the solvers need no
// separate argument for the side.
centre_line wanted_centre_line(const pair_problem& centre) {
    return {centre.given->line_point(), centre.side_factor() * centre.given->line_direction(), centre.value};
}

// The distance is measured from x itself, so x has no shortfall. Reversing the direction negates
// the distance too, and the line stays one that x already meets.
centre_line present_centre_line(const pair_problem& centre, vec2 x, bool reversed) {
    const vec2 point = centre.given->line_point();
    const vec2 direction = reversed ? -centre.given->line_direction() : centre.given->line_direction();
    return {point, direction, cross(x - point, direction)};
}

double side_of(const pair_problem& centre, vec2 x) {
    return cross(x - centre.given->line_point(), centre.given->line_direction());
}

// A centre X fits such a rim when |X - point| = radius + offset; the solvers below rest on that
// relation.
rim_point undirected_rim_point(const pair_problem& rim) {
    return {rim.given->generic_point(), signed_radius_offset(rim)};
}

double squared_resolution() { return res_linear() * res_linear(); }

// ---- Two rim points

struct two_point_code {
    bool second_height = false; // the centre is at the second candidate's height
    bool second_radius = false; // the radius is the second candidate's
    bool fixed_height = false;  // the centre line alone gave the height
    bool exchanged = false;     // the candidates of a perpendicular centre line change places
    bool by_sign = false;       // there was no pair of roots, so only the height's sign is known
    // Set only together with by_sign.
    bool negative_height = false;

    // One is added to the bits, so codes start at 1. For example, second_height with by_sign packs
    // to 1 + 1 + 16 = 18, and unpacking tests the bits of 17.
    int packed() const {
        return 1 + second_height + 2 * second_radius + 4 * fixed_height + 8 * exchanged + 16 * by_sign +
               32 * negative_height;
    }

    // Needs a code made by packed(). The fields are filled by position, so they must stay declared
    // in the order of their bits.
    static two_point_code unpacked(int code) {
        const auto bit = [&](int value) { return ((code - 1) & value) != 0; };
        return {bit(1), bit(2), bit(4), bit(8), bit(16), bit(32)};
    }
};

// A centre in the frame of the chord between the two points.
struct chord_candidate {
    double along = 0.0;  // in chords, from the middle
    double height = 0.0; // across the chord
    double radius = 0.0;
};

struct chord_candidates {
    std::array<chord_candidate, 2> both{};
    readiness result = readiness::not_placed;
    // The equation for the height lost its square term, so both candidates are the same.
    bool linear = false;
};

// Solves for the centre in the frame of the chord. With w = radius + mean, the rims give along = w
// * spread / squared and height^2 = f_ * (squared / 4 - w^2), and the centre line adds shortfall +
// height * slant = w * drift. For points 6 apart with zero offsets f_ is -1, so a height of 4
// gives w = 5 or -5. The solving methods divide by quantities that vanish in one another's cases,
// so the caller must test for the special cases first.
class chord_frame {
public:
    // The points must be apart, since the chord is normalised and divided by. Members are
    // initialised in the order of their declaration, and the later ones read chord, across and
    // spread. The rim is held by reference and must outlive the frame.
    chord_frame(const pair_problem& rim, rim_point a, rim_point b, centre_line line)
        : chord(a.point - b.point), middle((a.point + b.point) / 2), across(perp(unit(chord))),
          squared(length_squared(chord)), mean((a.offset + b.offset) / 2), spread(b.offset - a.offset),
          slant(cross(line.direction, across)), drift(spread / squared * cross(chord, line.direction)),
          shortfall(line.shortfall(middle)), rim_(rim), line_(line), f_(spread * spread / squared - 1) {}

    // Height then has no effect on the shortfall: the line fixes the place along the chord and
    // leaves the height open.
    bool line_is_perpendicular() const { return std::abs(slant) < res_angular(); }
    // The rim relations can be met only on the line through the two points.
    bool centre_on_chord() const { return std::abs(length(chord) - std::abs(spread)) < res_linear(); }
    // Holds only where height plays no part, because slant or the height itself is zero. The line
    // must not run along the chord.
    double along_for_line() const { return shortfall / cross(chord, line_.direction); }

    circle_shape circle(chord_candidate c) const {
        return {middle + c.along * chord + c.height * across, c.radius};
    }

    // The line gives `along`, and the radius follows from it when the offsets differ. `exchanged`
    // puts the negative height first, which is the order in_general() gives for a negative drift,
    // so a stored index keeps its meaning.
    chord_candidates on_perpendicular(bool exchanged) const {
        const double along = along_for_line();
        const auto squared_height = [&](double radius) {
            return (radius + mean) * (radius + mean) + spread * spread / 4 - (along * along + 0.25) * squared;
        };
        double radius = rim_.placed->circle_radius();
        double height = 0.0;
        if (std::abs(spread) > res_linear()) {
            radius = squared * along / spread - mean;
            // An error e in the radius shifts its square by about 2 * radius * e, so a value this
            // little below zero still counts as a height of zero.
            if (squared_height(radius) < -2 * std::abs(radius) * length_tolerance()) return {};
            height = (exchanged ? -1 : 1) * std::sqrt(std::max(squared_height(radius), 0.0));
        } else if (std::abs(along) >= res_angular()) {
            // Equal offsets hold the centre on the bisector, so a line that passes the middle of
            // the chord by has no solution.
            return {};
        } else if (squared_height(radius) >= 0) {
            height = std::sqrt(squared_height(radius));
        } else {
            // Any radius would do, but the present one does not reach the line: take the least that does.
            const double least = std::sqrt(std::max(-squared_height(-mean), 0.0));
            // Both radii put the centre at the middle of the chord, and the smaller is taken if it
            // is positive. For a chord of 6 and zero offsets, least is 3 and the radius 3; with a
            // mean offset of -5 the choice is between 2 and 8, and 2 wins.
            radius = -mean - least > res_linear() ? -mean - least : least - mean;
        }
        if (!radius_allowed(rim_, radius)) return {};
        return {{{{along, height, radius}, {along, -height, radius}}}, readiness::degenerate};
    }

    // The centre lies on the bisector, so the line alone gives its height. A chord of 6 and a
    // height of 4 give w = 5, hence radii -5 and 5 for zero offsets; the smaller radius comes
    // first.
    chord_candidates with_equal_offsets() const {
        const double height = -shortfall / slant, w = std::sqrt(squared / 4 + height * height);
        return {{{{0, height, -w - mean}, {0, height, w - mean}}}, readiness::placed};
    }

    // Without drift the radius drops out of the line's equation. The line gives the height, and
    // the hyperbola then gives w up to its sign.
    chord_candidates at_fixed_height(double resolution) const {
        const bool zero_allowed = rim_.placed->circle_allow_zero_radius();
        const double k = f_ * slant * slant, height = -shortfall / slant;
        if (std::abs(k) < resolution * resolution && !zero_allowed) return {};
        const double squared_w = squared / 4 - shortfall * shortfall / k;
        // Written as a negation so that a NaN, from a zero shortfall over a zero k, is turned away
        // as well.
        if (!(squared_w >= (zero_allowed ? 0.0 : res_linear()))) return {};
        const double w = std::sqrt(squared_w);
        return {{candidate(height, w), candidate(height, -w)}, readiness::placed};
    }

    // Eliminating w between the line and the hyperbola leaves a * h^2 + 2 * b * h + c = 0 for the
    // height h.
    chord_candidates in_general() const {
        const double a = f_ + 1 - slant * slant, b = shortfall * slant * f_;
        const double c = f_ * (shortfall * shortfall - drift * drift * squared / 4);
        const double discriminant = b * b - a * c;

        chord_candidates found{.result = readiness::degenerate, .linear = std::abs(a) < squared_resolution()};
        std::array<double, 2> heights{};
        if (found.linear) {
            if (std::abs(b) < res_linear() * length(chord)) return {};
            heights.fill(-c / (2 * b));
        } else if (std::abs(discriminant) < squared_resolution()) {
            heights.fill(-b / a);
        } else if (discriminant > 0) {
            // The root takes the sign of the drift, so near a perpendicular line, where a is
            // positive, the greater height comes first for positive drift and last for negative.
            // on_perpendicular() follows the same order through `exchanged`.
            const double root = std::copysign(std::sqrt(discriminant), drift);
            heights = {(root - b) / a, (-b - root) / a};
            found.result = readiness::placed;
        } else {
            return {};
        }
        found.both = {candidate_at(heights[0]), candidate_at(heights[1])};
        return found;
    }

    vec2 chord, middle, across;
    double squared, mean, spread;
    double slant;     // how fast the centre nears its line as it rises from the chord
    double drift;     // and as the radius grows
    double shortfall; // at the middle of the chord

private:
    // w is the radius plus the mean offset.
    chord_candidate candidate(double height, double w) const {
        return {w * spread / squared, height, w - mean};
    }

    chord_candidate candidate_at(double height) const {
        // Needs a drift other than zero. The line still decides the sign of w where the hyperbola
        // replaces its size.
        double w = (height * slant + shortfall) / drift;
        // A small drift magnifies rounding errors; the hyperbola itself then gives the better value.
        if (std::abs(drift) < 0.1 && w != 0)
            w = std::copysign(std::sqrt(std::abs(squared / 4 - height * height / f_)), w);
        return candidate(height, w);
    }

    const pair_problem& rim_;
    centre_line line_;
    double f_;
};

bool nearer_second(double value, double first, double second) {
    return std::abs(value - second) < std::abs(value - first);
}

// The centre has zero height here, so the line alone places it and the radius follows from its
// distance to the first rim. With one solution, both entries are filled alike and either index
// works.
chord_candidates on_chord(const pair_problem& rim, const chord_frame& frame) {
    const double along = frame.along_for_line();
    const double reach = distance(frame.middle + along * frame.chord, rim.given->generic_point());
    const double given_radius = rim.given->is_circle() ? rim.given->circle_radius() : 0.0;
    const chord_candidate only{along, 0.0, radius_from_centre_distance(rim, reach, given_radius)};
    return {{only, only}, readiness::degenerate};
}

// ---- A rim point and a rim line

circle_candidates beside_parallel_line(const pair_problem& rim, rim_point p, rim_line line,
                                       centre_line centre) {
    const vec2 d = line.direction;
    const double sense = dot(d, centre.direction) > 0 ? 1 : -1;
    // The parallel lines alone settle the radius. If the centre line's point gives 3 across the
    // rim line and the distance is 2, the radius is 5 when the directions agree and 1 when they
    // are opposed, for a zero offset.
    const double radius = cross(centre.point - line.point, d) + sense * centre.distance - line.offset;
    if (!radius_allowed(rim, radius)) return {};

    const double height = cross(line.point - p.point, d) + radius + line.offset;
    // Pythagoras as a product, which loses less to rounding than a difference of squares. A
    // distance of 5 from the point and a height of 4 give a run of 3.
    const double squared_run = (radius + p.offset - height) * (radius + p.offset + height);
    const double noise =
        std::max(length_tolerance() * length_tolerance() / res_epsilon, 2 * res_linear() * std::abs(height));
    const bool single = std::abs(squared_run) < noise;
    if (!single && squared_run <= 0) return {};
    const vec2 foot = p.point + height * perp(d), run = single ? vec2{} : std::sqrt(squared_run) * d;
    // Lines that are parallel only within the angular resolution give an approximate centre,
    // reported as degenerate.
    const bool exact = !single && std::abs(cross(d, centre.direction)) <= res_epsilon;
    return {{{{foot + run, radius}, {foot - run, radius}}},
            exact ? readiness::placed : readiness::degenerate};
}

// For a distance t from the point, the centre lies t + h2 across the rim line and h3 across the
// centre line, both counted from the point. That fixes it as a function of t, and requiring its
// length to be t gives the quadratic.
circle_candidates point_line_candidates(const pair_problem& rim, rim_point p, rim_line line,
                                        centre_line centre) {
    const vec2 d2 = line.direction, d3 = centre.direction;
    const double c = dot(d2, d3), s = cross(d2, d3);
    if (std::abs(s) < res_angular()) return beside_parallel_line(rim, p, line, centre);

    // The distance t from the point to the centre solves c^2 t^2 + 2 b t + |w|^2 = 0.
    const double h2 = cross(line.point - p.point, d2) + line.offset - p.offset,
                 h3 = centre.shortfall(p.point);
    const double b = h2 - h3 * c, squared_w = length_squared(h3 * d2 - h2 * d3);
    const auto circle = [&](double t) {
        return circle_shape{p.point + (h3 * d2 - (t + h2) * d3) / s, t - p.offset};
    };
    const auto single = [&](double t) {
        return circle_candidates{{circle(t), circle(t)}, readiness::degenerate};
    };

    // Perpendicular lines leave a linear equation: h2 = -3 and h3 = 3 give b = -3, |w|^2 = 18 and
    // t = 3.
    if (std::abs(c) < res_angular())
        return std::abs(b) < res_linear() ? circle_candidates{} : single(-squared_w / (2 * b));
    const double discriminant = b * b - c * c * squared_w;
    if (std::abs(discriminant) < std::max(squared_resolution(), length_tolerance()))
        return single(-b / (c * c));
    if (discriminant <= 0) return {};

    // One root comes from the product of the two, since their difference cancels when c is small.
    const double large = -b - std::copysign(std::sqrt(discriminant), b);
    std::array<circle_shape, 2> circles{circle(large / (c * c)), circle(squared_w / large)};
    // Makes the order depend on h2 alone: the smaller t comes first when h2 is negative, else the
    // larger. For c = 0.8, h2 = -5 and h3 = 0, b is -5 and large is 8, so the distances are 12.5
    // and 3.125, and the swap puts 3.125 first.
    if ((b >= 0) != (h2 < 0)) std::swap(circles[0], circles[1]);
    return {circles, readiness::placed};
}

} // namespace

int centre_line_two_points_configuration(const pair_problem& a, const pair_problem& b,
                                         const pair_problem& centre) {
    const circle_shape now = present_circle(a);
    // Without a dimension to keep the side, the re-placement will take the line as it runs.
    const bool reversed = centre.dimension && side_of(centre, now.centre) < -length_tolerance();
    centre.store_side(reversed ? 2 : 1);
    const rim_point p1 = present_rim_point(a), p2 = present_rim_point(b);
    if (distance(p1.point, p2.point) < res_linear()) return configuration_result::none;

    const chord_frame frame(a, p1, p2, present_centre_line(centre, now.centre, reversed));
    const double height = dot(now.centre - frame.middle, frame.across);
    const double negligible_drift = res_linear() * length(frame.chord);
    two_point_code code;
    chord_candidates found;
    if (frame.line_is_perpendicular()) {
        code.exchanged = frame.drift < -negligible_drift;
        // With the height free, the present circle supplies both candidates itself, mirrored
        // across the chord.
        code.by_sign = true;
        const double first = code.exchanged ? -std::abs(height) : std::abs(height);
        found = {{{{0, first, now.radius}, {0, -first, now.radius}}}, readiness::degenerate};
    } else if (frame.centre_on_chord()) {
        // The re-placement then has one solution, so a code without choices is enough.
        return code.packed();
    } else if (std::abs(frame.drift) < negligible_drift) {
        code.fixed_height = true;
        found = frame.at_fixed_height(res_angular());
    } else {
        found = frame.in_general();
        code.by_sign = found.linear;
        // Stored for a re-placement that finds the line perpendicular, the only case that reads
        // it.
        code.exchanged = frame.drift < 0;
    }
    if (!is_placed(found.result)) return configuration_result::none;

    const auto& both = found.both;
    code.negative_height = code.by_sign && height < 0;
    code.second_height = nearer_second(height, both[0].height, both[1].height);
    code.second_radius = nearer_second(now.radius, both[0].radius, both[1].radius);
    // A present circle that does not satisfy its constraints matches no root closely, and a code
    // taken from it would mean nothing.
    const bool reproduced = std::abs(both[code.second_height].height - height) <= 10 * res_linear() &&
                            std::abs(both[code.second_radius].radius - now.radius) <= 10 * res_linear();
    return reproduced ? code.packed() : configuration_result::none;
}

readiness replace_circle_two_points_centre_line(const pair_problem& a, const pair_problem& b,
                                                const pair_problem& centre, int packed, transform& motion) {
    const rim_point p1 = undirected_rim_point(a), p2 = undirected_rim_point(b);
    if (distance(p1.point, p2.point) < res_linear()) return readiness::not_placed;
    const centre_line line = wanted_centre_line(centre);
    const chord_frame frame(a, p1, p2, line);
    const two_point_code code = two_point_code::unpacked(packed);

    bool second = code.second_height;
    chord_candidates found;
    const auto& both = found.both;
    if (frame.line_is_perpendicular()) {
        found = frame.on_perpendicular(code.exchanged);
    } else if (std::abs(frame.spread) < res_epsilon) {
        found = frame.with_equal_offsets();
        // A tie goes to the second, larger radius.
        second = !nearer_second(present_circle(a).radius, both[1].radius, both[0].radius);
    } else if (frame.centre_on_chord()) {
        if (std::abs(cross(frame.chord, line.direction)) < res_linear()) {
            // The centre line is the chord's own, and says nothing new.
            if (std::abs(frame.shortfall) > res_linear()) return readiness::not_placed;
            // The centre line is already met, so the two points alone place the circle. std::min
            // limits the result by comparing readiness values, so the order of that enumeration
            // matters.
            return std::min(replace_free_circle_two_points(a, b, 0, false, motion), readiness::degenerate);
        }
        found = on_chord(a, frame);
    } else if (std::abs(frame.drift) < res_linear()) {
        found = frame.at_fixed_height(res_linear());
        // A candidate of positive radius wins over one without; between two, the analysis chose. The first
        // has the larger radius, so the second is never positive alone.
        if (both[0].radius > 0) second = both[1].radius > 0 && code.second_radius;
    } else {
        found = frame.in_general();
    }
    if (!is_placed(found.result)) return readiness::not_placed;

    const auto miss = [&](int i) { return std::abs(line.shortfall(frame.circle(both[i]).centre)); };
    // The height was settled by the line alone, so a permitted radius decides before the stored
    // index. With both permitted, at least one centre must really lie on the wanted line.
    if (code.fixed_height) {
        if (!radius_allowed(a, both[0].radius))
            second = true;
        else if (!radius_allowed(a, both[1].radius))
            second = false;
        else if (std::min(miss(0), miss(1)) >= res_linear())
            return readiness::not_placed;
    }
    // The stored index was taken without two separate roots, so the sign of the height chooses
    // instead. With heights 4 and -2, a negative sign takes the second and a positive one the
    // first.
    if (code.by_sign && !frame.line_is_perpendicular())
        second = both[code.negative_height ? 0 : 1].height >= length_tolerance();
    const readiness result = miss(second) > length_tolerance() ? readiness::degenerate : found.result;
    return move_circle(a, frame.circle(both[second]), result, motion);
}

int centre_line_point_line_configuration(const pair_problem& point, const pair_problem& line,
                                         const pair_problem& centre) {
    const circle_shape now = present_circle(point);
    rim_line rim = present_rim_line(line);
    // A centre on the line, to rounding, counts as across it.
    if (rim.offset >= -now.radius && rim.offset < length_tolerance() - now.radius)
        rim.direction = -rim.direction;
    // Directed so that the held distance is not negative.
    const centre_line held = present_centre_line(centre, now.centre, side_of(centre, now.centre) < 0);
    return point_line_candidates(point, present_rim_point(point), rim, held).code_nearest(now.centre);
}

readiness replace_circle_point_line_centre_line(const pair_problem& point, const pair_problem& line,
                                                const pair_problem& centre, int code, transform& motion) {
    // The solver is the one the configuration used, so code 1 still means the first root.
    const circle_candidates found = point_line_candidates(point, undirected_rim_point(point),
                                                          wanted_rim_line(line), wanted_centre_line(centre));
    return move_circle(point, found, code != 1, motion);
}

readiness replace_circle_two_lines_centre_line(const pair_problem& a, const pair_problem& b,
                                               const pair_problem& centre, transform& motion) {
    const rim_line first = wanted_rim_line(a), second = wanted_rim_line(b);
    const centre_line line = wanted_centre_line(centre);
    const auto radius_from = [](rim_line rim, vec2 x) {
        return cross(x - rim.point, rim.direction) - rim.offset;
    };

    // Start on the centre line, opposite the present centre, and slide until both lines give one radius.
    const vec2 present = present_circle(a).centre;
    vec2 x = present + line.shortfall(present) * perp(line.direction);
    const double r1 = radius_from(first, x), r2 = radius_from(second, x);
    // Change of r1 - r2 for each unit of sliding. With r1 = 5, r2 = 3 and a rate of 0.5 the slide
    // is -4, which brings the difference to zero.
    const double rate = cross(line.direction, first.direction - second.direction);
    // Sliding changes both radii equally, so they must agree already. The position along the line
    // stays free, and the one opposite the present centre is kept.
    if (std::abs(rate) <= res_angular()) {
        if (!radius_allowed(a, r1) || !radius_allowed(a, r2) || std::abs(r1 - r2) >= res_linear())
            return readiness::not_placed;
        return move_circle(a, {x, (r1 + r2) / 2}, readiness::degenerate, motion);
    }
    x += ((r2 - r1) / rate) * line.direction;
    return move_circle(a, {x, radius_from(first, x)}, readiness::placed, motion);
}

} // namespace rkn
