/*
 * Holds an ellipse as a centre, a direction and two radii, and answers each of them either from
 * the host, when the context asks for host values and there is an application pointer, or from its
 * own fields mapped into the wanted coordinates. Evaluation builds its axes from those same four
 * accessors, so it follows the same choice. A refresh replaces the fields with the host's values,
 * decides what the solved record must still carry, and only then redoes resolution, extensions and
 * bounds.
 */
#include "geometry/curved/ellipse.h"

#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse_terms.h"
#include "geometry/curved/parameter_interval.h"
#include "host/context.h"
#include "host/frustum_calls.h"

#include <optional>
#include <utility>

namespace rkn {
namespace {

// An ellipse without an application pointer, such as one made by of_circle, answers from its own
// fields whatever the context says.
bool asking_host(const internal_geometry& g) {
    return current_context->ask_host_values && g.application_pointer();
}

} // namespace

internal_ellipse::internal_ellipse(void* application_pointer)
    : internal_parametric(application_pointer, geometry_kind::ellipse) {
    range_ = {0.0, two_pi, false};
    period_ = two_pi;
    resolution_ = two_pi * res_epsilon;
}

internal_ellipse::internal_ellipse(void* application_pointer, vec2 centre, vec2 direction, double major,
                                   double minor)
    : internal_ellipse(application_pointer) {
    set_ellipse(centre, major, minor, direction);
}

internal_ellipse internal_ellipse::of_circle(const internal_geometry& circle) {
    const double radius = circle.circle_radius();
    return {nullptr, circle.circle_center(), {1, 0}, radius, radius};
}

vec2 internal_ellipse::ellipse_center(coords where) const {
    return asking_host(*this) ? internal_geometry::ellipse_center(where) : map_point(centre_, where);
}

vec2 internal_ellipse::ellipse_direction(coords where) const {
    if (asking_host(*this)) return internal_geometry::ellipse_direction(where);
    // A direction that is not finite is handed back as it is, since neither the mapping nor unit
    // could make a direction of it.
    return is_finite(direction_) ? unit(map_vector(direction_, where)) : direction_;
}

double internal_ellipse::ellipse_major_radius(coords where) const {
    if (asking_host(*this)) return internal_geometry::ellipse_major_radius(where);
    return is_mapped(where) ? map_size(major_ * mode_scale()) : major_;
}

double internal_ellipse::ellipse_minor_radius(coords where) const {
    if (asking_host(*this)) return internal_geometry::ellipse_minor_radius(where);
    return is_mapped(where) ? map_second_size(minor_ * mode_scale()) : minor_;
}

void internal_ellipse::set_ellipse(vec2 centre, double major, double minor, vec2 direction) {
    centre_ = centre;
    major_ = major;
    minor_ = minor;
    direction_ = direction;
}

void internal_ellipse::note_absorbed_scale(double scale, bool whole) {
    // A whole scale replaces what was noted, a partial one multiplies it: after 2, a partial 1.5
    // gives 3 but a whole 1.5 gives 1.5.
    absorbed_scale_ = whole ? scale : absorbed_scale_ * scale;
    if (whole) taken_back_ = false;
}

void internal_ellipse::note_taken_back_scale(double scale) {
    absorbed_scale_ = scale;
    taken_back_ = true;
}

void internal_ellipse::fetch_value() {
    // All four values are read before set_ellipse writes any, so none is mapped from half-replaced
    // fields.
    set_ellipse(ellipse_center(), ellipse_major_radius(), ellipse_minor_radius(), ellipse_direction());
}

// As a circle's: the host's values replace the start, which the solved record still leads from; it keeps a
// scale where stepping back by a translation and offsets would lose the digits of where the pass began.
void internal_ellipse::refresh_from_host() {
    if (!is_application_item()) return;
    void* const ellipse = application_pointer();
    // Each exchange stores the host's value and keeps the old one, because the choice below
    // compares where the pass began with where the host has the ellipse now.
    const vec2 start = std::exchange(centre_, frustum_ellipse_center(ellipse));
    direction_ = host_unit_direction(frustum_ellipse_direction(ellipse));
    const double start_major = std::exchange(major_, frustum_ellipse_major_radius(ellipse));
    const double start_minor = std::exchange(minor_, frustum_ellipse_minor_radius(ellipse));
    // The new fields have absorbed nothing yet, so the scale and the undo flag live on only in
    // these locals.
    const double taken_scale = std::exchange(absorbed_scale_, 1.0);
    const bool taken_back = std::exchange(taken_back_, false);
    shrink_put_aside_.reset();
    // Asked before the branches below can rewrite the solved record.
    const bool may_be_unshrunk = may_unshrink(*this, {taken_scale, taken_back});
    if (const std::optional<transform> kept = kept_ellipse_motion(
            *this, taken_scale, taken_back, {start, start_major}, {centre_, major_}, start_minor, minor_))
        record(record_slot::solved) = *kept;
    else if (const std::optional<transform> unscaled =
                 solved_record_without_scale(*this, {taken_scale, taken_back}, {start, start_major},
                                             {centre_, major_}, start_minor, minor_)) {
        // The replaced record is kept so that put_back_shrink can restore it.
        shrink_put_aside_ = std::exchange(record(record_slot::solved), *unscaled);
        current_context->shrink_put_aside = true;
    }
    shrink_left_scaled_ = may_be_unshrunk && !shrink_put_aside_;
    // Stamps this read: what was put aside or left scaled counts only while the context's number
    // stays equal to this one.
    landing_read_ = current_context->landing_read;
    update_parameter_resolution();
    refresh_extensions();
    refresh_parameter_bounds();
}

bool internal_ellipse::read_now() const { return landing_read_ == current_context->landing_read; }

void internal_ellipse::put_back_shrink() {
    // The exchange empties the store, so a second call changes nothing.
    if (shrink_put_aside_ && read_now())
        record(record_slot::solved) = *std::exchange(shrink_put_aside_, std::nullopt);
}

curve_frame internal_ellipse::evaluate_curve(double t, frame_parts wanted, coords where,
                                             eval_side side) const {
    // Extensions are tried first, because the closed form below would simply carry on round the
    // ellipse. They are passed over while host values are asked for.
    if (!current_context->ask_host_values)
        if (const auto extended = extensions_.evaluate(t, wanted, where, side)) return *extended;
    return axes_of(*this, where).frame(t);
}

// Never looks at the extensions, which lets a junction evaluate the curve itself without coming
// back to its own record.
curve_frame internal_ellipse::evaluate_curve_direct(double t, frame_parts, coords where) const {
    return axes_of(*this, where).frame(t);
}

curve_range internal_ellipse::parameter_range() const {
    curve_range range = extensions_.widen(range_);
    // widen reports a bounded range for any record, even a disabled one. Only enabled ones count
    // here, so under extensions_off the ellipse is closed again.
    range.bounded = extensions_.any_enabled();
    return range;
}

bool internal_ellipse::same_parameter_point(double t1, double t2) const {
    // The distance test catches parameters a full turn apart, such as 0 and 2 pi, which the first
    // test tells apart.
    return std::abs(t1 - t2) < res_epsilon || distance(point_at(t1), point_at(t2)) < res_linear();
}

// A whole ellipse has no bounds: the problems posed on it bring an interval of their own.
void internal_ellipse::rebuild_parameter_bounds() {
    extended_interval_ = extensions_.any_enabled() ? make_interval_for(*this) : nullptr;
}

} // namespace rkn
