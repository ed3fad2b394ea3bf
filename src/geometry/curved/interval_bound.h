// One end of the stretch of parameters in which a solver is working.
#pragma once

#include "geometry/curved/curve_frame.h"
#include "geometry/position_mode.h"

#include <optional>
#include <vector>

namespace rkn {

// What a step that reaches the bound finds there.
enum class bound_role {
    plain,       // a number, on no curve
    limit,       // the end of a bounded curve
    wrap,        // where the range of a periodic curve starts again
    ellipse,     // so far out that it never binds
    smooth,      // a discontinuity with one tangent
    corner,      // a discontinuity where the tangent turns
    range_start, // a discontinuity at the lower end of a bounded curve
    range_end,   // and at its upper end
};

// How far one solve has got with a bound.
enum class bound_hit { untouched = 0, settled = 1, aimed_at = 2, crossed = 3 };

class interval_bound;

// Something that keeps a pointer to a bound, and must let go of it when the bound is destroyed.
class bound_dependant {
public:
    virtual void bound_destroyed(interval_bound& bound) = 0;

protected:
    ~bound_dependant() = default;
};

class interval_bound {
public:
    explicit interval_bound(double value) : value_(value) {}
    // A limit, wrap or ellipse bound; `at_upper_end` matters to a wrap bound only.
    interval_bound(bound_role role, const internal_geometry& curve, double value, bool at_upper_end = false)
        : curve_(&curve), role_(role), at_upper_end_(at_upper_end), value_(value), far_value_(value) {}
    // At that discontinuity of the curve, counted from 1.
    interval_bound(const internal_geometry& curve, int discontinuity)
        : curve_(&curve), discontinuity_(discontinuity), role_(std::nullopt) {}
    interval_bound(const interval_bound&) = delete;
    interval_bound& operator=(const interval_bound&) = delete;
    ~interval_bound();

    bound_role role() const; // a discontinuity is classified on first use
    bool is_discontinuity() const { return discontinuity_ > 0; }
    bool is_corner() const { return role() == bound_role::corner; }
    int discontinuity_number() const { return discontinuity_; }
    const internal_geometry* curve() const { return curve_; }

    // Where the bound closes a piece from above, and from below. They differ only across a parameter gap.
    double upper_end_value() const { return side_value(discontinuity_side::lower); }
    double lower_end_value() const { return side_value(discontinuity_side::upper); }
    void set_value(double value) { value_ = value; } // not for a discontinuity
    bool coincides(double t) const;

    // The frame on the selected side, as `shape` (the curve or a copy of it) is placed.
    curve_frame frame(const internal_geometry& shape, coords where = coords::current) const;
    curve_frame side_frame(discontinuity_side side, const internal_geometry& shape,
                           coords where = coords::current) const;
    const curve_frame& base_frame(discontinuity_side side) const;
    void select_side(discontinuity_side side) const { side_ = side; }
    double current_value() const { return side_value(side_); }
    void drop_frames(bool keep_side); // after the curve has changed

    bool nearly_smooth() const; // smooth within the resolution, but not exactly
    bool has_gap() const;

    // Of a wrap bound: the next discontinuity, or the wrap itself, one period on; and the same point of the
    // curve at the other end of the range.
    double far_value() const;
    double opposite_value() const;
    void set_far_value(double value) { far_value_ = value; }
    bool at_upper_end() const { return at_upper_end_; }

    void add_dependant(bound_dependant& dependant) { dependants_.push_back(&dependant); }
    void remove_dependant(bound_dependant& dependant) { std::erase(dependants_, &dependant); }

    bound_hit hit = bound_hit::untouched;

private:
    double side_value(discontinuity_side side) const {
        return is_discontinuity() ? base_frame(side).t : value_;
    }
    bound_role classify() const;

    const internal_geometry* curve_ = nullptr;
    int discontinuity_ = 0;
    mutable std::optional<bound_role> role_ = bound_role::plain;
    mutable discontinuity_side side_ = discontinuity_side::lower;
    bool at_upper_end_ = false;
    double value_ = 0.0;
    double far_value_ = 0.0;
    mutable std::optional<curve_frame> frames_[2];
    std::vector<bound_dependant*> dependants_;
};

} // namespace rkn
