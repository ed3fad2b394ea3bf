/*
 * Evaluates a curve through the host and maintains what is derived from it: range, resolution,
 * discontinuities, extensions and parameter intervals. An evaluation tries the extensions first,
 * then a one-sided frame at a discontinuity, and last the cache backed by the host. Two intervals
 * are kept, one built with the extensions hidden, and curve_parameter_interval picks between them.
 * The ends of the extended one are written back into range_ wherever no extension is enabled.
 * Changes of range or resolution clear the cache, because its lookups depend on the resolution.
 */
#include "geometry/curved/parametric.h"

#include "core/snapshot/records.h"
#include "geometry/curved/host_curve.h"
#include "geometry/curved/parameter_interval.h"
#include "host/context.h"

namespace rkn {
namespace {

double resolution_for(const curve_range& range) {
    // The size of the ends counts as well as the width, since rounding in t grows with its
    // magnitude: [1000, 1001] gives 1001 * res_epsilon, not 1 * res_epsilon.
    return std::max({range.width(), std::abs(range.upper), std::abs(range.lower)}) * res_epsilon;
}

bool at_extension_start(const internal_geometry& curve, double t) {
    const auto starts_here = [&](const parametric_extension* end) {
        return end && std::abs(end->start - t) < curve.parameter_resolution();
    };
    return starts_here(curve.lower_extension()) || starts_here(curve.upper_extension());
}

// The discontinuity whose two sides enclose t, or 0.
int discontinuity_number_at(const internal_geometry& curve, double t) {
    const double tolerance = curve.parameter_resolution();
    int found = 0;
    // Bisection that needs the discontinuities in ascending order. `found` is 0 or starts at or
    // before t, and `beyond` is one past the count or starts after t. With breaks at 1, 2 and 3
    // and t = 2, the middles are 2 and 3, which leaves found = 2.
    for (int beyond = curve.discontinuity_count() + 1; beyond - found > 1;) {
        const int middle = (found + beyond) / 2;
        (curve.discontinuity_parameter(middle, discontinuity_side::lower) - tolerance <= t ? found : beyond) =
            middle;
    }
    // Only the last break starting at or before t can enclose it. A t inside a parameter gap lies
    // between the two sides and so yields that break's number.
    return found && t <= curve.discontinuity_parameter(found, discontinuity_side::upper) + tolerance ? found
                                                                                                     : 0;
}

} // namespace

internal_parametric::internal_parametric(void* application_pointer, geometry_kind kind)
    : internal_geometry(kind, application_pointer) {}

// The resolution is worked out from range_ alone, because the extensions that may have widened the
// source's are not copied. range_ is declared before resolution_, so it is already set when
// resolution_for reads it.
internal_parametric::internal_parametric(const internal_parametric& source)
    : internal_geometry(source.kind()), direction_(source.direction_), range_(source.range_),
      period_(source.period_), resolution_(resolution_for(range_)),
      discontinuities_(*this, source.discontinuities_), extension_routing_(source.extension_routing_) {
    copy_header(source);
    cache_.set_enabled(source.cache_.enabled());
}

internal_parametric::~internal_parametric() = default;

pose internal_parametric::transformed_value(record_slot slot) const {
    // The position mode is matched to the slot while point_at runs, so that the point belongs to
    // the same position as the direction, which is rotated by that slot's record.
    const position_mode_scope scope(slot == record_slot::trial ? position_mode::trial
                                                               : position_mode::solved);
    return {point_at(range_.lower), record(slot).rotate_vector(direction_), pose_form::general};
}

void internal_parametric::fetch_value() {
    direction_ = curve_direction();
    cache_.clear();
}

void internal_parametric::refresh_from_host() {
    if (is_unflagged()) return;
    direction_ = unit(routed_parametric_direction(curve_item()));
    range_ = host_curve_range(*this);
    if (!range_.bounded) period_ = range_.width();
    // The order matters: the resolution is taken from the new range_, and the intervals come last
    // because they depend on the discontinuity count, the extended range and the resolution.
    update_parameter_resolution();
    rebuild_discontinuities();
    refresh_extensions();
    refresh_parameter_bounds();
    cache_.clear();
}

void internal_parametric::reset() {
    if (snapshot) snapshot_replay_curve_motion(*this);
}

curve_frame internal_parametric::evaluate_curve(double t, frame_parts wanted, coords where,
                                                eval_side side) const {
    if (const auto extended = extensions_.evaluate(t, wanted, where, side)) return *extended;
    if (const auto sided = evaluate_at_discontinuity(t, wanted, where, side)) return *sided;
    return evaluate_curve_direct(t, wanted, where);
}

curve_frame internal_parametric::evaluate_curve_direct(double t, frame_parts wanted, coords where) const {
    curve_frame frame = evaluate_through_cache(normalise_parameter(t), wanted);
    // The curve was evaluated at the normalised parameter, but the caller gets back the t it asked
    // for.
    frame.t = t;
    return map_frame(frame, where);
}

// A remembered value from within the resolution of t is corrected to first order, so it is of use only
// where the next derivative is at hand.
curve_frame internal_parametric::evaluate_through_cache(double t, frame_parts wanted) const {
    const evaluation_cache::entry* hit = cache_.enabled() ? cache_.find(t, resolution_) : nullptr;
    // On a miss the entry carries t itself and no known parts, so everything wanted is missing and
    // the step below is zero. On a hit it is a copy, whose t is still needed after the cache has
    // been written to.
    const evaluation_cache::entry held = hit ? *hit : evaluation_cache::entry{{t}, {false, false, false}};
    // If only the point is held and only the point is wanted, the host is asked again. If the
    // first derivative is wanted too, the held point is reused and the derivative fetched to
    // correct it.
    const bool use_point = held.known.point && (held.known.first || wanted.first);
    const bool use_first = held.known.first && (held.known.second || wanted.second);
    const frame_parts missing{wanted.point && !use_point, wanted.first && !use_first,
                              wanted.second && !held.known.second};

    curve_frame frame = held.frame;
    frame.t = t;
    if (any_of(missing)) {
        routed_parametric_evaluator(outputs_into(frame, missing), curve_item(), t);
        // Stored before the corrections below and marked as known only for the parts just
        // evaluated, so corrected values never enter the cache.
        if (cache_.enabled()) cache_.store({frame, missing}, parameter_range(), resolution_);
    }
    const double step = t - held.frame.t;
    // The point is corrected before the derivative. The other way round, a held derivative would
    // already include its own step and add a full step * step * second to the point.
    if (use_point) frame.point += step * frame.first;
    if (use_first) frame.first += step * frame.second;
    return frame;
}

std::optional<curve_frame> internal_parametric::evaluate_at_discontinuity(double t, frame_parts, coords where,
                                                                          eval_side side) const {
    if (side == eval_side::none || at_extension_start(*this, t)) return std::nullopt;
    const int i = discontinuity_number_at(*this, t);
    if (i == 0) return std::nullopt;
    const bool below = side == eval_side::below;
    const curve_frame at = discontinuity_data(
        i, below ? discontinuity_side::lower : discontinuity_side::upper, whole_frame, coords::base);
    // The step is cut off at the break, so a frame from below is never carried past it: with a
    // break at 5, t = 4.999 steps back 0.001, while t = 5.001 gives the frame at 5 itself.
    const double step = below ? std::min(t - at.t, 0.0) : std::max(t - at.t, 0.0);
    return map_frame({t, at.point + step * at.first, at.first + step * at.second, at.second}, where);
}

vec2 internal_parametric::curve_direction(coords where) const {
    if (current_context->ask_host_values) return internal_geometry::curve_direction(where);
    return unit(map_vector(direction_, where));
}

curve_range internal_parametric::parameter_range() const {
    return current_context->ask_host_values ? parameter_limits() : extensions_.widen(range_);
}

curve_range internal_parametric::parameter_limits() const {
    const auto limits = routed_parametric_limits(curve_item());
    // The host's present limits replace the stored ones if it supplies them, but whether the curve
    // is bounded still comes from range_.
    return extensions_.widen(limits ? curve_range{limits->lower, limits->upper, range_.bounded} : range_);
}

curve_range internal_parametric::usable_parameter_limits() const {
    curve_range range = parameter_range();
    const parameter_interval* interval = curve_parameter_interval();
    const piece_interval* pieces = interval ? interval->as_pieces() : nullptr;
    // Three entries are two ends and one discontinuity, the least that can hold a gap.
    if (!range.bounded || !discontinuities_.has_gaps() || !pieces || pieces->entry_count() < 3) return range;
    const interval_bound &first = pieces->entry(1), &last = pieces->entry(pieces->entry_count() - 2);
    // A gap that begins at the end of the range is left out: with range [0, 10] and a gap from 0
    // to 2, the usable range starts at 2.
    if (first.has_gap() && std::abs(first.upper_end_value() - range.lower) < resolution_)
        range.lower = first.lower_end_value();
    if (last.has_gap() && std::abs(last.lower_end_value() - range.upper) < resolution_)
        range.upper = last.upper_end_value();
    return range;
}

void internal_parametric::update_parameter_resolution() {
    resolution_ = parameter_resolution_of(*this);
    cache_.clear();
}

curve_frame internal_parametric::discontinuity_data(int i, discontinuity_side side, frame_parts wanted,
                                                    coords where) const {
    return map_frame(discontinuities_.side_data(i, side, wanted), where);
}

std::optional<double> internal_parametric::speed_at_discontinuity(double direction, double t,
                                                                  coords where) const {
    const auto side = direction <= 0 ? discontinuity_side::upper : discontinuity_side::lower;
    const int i = discontinuity_number_at(*this, t);
    // The number is also found for a t inside a gap or at its other side, so t must lie at the
    // chosen side itself. With a gap from 3 to 4 and direction -1, t = 3 gives nothing, because
    // the upper side is at 4.
    if (i != 0 && std::abs(t - discontinuity_parameter(i, side)) < resolution_)
        return length(discontinuity_data(i, side, first_only, where).first);
    return std::nullopt;
}

double internal_parametric::curve_speed(double direction, double t, coords where) const {
    if (const auto sided = speed_at_discontinuity(direction, t, where)) return *sided;
    return internal_geometry::curve_speed(direction, t, where);
}

parameter_interval* internal_parametric::curve_parameter_interval() const {
    return extensions_.any_enabled() ? extended_interval_.get() : plain_interval_.get();
}

void internal_parametric::refresh_parameter_bounds() {
    if (!plain_interval_ || !extended_interval_) return rebuild_parameter_bounds();
    bool fits = false;
    {
        // The block closes before the extended interval is examined, so that `hidden` applies to
        // the plain one alone.
        const extensions_off hidden(*this);
        fits = plain_interval_->suits_curve();
        // suits_curve has to run first: a piece_interval records there whether its entries still
        // fit, and prepare acts on that record.
        if (fits) plain_interval_->prepare();
    }
    if (!fits || !extended_interval_->suits_curve()) return rebuild_parameter_bounds();
    extended_interval_->prepare();
    write_interval_limits();
}

void internal_parametric::rebuild_parameter_bounds() {
    {
        const extensions_off hidden(*this);
        plain_interval_ = make_interval_for(*this);
    }
    extended_interval_ = make_interval_for(*this);
    write_interval_limits();
    cache_.clear();
}

// The pieces of a periodic curve put its wrap point away from every discontinuity.
void internal_parametric::write_interval_limits() {
    const curve_range range = extended_interval_->range();
    extensions_.set_limits(range);
    // An extended end belongs to the extension and must not overwrite the curve's own. With range_
    // [0, 10] and an upper extension to 12, the interval ends at 0 and 12; 0 is written back and
    // range_.upper stays 10.
    if (!extensions_.lower_enabled()) range_.lower = range.lower;
    if (!extensions_.upper_enabled()) range_.upper = range.upper;
}

void internal_parametric::refresh_extensions() {
    extensions_.refresh();
    if (extensions_.any()) update_parameter_resolution();
}

unsigned internal_parametric::update_extensions(bool ask_extension_object) {
    const unsigned errors = extensions_.update(*this, ask_extension_object);
    // The resolution is renewed before the intervals, which use it as their tolerance. After an
    // error it is left alone, but the intervals are still refreshed.
    if (errors == 0) update_parameter_resolution();
    refresh_parameter_bounds();
    return errors;
}

std::optional<discontinuity_hit> discontinuity_at_parameter(const internal_geometry& curve, double t) {
    if (at_extension_start(curve, t)) return discontinuity_hit{};
    const int i = discontinuity_number_at(curve, t);
    if (i == 0) return std::nullopt;
    const vec2 arriving = unit(curve.discontinuity_data(i, discontinuity_side::lower, first_only).first);
    const vec2 leaving = unit(curve.discontinuity_data(i, discontinuity_side::upper, first_only).first);
    // The cross product alone would miss a full reversal: (1, 0) and (-1, 0) have cross product 0,
    // but their dot product of -1 marks a corner.
    return discontinuity_hit{i, dot(arriving, leaving) < 0 ||
                                    std::abs(cross(arriving, leaving)) > res_angular()};
}

double parameter_resolution_of(const internal_geometry& curve) {
    return resolution_for(curve.parameter_range());
}

cache_suspension::cache_suspension(const internal_geometry& g) {
    internal_geometry& curve = g.underlying_geometry();
    // A curve whose cache is already off is not remembered, so a nested suspension does not switch
    // it on again before the outer one ends.
    if (!curve.is(geometry_kind::parametric) || !curve.cache_enabled()) return;
    suspended_ = &curve;
    curve.set_cache_enabled(false);
}

cache_suspension::~cache_suspension() {
    if (suspended_) suspended_->set_cache_enabled(true);
}

} // namespace rkn
