/*
 * Turns the base value and the three increments into one position, and moves that position by
 * rewriting increments while the base stays put. Reads go through `mode_value` and moves through
 * its inverse `set_mode_value`, both steered by the global position mode, so the same record gives
 * different answers as the mode changes. On a curve everything happens in the x of the vectors,
 * and the curve is asked for a point only at the end. Each move marks the record as moved, which
 * lets the next `shift_increments` do its work once.
 */
#include "geometry/position_record.h"

#include "curves/search/ellipse_search.h"

#include <utility>

namespace rkn {

// Any other kind of geometry leaves the form at none. The curve is kept by pointer and must
// outlive the record.
position_record::position_record(const internal_geometry& on, bool for_curve_length) {
    if (on.is_curve()) {
        form_ = for_curve_length ? form::curve_length : form::parametric;
        curve_ = &on;
    } else if (on.is_line() || is_point_or_circle(on.kind()) || is_pattern(on.kind())) {
        form_ = form::analytic;
    }
}

void position_record::set_geometry(const internal_geometry& curve) {
    if (on_curve()) curve_ = &curve;
}

vec2 position_record::mode_value(coords where) const {
    if (!is_mapped(where)) return base_;
    const vec2 value = base_ + point_increment(slot_of(current_position_mode()));
    return in_incremental_mode() ? value + point_increment(record_slot::previous) : value;
}

// Stores what is left after the base and, in an incremental mode, the previous increment. With
// base 10 and previous 2, asking for 15 stores 3, which reads back as 10 + 3 + 2.
void position_record::set_mode_value(vec2 value) {
    value -= base_;
    if (in_incremental_mode()) value -= point_increment(record_slot::previous);
    mode_increment() = value;
    state_ = state::moved;
}

vec2 position_record::point(coords where) const {
    const vec2 value = mode_value(where);
    if (!on_curve()) return value;
    if (const auto gap = curve_->parameter_in_gap(value.x))
        return curve_->discontinuity_data(gap->discontinuity, discontinuity_side::lower, point_only).point;
    return curve_->point_at(value.x);
}

// In `trial_from_solved` the solved increment is taken off again: base 4, trial 3 and solved 2
// give 5.
double position_record::parameter(coords where) const {
    if (!on_curve()) return 0.0;
    const double t = mode_value(where).x;
    const bool from_solved =
        where == coords::current && current_position_mode() == position_mode::trial_from_solved;
    return from_solved ? t - increment(record_slot::solved) : t;
}

vec2 position_record::base_point() const {
    const vec2 value = in_incremental_mode() ? base_ + point_increment(record_slot::previous) : base_;
    return on_curve() ? curve_->point_at(value.x) : value;
}

double position_record::wrap_parameter(double t) const {
    if (!on_curve()) return t;
    const curve_range range = curve_->parameter_range();
    return is_curve_length() && !range.bounded ? t : range.confine(t);
}

void position_record::set_point(vec2 point) {
    if (!on_curve()) {
        base_ = point;
    } else if (is_ellipse_or_its_offset(curve_->kind())) {
        // An offset shares the parameter of its ellipse, so the point is first brought onto the
        // ellipse itself.
        const internal_geometry& ellipse = curve_->underlying_geometry();
        if (curve_->is_offset()) point = ellipse_nearest_point(point, ellipse).point;
        base_.x = ellipse_parameter_of_point(ellipse, point - ellipse.ellipse_center());
    }
}

void position_record::set_parameter(double t) {
    if (on_curve()) base_.x = wrap_parameter(t);
}

// The value is read under the current mode and stored unwrapped.
void position_record::assign_from(const position_record& other) {
    base_ = on_curve() ? vec2{other.parameter(), 0.0} : other.point();
}

void position_record::set_mode_point(vec2 point) {
    if (!on_curve()) {
        set_mode_value(point);
    } else if (curve_->is_ellipse()) {
        set_mode_parameter(ellipse_parameter_of_point(*curve_, point - curve_->ellipse_center()));
    }
}

void position_record::set_mode_parameter(double t) {
    if (on_curve()) set_mode_value({t, 0.0});
}

void position_record::take_mode_position(const position_record& other) {
    set_mode_value(on_curve() ? vec2{other.parameter(), 0.0} : other.point());
}

void position_record::jig(double factor, double size) {
    if (!on_curve()) return;
    constexpr double odd_multiplier = 1.97865342;
    const double u = curve_->gapless_parameter(parameter());
    curve_range range = curve_->parameter_range();
    range.upper = curve_->gapless_parameter(range.upper);

    // Dividing by the speed turns a distance into a parameter step; a near-zero speed is replaced
    // to keep that step finite.
    double speed = length(curve_->derivative_at(curve_->raw_parameter(u)));
    if (speed < length_tolerance()) speed = range.width() * 0.01;
    double step = (factor + 1.0) * odd_multiplier * size / speed;
    if (factor > 0.5) step = -step;
    // The tests run in order, each on the step left by the one before. In a range 0 to 10 at 6, a
    // step of 7 becomes -7, then 7 again, then 5, and finally -5, landing at 1.
    if (range.bounded) {
        if (u + step > range.upper) step = -step;
        if (u + step < range.lower) step = -step;
        if (u + step > range.upper) step = range.width() * 0.5;
        if (u + step > range.upper) step = -step;
    }
    set_mode_parameter(wrap_parameter(curve_->raw_parameter(u + step)));
}

void position_record::reset_increments() {
    increments_ = {};
    state_ = state::untouched;
}

void position_record::shift_increments(trial_start start) {
    const position_mode mode = current_position_mode();
    const state shifted = is_trial(mode) ? state::shifted_to_trial : state::shifted_from_trial;
    // A second call in the same kind of mode must not shift again, as the increments would be
    // overwritten.
    if (state_ == state::untouched || state_ == shifted) return;
    state_ = shifted;

    vec2 &solved = increment_in(record_slot::solved), &previous = increment_in(record_slot::previous);
    if (is_trial(mode)) {
        if (start == trial_start::solved_into_previous) {
            previous = solved;
        } else {
            increment_in(record_slot::trial) = start == trial_start::solved ? solved : -previous;
        }
    }
    if (mode == position_mode::solved || is_incremental(mode)) {
        const bool re_evaluating = current_position_settings->re_evaluating;
        previous = is_incremental(mode) || re_evaluating ? -mode_increment() : mode_increment();
        // Previous now cancels the kept increment, so the position reads as the base: an increment
        // of 3 leaves 3 - 3.
        if (is_incremental(mode) && !dimension_flag && !re_evaluating) return;
    }
    // Cleared last, because previous is taken from it above.
    if (mode != position_mode::original) mode_increment() = {};
}

void position_record::reset_mode_increment(bool force) {
    const bool undo_previous =
        in_incremental_mode() && !current_position_settings->re_evaluating && (force || !dimension_flag);
    // Cancelling previous puts the position back at the base; a zero increment leaves it at base
    // plus previous.
    mode_increment() = undo_previous ? -point_increment(record_slot::previous) : vec2{};
    state_ = state::moved;
}

void position_record::negate_mode_increment() {
    mode_increment() = -mode_increment();
    if (on_curve() && in_incremental_mode()) increment_in(record_slot::previous) = {};
    state_ = state::moved;
}

// Inverts the composed motion: previous 2 and increment 5 become -5 and -2, so the sum goes from 7
// to -7.
void position_record::swap_mode_increments() {
    if (!in_incremental_mode()) return;
    vec2& previous = increment_in(record_slot::previous);
    previous = -std::exchange(mode_increment(), -previous);
    state_ = state::moved;
}

void position_record::commit_mode_position() {
    // Must come before the increments are cleared, since it reads the position through them.
    assign_from(*this);
    increments_ = {};
    state_ = state::moved;
}

void position_list::add(position_record* source) {
    if (source) entries_.push_back({source, *source});
}

// Copies are read under the mode in force now, not the one at `add`. The sources must still be
// alive at their old addresses; for one added twice, the later copy wins.
void position_list::restore() const {
    for (const entry& e : entries_) e.source->take_mode_position(e.copy);
}

} // namespace rkn
