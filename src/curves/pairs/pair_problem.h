// One constraint between two geometries, as the closed-form placements and measurements see it.
//
// Throughout the placements perp(u) = (u.y, -u.x), and the signed distance of X from the line (Q, u) is
// cross(X - Q, u): positive on the right. A placement never moves geometry unless it says so; it composes
// its motion into a transform that the caller owns and applies.
#pragma once

#include "curves/pairs/readiness.h"
#include "foundation/transform.h"
#include "foundation/vec2.h"
#include "graph/dimensions/sign_code.h"

#include <optional>

namespace rkn {

class dimension_data;
class internal_geometry;

struct pair_problem {
    double value = 0.0;                           // a distance, or an angle in radians
    const internal_geometry* placed = nullptr;    // the geometry that moves; in a measurement, the first
    const internal_geometry* given = nullptr;     // the geometry that the value is measured from
    dimension_data* dimension = nullptr;          // keeps the side and the help positions; may be null
    bool first_end = true;                        // `placed` is the constraint's first end
    sign_code signs{};                            // the constraint's sign code: which side of each circle
    const internal_geometry* auxiliary = nullptr; // the axis, pattern or second member of a structure edge

    // The same constraint seen from its other end.
    pair_problem reversed() const { return {value, given, placed, dimension, !first_end, signs}; }

    // The same constraint on a stand-in for the placed geometry, as a rule a moved copy of it.
    pair_problem on(const internal_geometry& stand_in) const {
        pair_problem moved = *this;
        moved.placed = &stand_in;
        return moved;
    }

    // The dimension's current side code: 1, 2, or 0 when it has none or there is no dimension.
    unsigned side() const;
    void store_side(unsigned side) const;

    // A directed dimension is a tangency whose alignment the host asked for. Its sense is set when the two
    // geometries run the same way at the contact.
    bool is_directed() const;
    bool same_sense() const;
    void store_directed_sense(bool same) const;

    // The value on side 1, else its negation.
    double value_by_side() const;
    // As value_by_side, but a directed dimension takes its sign from its sense.
    double signed_value() const;
    // -1 on side 2, else +1.
    double side_factor() const;
};

// Which of several solutions a geometry is in now. Handing the code to the matching placement after the
// known geometry has moved gives the same solution again.
struct configuration_result {
    static constexpr int none = -1;

    // Implicit, since most analyses have only a code to give.
    constexpr configuration_result(int code = none, bool algebraic = true)
        : code(code), algebraic(algebraic) {}

    constexpr bool found() const { return code != none; }

    int code;       // none: degenerate or not handled; 0: nothing to choose; else it names a solution
    bool algebraic; // false when the placement rests on a curve or on a minimisation
};

} // namespace rkn
