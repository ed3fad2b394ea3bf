// The answers of a geometry that keeps no values of its own.
#include "geometry/internal_geometry.h"

#include "core/snapshot/records.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/pattern_geometry.h"
#include "geometry/position_record.h"
#include "host/context.h"
#include "host/routed_calls.h"

#include <utility>

namespace rkn {

using enum geometry_kind;

// The snapshot is a raw pointer, so it has to be released here; a geometry that has none skips the
// call.
internal_geometry::~internal_geometry() {
    if (snapshot) snapshot_destroy(*this);
}

// The records and the byte of known values must come from the same holder: a record marked as
// known may have storage that was never written, so either without the other would give a wrong
// motion. The composed motion and side buffers are left at their defaults, stale and null.
internal_geometry::internal_geometry(const internal_geometry& source, header_copy)
    : inversion(source.inversion), kind_(source.kind_), application_item_(source.application_item_),
      extension_owned_(source.extension_owned_), made_for_extension_(source.made_for_extension_),
      state_flag_(source.state_flag_), known_records_(source.record_holder().known_records_),
      inversion_allowed_(source.inversion_allowed_), application_pointer_(source.application_pointer_),
      extension_item_(source.extension_item_), records_(source.record_holder().records_) {}

// Unlike the constructor above, this overwrites a geometry that may have been in use, so whatever
// was derived from its old records has to go too. The running number and the snapshot stay its
// own.
void internal_geometry::copy_header(const internal_geometry& source) {
    kind_ = source.kind_;
    application_item_ = source.application_item_;
    extension_owned_ = source.extension_owned_;
    made_for_extension_ = source.made_for_extension_;
    application_pointer_ = source.application_pointer_;
    extension_item_ = source.extension_item_;
    state_flag_ = source.state_flag_;
    inversion_allowed_ = source.inversion_allowed_;
    inversion = source.inversion;
    records_ = source.record_holder().records_;
    known_records_ = source.record_holder().known_records_;
    // The records were assigned directly and not through the non-const `record`, so the composed
    // motion must be marked stale by hand.
    composed_mode_ = position_mode::original;
    free_side_buffers();
}

// The last field sends the call to the extension only when no application item exists; with both
// flags set the application is asked.
item_ref internal_geometry::item() const {
    return {application_pointer_, extension_item_, extension_owned_ && !application_item_};
}

// Here the routing flag decides in place of the application item, so the extension may evaluate a
// curve whose other values the application gives.
item_ref internal_geometry::curve_item() const {
    return {application_pointer_, extension_item_, extension_owned_ && is_extension_routed()};
}

void internal_geometry::hand_over_to_extension() {
    extension_item_ = std::exchange(application_pointer_, nullptr);
    application_item_ = false;
    extension_owned_ = true;
}

// With no host item the base is the origin, so the place comes from the records alone.
vec2 internal_geometry::point_point(coords where) const {
    return map_point(is_unflagged() ? vec2{} : routed_point_point(item()), where);
}

vec2 internal_geometry::line_point(coords where) const {
    return map_point(is_unflagged() ? vec2{} : routed_line_point(item()), where);
}

// A NaN length fails the first comparison and an infinite one the second. So (3, 4) gives (0.6,
// 0.8), while (0, 0) gives NaN in both components.
vec2 host_unit_direction(vec2 direction) {
    const double size = length(direction);
    return size > 0 && std::isfinite(size) ? direction / size : vec2{std::nan(""), std::nan("")};
}

vec2 internal_geometry::line_direction(coords where) const {
    if (is_unflagged()) return unit(map_vector(vec2{1, 0}, where));
    const vec2 direction = host_unit_direction(routed_line_direction(item()));
    // A direction that is not finite is returned as it stands, so the NaN reaches the caller
    // without passing through the mapping.
    return is_finite(direction) ? unit(map_vector(direction, where)) : direction;
}

vec2 internal_geometry::circle_center(coords where) const {
    return map_point(is_unflagged() ? vec2{} : routed_circle_center(item()), where);
}

// The base radius without a host item is 0, so the first offset alone supplies the size: an offset
// of 2.5 reads as radius 2.5.
double internal_geometry::circle_radius(coords where) const {
    return map_size(is_unflagged() ? 0.0 : routed_circle_radius(item()), where);
}

// An offset of an ellipse answers with the values of the ellipse beneath it, its distance not
// added. Otherwise the application pointer is asked directly, without the routing that points,
// lines and circles use.
vec2 internal_geometry::ellipse_center(coords where) const {
    if (is(ellipse_offset)) return underlying_geometry().ellipse_center(where);
    return map_point(is_unflagged() ? vec2{} : frustum_ellipse_center(application_pointer_), where);
}

vec2 internal_geometry::ellipse_direction(coords where) const {
    if (is(ellipse_offset)) return underlying_geometry().ellipse_direction(where);
    if (is_unflagged()) return unit(map_vector(vec2{1, 0}, where));
    const vec2 direction = host_unit_direction(frustum_ellipse_direction(application_pointer_));
    return is_finite(direction) ? unit(map_vector(direction, where)) : direction;
}

double internal_geometry::ellipse_major_radius(coords where) const {
    if (is(ellipse_offset)) return underlying_geometry().ellipse_major_radius(where);
    return map_size(is_unflagged() ? 0.0 : frustum_ellipse_major_radius(application_pointer_), where);
}

double internal_geometry::ellipse_minor_radius(coords where) const {
    if (is(ellipse_offset)) return underlying_geometry().ellipse_minor_radius(where);
    return map_second_size(is_unflagged() ? 0.0 : frustum_ellipse_minor_radius(application_pointer_), where);
}

vec2 internal_geometry::generic_point(coords where) const { return generic_point_by_kind(where); }

// The switch is fixed, but the readers it calls are virtual, so a subclass still supplies its own
// stored values.
vec2 internal_geometry::generic_point_by_kind(coords where) const {
    switch (kind_) {
    case point: return point_point(where);
    case line: return line_point(where);
    case circle:
    case circle_variant: return circle_center(where);
    case ellipse: return ellipse_center(where);
    case ellipse_offset: return underlying_geometry().ellipse_center(where);
    case parametric:
    case spline:
    // A curve is represented by its start, the lower end of its range with enabled extensions
    // included.
    case curve_offset: return point_at(parameter_range().lower, eval_side::none, where);
    case circular_pattern: return pattern_centre(where);
    default: return {};
    }
}

vec2 internal_geometry::generic_direction(coords where) const {
    if (is_line()) return line_direction(where);
    // The ellipse is tested before the general curve because `is_curve` holds for it as well; an
    // offset of an ellipse falls through to `curve_direction`.
    if (is_ellipse()) return ellipse_direction(where);
    if (is_curve()) return curve_direction(where);
    return is(linear_pattern) ? pattern_direction(where) : vec2{};
}

vec2 internal_geometry::tangent_at(const position_record& position) const {
    if (is_line()) return line_direction();
    // Only the direction from the centre counts, so the position need not lie exactly on the
    // circle.
    if (is_circle()) return perp(unit(position.point() - circle_center()));
    return is_curve() ? unit(derivative_at(position.parameter())) : vec2{};
}

// Base values are moved by the one record given, with no composing of records as the incremental
// modes do. Both helpers are lambdas, so the host is asked only for what the kind needs.
pose internal_geometry::transformed_value(record_slot slot) const {
    const transform& motion = record(slot);
    const auto turned = [&] { return motion.rotate_vector(generic_direction(coords::base)); };
    const auto moved = [&] { return motion.apply_point(generic_point(coords::base)); };
    if (is_point_or_circle(kind_)) return {moved(), {}, pose_form::point_like};
    if (is_line()) return {moved(), turned(), pose_form::line_like};
    if (is_ellipse()) {
        const double major = ellipse_major_radius(coords::base) + motion.offset0;
        const double minor = ellipse_minor_radius(coords::base) + motion.offset1;
        // An ellipse with equal radii looks the same however it is turned, so its direction must
        // not count in a comparison. Base radii 5 and 3 with offsets 0 and 2 become 5 and 5, which
        // is round.
        const bool round = std::abs(major - minor) < res_linear();
        return {moved(), turned(), round ? pose_form::point_like : pose_form::general};
    }
    // Offsets, sets, patterns and unknowns get the default pose whatever the record holds, so
    // comparing two such poses says nothing about their motion.
    if (!is(parametric) && !is(spline)) return {};
    // Evaluating a curve maps its point by the current mode, so the mode has to be entered before
    // `point_at` is called.
    const position_mode_scope scope(slot == record_slot::trial ? position_mode::trial
                                                               : position_mode::solved);
    return {point_at(parameter_range().lower), turned(), pose_form::general};
}

// Both records start from the same base size, so comparing their offsets is enough and the host is
// not asked. Kinds without a size to change answer true; those not listed, such as patterns and
// offsets, answer false.
bool internal_geometry::same_size_in_records() const {
    const transform &solved = record(record_slot::solved), &trial = record(record_slot::trial);
    const bool same_first = std::abs(solved.offset0 - trial.offset0) < res_linear();
    switch (kind_) {
    case point:
    case line:
    case parametric:
    case spline:
    case set:
    case circle_variant: return true;
    case circle: return same_first;
    case ellipse: return same_first && std::abs(solved.offset1 - trial.offset1) < res_linear();
    default: return false;
    }
}

bool internal_geometry::circle_allow_zero_radius() const {
    const auto answer =
        is_unflagged() ? RKN_ALLOW_ZERO_RADIUS_DEFAULT : routed_circle_allow_zero_radius(item());
    // The host may leave the choice to the options, and a geometry without a host item is treated
    // as if it had. Any answer but default or on means no.
    if (answer == RKN_ALLOW_ZERO_RADIUS_DEFAULT) return current_options().allow_zero_radius;
    return answer == RKN_ALLOW_ZERO_RADIUS_ON;
}

bool internal_geometry::circle_allow_inversion() const {
    const bool by_default = current_options().allow_circle_inversion;
    if (is_unflagged()) return by_default;
    if (!inversion_allowed_) {
        const auto answer = routed_circle_allow_inversion(item());
        // The cache holds the resolved answer, so a later change of the option has no effect on
        // this circle until the cache is cleared.
        inversion_allowed_ = answer == RKN_ALLOW_CIRCLE_INVERSION_DEFAULT
                                 ? by_default
                                 : answer == RKN_ALLOW_CIRCLE_INVERSION_ON;
    }
    return *inversion_allowed_;
}

// The value must be stored while the records still hold the motion. A stored radius of 3 with an
// offset of 2 is stored as 5, and then the offset goes; clearing the records first would bring it
// back to 3.
void internal_geometry::reset() {
    fetch_value();
    reset_transforms();
    free_side_buffers();
}

int internal_geometry::pattern_count() const { return as_pattern() ? as_pattern()->count : 0; }
// Without a pattern the answer is 1, not 0, so it still serves as a sign.
int internal_geometry::pattern_orientation() const { return as_pattern() ? as_pattern()->orientation : 1; }

int internal_geometry::spline_control_point_count() const {
    return as_spline() ? as_spline()->control_point_count() : 0;
}

vec2 internal_geometry::spline_control_point(int i, coords where) const {
    // The point is read at its base and moved by this geometry's own records, since a copy gets
    // its source's spline here and the source may have moved differently. The index is passed on
    // unchecked.
    return as_spline() ? map_point(as_spline()->control_point(i, coords::base), where) : vec2{};
}

} // namespace rkn
