/*
 * Carries a contact's place on a curve through the steps of an iterative solve. A step is a span
 * indexed by `column`, with entries in units of t * scale. `step_fraction` tells how much of it
 * can be taken and may already catch the unknown at a corner; `advance` adds the entry as it
 * stands, so any shortening has to come first. `owner_` names the bound that has caught it and
 * `bound_` the one that decides the side; `refer` keeps both registered with the bound.
 */
#include "numeric/equations/curves/parameter_unknown.h"

#include "curves/measure/curve_parameters.h"
#include "geometry/curved/parameter_interval.h"
#include "geometry/curved/parametric.h"
#include "graph/constraints/curve_match.h"
#include "graph/constraints/measure.h"
#include "graph/constraints/parameters/p_node.h"
#include "numeric/entries.h"
#include "numeric/equations/equation.h"
#include "resolution/proxy/internal_unknown.h"

#include <utility>

namespace rkn {
namespace {

constexpr double unlimited = constraint_equation::unlimited;

// Where a step that runs into the bound has to stop.
double stopping_value(const interval_bound& bound, bool is_upper) {
    // A wrap bound stops the step a hundredth of the way from its far value to its upper end
    // value: 6 and 2 give (594 + 2) / 100 = 5.96.
    if (bound.role() == bound_role::wrap) return (99 * bound.far_value() + bound.upper_end_value()) / 100;
    return is_upper ? bound.upper_end_value() : bound.lower_end_value();
}

bool is_fixed_at(const g_node& curve, const d_node& constraint) {
    const p_node* parameter = p_node_at_end(curve, constraint);
    return parameter && parameter->is_fixed();
}

// Without a help position, of the two places where an ellipse is parallel to a line the nearer is meant.
double nearer_half_turn(double t, const internal_geometry& curve, const internal_geometry& line) {
    const position_mode_scope as_drawn(position_mode::original);
    const auto gap = [&](double u) {
        // This is the distance from the line times the length of its direction. The factor is the
        // same in both gaps compared, so it need not be divided out.
        return std::abs(cross(curve.point_at(u) - line.line_point(), line.line_direction()));
    };
    return gap(t) > gap(t + pi) ? t + pi : t;
}

} // namespace

parameter_unknown::parameter_unknown(g_node& on, double start, eval_side from)
    : node(on), curve(on.geometry()), t(start), side(from),
      scale(on.member ? on.member->derivatives.parameter_scale : 1.0) {}

parameter_unknown::~parameter_unknown() {
    refer(owner_, nullptr);
    refer(bound_, nullptr);
}

// One registration serves both references: it is removed when neither names the bound any more,
// and not added again when the other already does. The exchange comes first because both tests
// read the new state.
void parameter_unknown::refer(interval_bound*& reference, interval_bound* bound) {
    interval_bound* old = std::exchange(reference, bound);
    if (old == bound) return;
    if (old && old != owner_ && old != bound_) old->remove_dependant(*this);
    if (bound && owner_ != bound_) bound->add_dependant(*this);
}

void parameter_unknown::bound_destroyed(interval_bound& bound) {
    // Cleared directly, since `refer` would call back into the bound that is being destroyed.
    for (interval_bound** reference : {&owner_, &bound_, &seam})
        if (*reference == &bound) *reference = nullptr;
}

void parameter_unknown::attach_to(interval_bound* bound) { refer(owner_, bound); }

curve_frame parameter_unknown::frame() {
    // A bound that t has left no longer supplies the frame, even when `detach` is off and the
    // reference stays.
    if (bound_ && !bound_->coincides(t)) {
        if (detach) refer(bound_, nullptr);
    } else if (bound_ && side == eval_side::none) {
        return bound_->frame(curve);
    }
    return curve.is_curve() ? curve.frame_at(curve.normalise_parameter(t), side) : curve_frame{t};
}

void parameter_unknown::advance(std::span<const double> step) {
    if (is_free() && has_column()) t += step[column] / scale;
    if (!curve.is_curve()) return;
    const curve_range range = curve.parameter_limits();
    if (range.bounded)
        t = frozen ? (limit == limit_reached::lower ? range.lower : range.upper) : range.clamp(t);
}

// The change is applied to the gapless parameter and converted back, so the entry written includes
// any jump. On a range 0 to 1 without gaps, t = 0.9 with a change of 0.3 would reach 1.2, so it
// goes to 0.6 instead.
void parameter_unknown::trim_step(std::span<double> step) const {
    if (fixed || !has_column()) return;
    const double from = curve.gapless_parameter(t), change = step[column] / scale;
    const curve_range range = curve.parameter_range();
    double to = curve.raw_parameter(from + change);
    const bool on_curve = !range.bounded || (range.lower <= to && to <= range.upper);
    // At a discontinuity the chosen side dictates the direction and the step gives just the size;
    // otherwise the contact would cross to the side it is not evaluated on.
    if (on_curve && side != eval_side::none && discontinuity_at_parameter(curve, t))
        to = curve.raw_parameter(from + (side == eval_side::above ? 1 : -1) * std::abs(change));
    else if (!on_curve || length(curve.derivative_at(to)) < res_epsilon)
        to = curve.raw_parameter(from - change);
    step[column] = (to - t) * scale;
}

// Rounding alone must not take it off an end on which it lies.
void parameter_unknown::hold_at_limit(std::span<double> step) const {
    const curve_range range = curve.parameter_limits();
    const double change = step[column] / scale;
    if (!range.bounded || std::abs(change) > res_angular()) return;
    const double end = range.clamp(t + change);
    // The tolerance grows with the parameter: an end at 99 allows 100 * res_epsilon. The entry is
    // rewritten so that the step lands exactly on the end.
    if (end != t + change && std::abs(t - end) < (std::abs(end) + 1) * res_epsilon)
        step[column] = (end - t) * scale;
}

double parameter_unknown::step_fraction(std::span<double> step) {
    if (!is_free() || !has_column()) return unlimited;
    hold_at_limit(step);
    const double change = step[column] / scale, fraction = piece_fraction(change);
    // A contact_free contact keeps its fraction even at an end of the curve, where
    // `park_at_limits` can then fix it.
    if (contact_free || fraction > 1) return fraction;
    const curve_range range = curve.parameter_limits();
    const double stop = t + fraction * change;
    const double from_end = std::min(std::abs(stop - range.lower), std::abs(stop - range.upper));
    return range.bounded && from_end < curve.parameter_resolution() ? unlimited : fraction;
}

double parameter_unknown::piece_fraction(double change) {
    parameter_interval* interval = curve.curve_parameter_interval();
    if (!interval || std::abs(change) < res_epsilon) return unlimited;
    const curve_range range = interval->range();
    const auto wrapped = [&](double value) { return range.bounded ? value : range.wrap(value); };

    double start = t;
    std::optional<interval_piece> piece(std::in_place);
    // On a bound the place belongs to two pieces, so the direction of the step picks the one to
    // move through.
    if (bound_)
        piece = wrapped(t + change) > bound_->lower_end_value() ? interval->piece_above(*bound_, false)
                                                                : interval->piece_below(*bound_, false);
    else if (!interval->locate(start, *piece, false))
        piece.reset();
    if (!piece || piece->upper->role() == bound_role::ellipse) return unlimited;
    refer(bound_, nullptr);
    start = wrapped(start);
    const double target = start + change;

    for (const bool is_upper : {true, false}) {
        interval_bound& bound = is_upper ? *piece->upper : *piece->lower;
        const double stop = stopping_value(bound, is_upper), room = is_upper ? stop - target : target - stop;
        // Landing just short of a discontinuity counts as well as passing it, so that the side is
        // settled before the next evaluation there.
        if (bound.is_discontinuity() && room < res_angular()) {
            refer(bound_, &bound);
            bound.select_side(target > stop ? discontinuity_side::upper : discontinuity_side::lower);
        }
        if (room > 0) continue;
        if (bound.is_corner()) {
            changed = true;
            attempts = 0;
            drift = is_upper ? 1 : -1;
            // The place is set here because `advance` does not move an unknown that has an owner.
            t = stop;
            attach_to(&bound);
        } else if (bound.role() == bound_role::smooth && bound.has_gap()) {
            // The step stops at this side of the gap; `snap_to_seam` carries t across afterwards.
            seam = &bound;
        }
        return (stop - start) / change;
    }
    return unlimited;
}

bool parameter_unknown::park_at_limits(std::span<const double> step, bool any_direction) {
    if (!is_free() || !has_column()) return false;
    const curve_range range = curve.parameter_limits();
    if (!range.bounded) return t = range.wrap(t), false;

    // The length tolerance is turned into a parameter distance: 0.001 at a scale of 10 gives
    // 0.0001.
    const double margin = length_tolerance() / scale;
    if (t > range.upper - margin && (any_direction || step[column] > 0))
        t = range.upper, limit = limit_reached::upper;
    else if (t < range.lower + margin && (any_direction || step[column] < 0))
        t = range.lower, limit = limit_reached::lower;
    else
        return false;
    // Others are put on the end too, but stay unknowns and report false.
    if (contact_free) fixed = frozen = true;
    return contact_free;
}

void parameter_unknown::attach_to_nearby_bound() {
    parameter_interval* interval = curve.curve_parameter_interval();
    interval_piece piece;
    double place = t;
    if (!interval || !interval->locate(place, piece, false)) return;
    const double margin = curve.parameter_resolution();
    for (interval_bound* bound : {piece.upper, piece.lower})
        if (bound->is_corner() && bound->upper_end_value() - margin < place &&
            place < bound->lower_end_value() + margin)
            return attach_to(bound);
}

void parameter_unknown::step_off(bool upwards) {
    // Five resolutions take it clear of the margin of one within which `attach_to_nearby_bound`
    // would catch it again.
    const double nudge = 5 * curve.parameter_resolution();
    t = upwards ? owner_->lower_end_value() + nudge : owner_->upper_end_value() - nudge;
    // The side has to be chosen before `attach_to(nullptr)` clears `owner_`. The caller must make
    // sure that there is an owner.
    owner_->select_side(upwards ? discontinuity_side::upper : discontinuity_side::lower);
    attach_to(nullptr);
    changed = true;
    drift = 0;
}

void parameter_unknown::snap_to_seam() {
    // Taking the seam out first makes the jump happen once. With end values 1 and 1.5, a t at 1
    // becomes 1.5, and one at 1.5 becomes 1.
    const interval_bound* jump = std::exchange(seam, nullptr);
    if (!jump) return;
    if (std::abs(t - jump->upper_end_value()) < curve.parameter_resolution())
        t = jump->lower_end_value();
    else if (std::abs(t - jump->lower_end_value()) < curve.parameter_resolution())
        t = jump->upper_end_value();
}

bool contact_parameter_is_free(subproblem& sub, const half_edge& end) {
    const g_node& curve = end.node();
    d_node& constraint = end.constraint();
    if (!is_curve_node(curve)) return true;
    if (ends_share_equation(constraint) || constraint.has_p_node_variable || is_fixed_at(curve, constraint))
        return false;

    const d_node* sharing = find_p_node_edge(end, &sub);
    internal_unknown* shared = sharing ? sharing->shared_unknown() : nullptr;
    if (!shared) return true;
    // The chain is looked at after `single_owner` has been ruled out, so this order must stay.
    if (shared->single_owner() || node_cast<internal_unknown_chain>(shared)->has_fixed_owner()) return false;
    return count_fixed_parameters(*shared) == 0;
}

double start_parameter(const half_edge& end) {
    const internal_geometry &curve = end.node().geometry(), &other = end.far_node().geometry();
    const dimension_data& data = end.constraint().sign_record();
    if (const std::optional<double> help = data.help_parameter_for(end_of(end), curve)) return *help;
    const double t = measure_distance_entry(curve, &data, other).t;
    return other.is_line() && is_ellipse_or_its_offset(curve.kind()) ? nearer_half_turn(t, curve, other) : t;
}

std::unique_ptr<parameter_unknown> make_parameter_unknown(subproblem& sub, const half_edge& end) {
    auto unknown = std::make_unique<parameter_unknown>(end.node());
    unknown->fixed = !is_curve_node(end.node());
    unknown->contact_free = contact_parameter_is_free(sub, end);
    // A place on no curve keeps t = 0 and, being fixed, is not moved by a step.
    if (unknown->fixed) return unknown;
    unknown->side = end.constraint().sign_record().side_for(end_of(end), unknown->curve);
    unknown->t = start_parameter(end);
    return unknown;
}

} // namespace rkn
