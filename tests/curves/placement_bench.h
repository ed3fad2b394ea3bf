// Loose geometry and dimensions, without a model around them, for the tests of the closed-form placements.
#pragma once

#include "curves/pairs/pair_sides.h"
#include "geometry/basic_geometry.h"
#include "graph/dimensions/dimension_data.h"
#include "support/near.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rkn::test {

class bench {
public:
    // The product wraps at 32 bits before it is widened; seed 1 gives the state 2654435762.
    explicit bench(std::uint32_t seed = 1) : state_(seed * 2654435761u + 1) {}

    internal_geometry& point(vec2 at) { return keep(std::make_unique<internal_point>(at)); }
    internal_geometry& line(vec2 at, vec2 along) {
        return keep(std::make_unique<internal_line>(at, unit(along)));
    }
    internal_geometry& circle(vec2 at, double radius) {
        return keep(std::make_unique<internal_circle>(at, radius));
    }

    // A distance that keeps the sides on which the two are drawn.
    pair_problem hold(internal_geometry& placed, internal_geometry& given, double value,
                      bool first_end = true) {
        dimension_data& data = *dimensions_.emplace_back(std::make_unique<dimension_data>(
            d_type::distance, nullptr, std::make_unique<value_holder>(d_type::distance, value)));
        data.reset_flags();
        // The code is taken from where the two stand now, so they must be in their drawn places
        // before this call. It is taken first end first, hence the swap when placed is the second
        // end.
        const sign_code signs =
            first_end ? sign_code_of_pair(placed, given, data) : sign_code_of_pair(given, placed, data);
        const pair_problem pair{value, &placed, &given, &data, first_end, signs};
        // Two lines must be tested for first, as they would also pass the next test; pairs without
        // a line capture nothing further.
        if (placed.is_line() && given.is_line())
            capture_side_two_lines(pair);
        else if (placed.is_line())
            capture_side_line_point(pair);
        else if (given.is_line())
            capture_side_point_line(pair);
        return pair;
    }

    // The same sequence on every platform.
    double between(double low, double high) {
        // The state wraps modulo 2^64. Its top 53 bits, which a double holds exactly, are divided
        // by 2^53 to give a fraction from 0 up to but not including 1.
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return low + (high - low) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    bool toss() { return between(0, 1) < 0.5; }
    // Braces evaluate left to right, so x is drawn before y and the sequence stays repeatable.
    vec2 anywhere() { return {between(-20, 20), between(-20, 20)}; }
    vec2 any_direction() { return heading(between(0, two_pi)); }
    transform any_motion() {
        transform motion = transform::rotation(between(0, two_pi));
        motion.translate(anywhere());
        return motion;
    }

    static vec2 heading(double angle) { return {std::cos(angle), std::sin(angle)}; }

private:
    // The vector owns pointers, so its growth leaves earlier references valid until the bench
    // goes.
    internal_geometry& keep(std::unique_ptr<internal_geometry> made) {
        return *geometries_.emplace_back(std::move(made));
    }

    std::uint64_t state_;
    std::vector<std::unique_ptr<internal_geometry>> geometries_;
    std::vector<std::unique_ptr<dimension_data>> dimensions_;
};

// The distance between the points of two geometries, or from the point of one to the other's line.
inline double apart(const internal_geometry& a, const internal_geometry& b) {
    if (!a.is_line() && !b.is_line()) return distance(a.generic_point(), b.generic_point());
    // With a unit direction the cross product is the perpendicular distance: (1, -2) is 7 from the
    // line through (5, 5) along x. For two lines a's direction is used, which gives their distance
    // only if they are parallel.
    return std::abs(cross(a.generic_point() - b.generic_point(), (a.is_line() ? a : b).line_direction()));
}

} // namespace rkn::test
