/*
 * Derives an offset curve from the curve beneath it and keeps its distance in step with the host.
 * Evaluation takes the underlying curve's frame, with that curve's own extensions switched off,
 * and displaces it by the signed distance; the offset's own extensions are applied separately. The
 * stored distance runs from the underlying curve, while the host speaks of the distance from the
 * base, so reading adds the base's distance and reporting takes it off again. A reference shares
 * its source's curves and extensions but maps the distance through its own records.
 */
#include "kinds/offsets/offset_geometry.h"

#include "geometry/curved/parameter_interval.h"
#include "geometry/relations/curve_length.h"
#include "host/context.h"
#include "host/routed_calls.h"
#include <rkn/extension.h>

#include <cmath>
#include <utility>

namespace rkn {
namespace {

// What the host is told has happened to an offset.
constexpr unsigned side_changed = 1;
// The values are separate bits, so a report can carry several: side and distance together make 3.
constexpr unsigned distance_changed = 2;
constexpr unsigned shape_changed = 4;

bool is_negative(offset_placement side) {
    return side == offset_placement::left || side == offset_placement::inside;
}

// The parts of the underlying frame that the wanted parts of the offset's need.
frame_parts needed_for(frame_parts wanted) { return {wanted.point, true, wanted.first || wanted.second}; }

} // namespace

// For stacked offsets the question passes down through each base in turn, so a change of distance
// at any level makes the sizes differ.
bool offset_geometry_base::same_size_in_records() const {
    return offset_base_geometry().same_size_in_records() &&
           std::abs(record(record_slot::solved).offset0 - record(record_slot::trial).offset0) < res_linear();
}

pose offset_geometry_base::transformed_value(record_slot slot) const {
    return underlying_geometry().transformed_value(slot);
}

void offset_geometry_base::move_offset_distance(double distance, bool track) {
    // The shift is relative to the present distance: a wanted 5 over a present 3 shifts by 2.
    shift_mode_offset0(distance - offset_distance(), track);
}

vec2 offset_geometry_base::offset_displacement(double t, coords where) const {
    const vec2 tangent = underlying_geometry().derivative_at(t, eval_side::none, where);
    // A vanishing tangent has no direction to take a normal from, so the point is left
    // undisplaced.
    return length(tangent) < res_epsilon ? vec2{} : offset_distance(where) * perp(unit(tangent));
}

curve_frame offset_geometry_base::evaluate_curve(double t, frame_parts wanted, coords where,
                                                 eval_side side) const {
    const internal_geometry& beneath = underlying_geometry();
    // The offset carries extensions of its own. Were those of the curve beneath left on, a
    // parameter past its end would be extended twice.
    const extensions_off bare(beneath);
    if (const curve_extensions* ends = extensions())
        if (const auto extended = ends->evaluate(t, wanted, where, side)) return *extended;
    // Reached when there are no extensions or they give no frame for this parameter. The
    // displacement follows the normal, so even a request for the point alone reads the first
    // derivative beneath, and a request for the first derivative reads the second.
    return displaced(beneath.evaluate_curve(t, needed_for(wanted), where, side), wanted, where);
}

curve_frame offset_geometry_base::evaluate_curve_direct(double t, frame_parts wanted, coords where) const {
    const internal_geometry& beneath = underlying_geometry();
    const extensions_off bare(beneath);
    return displaced(beneath.evaluate_curve_direct(t, needed_for(wanted), where), wanted, where);
}

curve_frame offset_geometry_base::discontinuity_data(int i, discontinuity_side side, frame_parts wanted,
                                                     coords where) const {
    const internal_geometry& beneath = underlying_geometry();
    // With nothing wanted there is nothing to displace, and needed_for would still ask for the
    // first derivative.
    if (!wanted.point && !wanted.first && !wanted.second)
        return beneath.discontinuity_data(i, side, wanted, where);
    return displaced(beneath.discontinuity_data(i, side, needed_for(wanted), where), wanted, where);
}

curve_frame offset_geometry_base::displaced(const curve_frame& beneath, frame_parts wanted,
                                            coords where) const {
    // The third derivative is read afresh, and has to be in the same coordinates as the frame.
    const position_mode_scope mode(where == coords::base ? position_mode::original : current_position_mode());
    // The distance is read without naming coordinates, so this scope must also be in place before
    // offset_distance is called; otherwise a base frame would be displaced by the current
    // distance.
    return offset_frame(underlying_geometry(), beneath, offset_distance(), wanted);
}

vec2 offset_geometry_base::curve_direction(coords where) const {
    return underlying_geometry().curve_direction(where);
}

curve_range offset_geometry_base::parameter_range() const {
    const extensions_off bare(underlying_geometry());
    return widened(underlying_geometry().parameter_range());
}

curve_range offset_geometry_base::parameter_limits() const {
    const extensions_off bare(underlying_geometry());
    return widened(underlying_geometry().parameter_limits());
}

// Both range queries switch off the extensions beneath before coming here, so only the offset's
// own widening is added.
curve_range offset_geometry_base::widened(curve_range beneath) const {
    return extensions() ? extensions()->widen(beneath) : beneath;
}

std::optional<double> offset_geometry_base::curve_length(double t1, double t2, length_method method,
                                                         coords where) const {
    return offset_curve_length(*this, t1, t2, method, where);
}

bool offset_geometry_base::is_bounded() const {
    return underlying_geometry().is_bounded() || has_extension();
}

double offset_geometry_base::parametric_period() const { return underlying_geometry().parametric_period(); }

double offset_geometry_base::parameter_resolution() const {
    return underlying_geometry().parameter_resolution();
}

int offset_geometry_base::discontinuity_count() const {
    return is(geometry_kind::ellipse_offset) ? 0 : underlying_geometry().discontinuity_count();
}

offset_geometry::offset_geometry(geometry_kind kind, void* application_pointer, bool keep)
    : offset_geometry_base(kind, application_pointer, keep) {}

// The distance is taken in base coordinates, so a shift under way in the source is not frozen into
// the copy. Both curves are held by plain pointers and must outlive it.
offset_geometry::offset_geometry(const internal_geometry& source, internal_geometry& base,
                                 internal_geometry& underlying)
    : offset_geometry_base(source.kind(), source.application_pointer(), true), underlying_(&underlying),
      base_(&base), side_(source.offset_side()), distance_(source.offset_distance(coords::base)) {}

offset_geometry::~offset_geometry() = default;

vec2 offset_geometry::generic_point(coords where) const { return generic_point_by_kind(where); }

void offset_geometry::refresh_from_host() {
    if (is_unflagged()) return refresh_parameter_bounds();
    // The side comes first because the sign of the distance read below depends on it. That
    // distance also includes the base's own, so the base has to be up to date before this offset
    // is refreshed.
    refresh_offset_side();
    refresh_extensions();
    refresh_parameter_bounds();
    distance_ = host_offset_distance(side_, coords::base);
}

void offset_geometry::set_offset_geometries(internal_geometry& base, internal_geometry& root) {
    base_ = &base;
    underlying_ = &root;
}

// Either maps the stored distance, or asks the host for both side and distance afresh, leaving the
// stored ones as they are.
double offset_geometry::offset_distance(coords where) const {
    if (!current_context->ask_host_values || is_unflagged()) return map_size(distance_, where);
    return map_size(host_offset_distance(host_side(), coords::current), where);
}

offset_placement offset_geometry::host_side() const {
    // The host's number is cast as it stands, so the values of offset_placement have to agree with
    // the host's codes.
    return static_cast<offset_placement>(routed_offset_orientation(item(), base_->item()));
}

// Turns the host's distance from the base into a signed one from the underlying curve. If the base
// lies at 3 and the host gives 2 on the left, the result is -2 + 3 = 1; on the right it is 5. For
// a settled offset the host's number keeps the sign it came with.
double offset_geometry::host_offset_distance(offset_placement side, coords of_base) const {
    const double from_base = routed_offset_distance(item(), base_->item());
    const bool negated = is_negative(side) && !offset_is_settled(item(), base_->item());
    return (negated ? -from_base : from_base) + base_->offset_distance(of_base);
}

void offset_geometry::report_offset_change(bool force, bool to_extension) {
    unsigned flags = force ? shape_changed : 0;
    double change = mode_transform().offset0;
    if (base_->is_offset()) {
        const transform of_base = base_->mode_transform();
        if (!of_base.offset0_negligible()) flags = shape_changed;
        // Only the part beyond the base's own shift is a change of this offset. If both shift by 5
        // the difference is 0, and the host hears of a changed shape but not of a changed
        // distance.
        change -= of_base.offset0;
    }
    if (std::abs(change) >= res_epsilon) flags |= distance_changed;
    if (flags != 0) report_offset_data(flags, to_extension);
}

void offset_geometry::report_offset_data(unsigned flags, bool to_extension) {
    const auto from_base = [&](coords where) {
        return offset_distance(where) - base_->offset_distance(where);
    };
    const double now = from_base(coords::current);
    // A distance within tolerance of zero counts as positive, so small noise around zero does not
    // switch the side.
    const bool negative = now < -res_linear();
    if (negative != (from_base(coords::base) < -res_linear())) flags |= side_changed;

    using enum offset_placement;
    const offset_placement side =
        is(geometry_kind::curve_offset) ? (negative ? left : right) : (negative ? inside : outside);
    item_ref own = item(), beneath = base_->item();
    // A report meant for the extension needs both items to belong to it; otherwise nothing is
    // sent.
    if (to_extension && !(is_extension_item() && base_->is_extension_item())) return;
    own.extension_owned = beneath.extension_owned = to_extension;
    // The sign travels as the side and the distance as a magnitude: going from 2 to -2 on a curve
    // offset reports left, 2 and a changed side.
    routed_update_offset_data(own, beneath, static_cast<RKN_offset_side>(side), std::abs(now),
                              static_cast<int>(flags));
}

unsigned offset_geometry::update_extensions(bool ask_extension_object) {
    const unsigned errors = extensions_.update(*this, ask_extension_object);
    // The bounds are refreshed whether or not the update gave errors, which go back to the caller.
    refresh_parameter_bounds();
    return errors;
}

// The interval is made on first use and stays owned here. A pointer obtained earlier is no longer
// valid once rebuild_parameter_bounds has replaced the interval.
parameter_interval* offset_geometry::curve_parameter_interval() const {
    if (!interval_) interval_ = make_interval_for(*this);
    return interval_.get();
}

void offset_geometry::refresh_parameter_bounds() {
    // An interval is reused only while it still suits the curve. Either way the extensions are
    // then given the new range, so that their limits match it.
    if (!interval_ || !interval_->suits_curve()) return rebuild_parameter_bounds();
    interval_->prepare();
    extensions_.set_limits(interval_->range());
}

void offset_geometry::rebuild_parameter_bounds() {
    interval_ = make_interval_for(*this);
    extensions_.set_limits(interval_->range());
}

bool offset_geometry::is_extension_routed() const { return extension_routing_ || item().extension_owned; }

offset_geometry_reference::offset_geometry_reference(internal_geometry& source)
    : offset_geometry_base(source.kind()), source_(source) {
    copy_header(source);
    // Done after the header is copied, so that the reference does not keep a host item of its
    // source.
    forget_host_item();
    for (record_slot slot : {record_slot::solved, record_slot::previous, record_slot::trial})
        record(slot) = std::as_const(source).record(slot); // a read, which leaves what is known of it
}

double offset_geometry_reference::offset_distance(coords where) const {
    // Starts from the source's base distance, because map_size applies the reference's own shift.
    // Starting from the source's current distance would bring in the source's shift as well.
    return map_size(source_.offset_distance(coords::base), where);
}

} // namespace rkn
