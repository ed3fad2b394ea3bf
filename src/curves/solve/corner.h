// At a discontinuity a curve has two tangents. These tests say whether the discontinuity itself is the
// answer to a search.
#pragma once

#include "geometry/curved/interval_bound.h"

namespace rkn {

// The side of the curve on which a point has to lie. Outside a corner the distance to it is a minimum;
// inside, a maximum.
enum class corner_side { outside = -1, either = 0, right = 1, left = 2 };

class corner {
public:
    // The discontinuity as `shape`, the curve or something that carries it, is placed now.
    corner(const interval_bound& bound, const internal_geometry& shape);

    vec2 point() const { return point_; }
    vec2 tangent_sum() const { return arriving_ + leaving_; } // of the two unit tangents
    vec2 outward_normal() const;                              // away from the turn; not of unit length

    struct projection {
        bool holds = false;
        bool beyond = false; // when not: the answer lies past the discontinuity, not before it
        explicit operator bool() const { return holds; }
    };
    // Whether the distance from q to the curve is extreme here.
    projection takes_point(vec2 q, corner_side side) const {
        return takes_point(q, side, length_tolerance());
    }
    // Whether a line of that direction can touch the curve here.
    projection takes_direction(vec2 direction) const;
    projection takes_point_and_direction(vec2 q, vec2 direction, corner_side side) const;

private:
    projection takes_point(vec2 q, corner_side side, double on_corner) const;

    const interval_bound& bound_;
    vec2 point_;
    vec2 arriving_;
    vec2 leaving_;
};

// Whether the bound lies on `g`, on the geometry that it copies, or on the curve that it offsets.
bool bound_on_geometry(const interval_bound* bound, const internal_geometry& g);

} // namespace rkn
