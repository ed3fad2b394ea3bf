// One position on one geometry: a point on a point, line or circle, a parameter on a curve.
//
// Like a geometry it has a base value and three increments, so that it can be read and moved in every
// position mode. It is a plain value: make it on the stack and copy it freely.
#pragma once

#include "foundation/vec2.h"
#include "geometry/position_mode.h"

#include <array>
#include <vector>

namespace rkn {

class internal_geometry;

// The end of a curve's range at which a solve had to stop.
enum class limit_reached { none = 0, upper = 1, lower = 2 };

// Where the trial increment starts when the evaluation changes into a trial mode.
enum class trial_start {
    undone = 0,               // at the position before the previous step
    solved = 1,               // at the solved position
    solved_into_previous = 3, // the previous increment takes the solved one instead
};

class position_record {
public:
    enum class form {
        none, // the geometry has no positions; nothing may be asked
        analytic,
        parametric,
        curve_length, // parametric, but never wrapped into the period
    };

    // The values appear in dump files.
    enum class state { shifted_from_trial = 0, shifted_to_trial = 1, moved = 2, untouched = 3 };

    position_record() = default;
    // At (0, 0), or at parameter 0 on a curve.
    explicit position_record(const internal_geometry& on, bool for_curve_length = false);
    explicit position_record(vec2 point) : form_(form::analytic), base_(point) {}
    position_record(const internal_geometry& curve, double parameter) // stored as given
        : form_(form::parametric), curve_(&curve), base_{parameter, 0.0} {}

    bool exists() const { return form_ != form::none; }
    bool is_analytic() const { return form_ == form::analytic; }
    bool is_parametric() const { return form_ == form::parametric; } // false for a curve length's
    bool is_curve_length() const { return form_ == form::curve_length; }
    bool on_curve() const { return is_parametric() || is_curve_length(); }
    const internal_geometry* geometry() const { return curve_; } // null when analytic
    void set_geometry(const internal_geometry& curve);

    // ---- Reading

    vec2 point(coords where = coords::current) const;
    double parameter(coords where = coords::current) const; // 0 when analytic
    vec2 base_point() const;                                // where the current mode starts
    double wrap_parameter(double t) const;                  // clamped to the curve's ends, or into its period

    // ---- Setting the base value; the increments stay

    void set_point(vec2 point);                     // on a curve only an ellipse or its offset can follow
    void set_parameter(double t);                   // wrapped; nothing when analytic
    void store_parameter(double t) { base_.x = t; } // not wrapped
    void assign_from(const position_record& other); // the other's current value

    // ---- Moving in the current mode

    void set_mode_point(vec2 point); // on a curve only an ellipse can follow
    void set_mode_parameter(double t);
    void take_mode_position(const position_record& other);
    void jig(double factor, double size); // a small step along the curve

    // ---- The increments, kept in step with the records of the geometry

    void reset_increments();
    void shift_increments(trial_start start); // ends the work of the current mode, once
    void reset_mode_increment(bool force);
    void negate_mode_increment();
    void swap_mode_increments();
    void commit_mode_position(); // the current value becomes the base value

    vec2 point_increment(record_slot slot) const { return increments_[record_index(slot)]; }
    double increment(record_slot slot) const { return point_increment(slot).x; }
    void set_point_increment(record_slot slot, vec2 value) { increments_[record_index(slot)] = value; }
    void set_state(state value) { state_ = value; }

    // ---- What the owner says of it

    // A held position stays where it is, and only the other end of its dimension is searched for.
    bool is_held() const { return held || held_by_node; }
    limit_reached limit() const { return on_curve() && !is_held() ? limit_ : limit_reached::none; }
    void set_limit(limit_reached limit) { limit_ = limit; }

    bool held = false;
    bool held_by_node = false;
    bool dimension_flag = true; // the base value is up to date: an incremental pass starts from no increment

private:
    vec2 mode_value(coords where) const;
    void set_mode_value(vec2 value);
    vec2& mode_increment() { return increments_[record_index(current_position_mode())]; }
    vec2& increment_in(record_slot slot) { return increments_[record_index(slot)]; }

    form form_ = form::none;
    state state_ = state::untouched;
    limit_reached limit_ = limit_reached::none;
    const internal_geometry* curve_ = nullptr;
    vec2 base_{}; // a parameter is kept in x, here and in the increments
    std::array<vec2, record_slot_count> increments_{};
};

// Remembers positions that are about to be disturbed.
class position_list {
public:
    void add(position_record* source); // null is ignored
    void restore() const;              // gives every source its remembered position in the current mode

private:
    struct entry {
        position_record* source;
        position_record copy;
    };
    std::vector<entry> entries_;
};

} // namespace rkn
